// In-process stand-ins for the two libraries and the console window, for tests of CShellCommand
// that call its members directly on the test thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tools/shell_ports.h"

struct LibraryCall {
    std::string fn;
    std::string json;
    bool operator==(const LibraryCall& other) const { return fn == other.fn && json == other.json; }
};

class FakeMedia : public IShellMediaPort {
public:
    void AdbShell(const std::string& json) override { calls.push_back({"AdbShell", json}); }
    void AdbPush(const std::string& json) override { calls.push_back({"AdbPush", json}); }
    void AdbInstall(const std::string& json) override { calls.push_back({"AdbInstall", json}); }
    void AdbPull(const std::string& json) override { calls.push_back({"AdbPull", json}); }
    std::vector<LibraryCall> calls;
};

class FakeObs : public IShellObsPort {
public:
    std::string UploadAdbFile(const std::string& json) override {
        calls.push_back({"UploadAdbFile", json});
        return "{\"nResult\":1}";
    }
    std::string GetAdbFileUrl(const std::string& json) override {
        calls.push_back({"GetAdbFileUrl", json});
        return urlAnswer;
    }
    std::string CancelUploadAdbFile(const std::string& json) override {
        calls.push_back({"CancelUploadAdbFile", json});
        return "{\"nResult\":1}";
    }
    std::string urlAnswer = "{\"obsUrl\":\"\"}";
    std::vector<LibraryCall> calls;
};

// A window of this thread that keeps every WM_COPYDATA it receives.
class ConsoleReceiver {
public:
    struct Text {
        ULONG_PTR kind;
        WPARAM wParam;
        std::string bytes;  // exactly cbData bytes
    };
    ConsoleReceiver();
    ~ConsoleReceiver();
    HWND window() const { return window_; }
    std::vector<Text> texts;
    // The bytes of the texts, in order.
    std::vector<std::string> Lines() const;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
};
