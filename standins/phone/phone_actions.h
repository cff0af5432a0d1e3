// What the simulated phone does with each call of its control channel, and the answers it
// sends back as events (see protocol/control_wire.h).
#pragma once

#include <functional>
#include <string>

#include "phone_state.h"

struct cJSON;

namespace phone {

// One control connection's view: its order number (from the launch text it opened with) and
// how to answer it.
struct CallContext {
    long long orderId = 0;
    std::function<void(const std::string& line)> reply;  // sends one event line to the caller
};

// Event lines.
std::string MakeTextEvent(const std::string& ev, const std::string& text);
std::string MakePictureEvent(const std::string& ev, const std::string& png, long long orderId);
// {"rotate": r, "nWidth": w, "nHeight": h} for the current orientation.
std::string MakeResolutionText(const PhoneSnapshot& s);

class FileServer;
class PhoneFiles;

class PhoneActions {
public:
    // All borrowed; files (the object store) may be null: pulls then fail. Without a disk the
    // phone keeps a file system of its own.
    PhoneActions(PhoneState& state, FileServer* files, PhoneFiles* disk = nullptr);
    ~PhoneActions();
    PhoneFiles& disk() { return *disk_; }

    // fn and text as received (text UTF-8); `bytes` is the decoded argument of SetMicInput.
    void Handle(const std::string& fn, const std::string& text, const std::string& bytes,
                CallContext& context);

    // The upright screen as PNG at the requested size (a landscape screen swaps a portrait
    // request so the picture keeps the screen's shape). Sizes outside 16..4096 use the screen's.
    std::string ScreenPng(int width, int height);

private:
    void Touch(const std::string& text);
    void InputKey(const std::string& code);
    std::string Shell(const std::string& text);
    // Push, install and pull: {"adbCmd","result","desPath","obsUrl"}.
    std::string Transfer(const std::string& command, cJSON* request);

    PhoneState& state_;
    FileServer* files_;
    PhoneFiles* disk_;
    PhoneFiles* ownDisk_ = nullptr;  // owned when no disk was given
};

}  // namespace phone
