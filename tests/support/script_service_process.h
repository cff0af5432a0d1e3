// Starts the stand-in script service (script_service.exe beside the test program) on a free port
// with a fixture folder, and talks to its control address with the stand-ins' own HTTP client
// (not the program's, which is what the tests examine).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/net_io.h"

class ScriptServiceProcess {
public:
    ScriptServiceProcess() = default;
    ~ScriptServiceProcess();
    ScriptServiceProcess(const ScriptServiceProcess&) = delete;
    ScriptServiceProcess& operator=(const ScriptServiceProcess&) = delete;

    // Starts the service on `fixtureFolder` (ending in a backslash; its port file goes there too)
    // with the cipher key `key` (the built-in one when empty) and waits until it listens.
    bool Start(const std::wstring& fixtureFolder, const std::wstring& key = std::wstring());
    void Stop();

    uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string Base() const;

    // One fault (standins/scriptservice/service_faults.h) for `endpoint`; false when the service
    // refused it.
    bool SetFault(const std::string& endpoint, const std::string& mode, const std::string& value = std::string(),
                  unsigned ms = 0, unsigned times = 0);
    // No faults, no requests noted.
    bool Reset();

    struct Request {
        std::string endpoint;
        std::string method;
        std::string data;  // the request's plaintext (UTF-8), or the package name
    };
    // The requests that arrived since the last reset, oldest first.
    std::vector<Request> Requests();

private:
    std::string Control(const std::string& what);

    standin::WinsockScope winsock_;  // the control requests use sockets of this process
    PROCESS_INFORMATION process_ = {};
    uint16_t port_ = 0;
};
