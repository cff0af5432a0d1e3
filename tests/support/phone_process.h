// Starts the simulated phone (phone.exe beside the test program) with free ports and talks to
// its test command port.
#pragma once

#include <windows.h>

#include <string>

#include "protocol/net_io.h"

struct cJSON;

class PhoneProcess {
public:
    PhoneProcess() = default;
    ~PhoneProcess();
    PhoneProcess(const PhoneProcess&) = delete;
    PhoneProcess& operator=(const PhoneProcess&) = delete;

    // Starts the program (with extra arguments, e.g. its agent's) and waits until it listens.
    // False on failure.
    bool Start(const std::wstring& scratchFolder, const std::wstring& extraArguments = std::wstring());
    void Stop();

    // One command line (UTF-8); returns the answer line, or the empty text on failure.
    std::string Command(const std::string& line);
    // The answer parsed; the caller deletes it with cJSON_Delete.
    cJSON* CommandJson(const std::string& line);
    // Number member of the answer to `state` (or -1).
    double StateNumber(const char* name);
    // Number of the newest call the phone logged.
    unsigned long long LastCall();
    // Waits for the call fn after `since`; returns its text, or false.
    bool WaitCall(const std::string& fn, unsigned long long since, std::string* text,
                  unsigned timeoutMs = 5000);

    uint16_t videoPort() const { return videoPort_; }
    uint16_t controlPort() const { return controlPort_; }

private:
    PROCESS_INFORMATION process_ = {};
    standin::SocketHandle command_;
    std::string buffer_;
    uint16_t videoPort_ = 0, controlPort_ = 0, commandPort_ = 0;
};

// The folder of the running test program, with a trailing backslash.
std::wstring ProgramFolder();
// A port on 127.0.0.1 on which nothing listens.
uint16_t UnusedPort();
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide, UINT codePage = CP_UTF8);
