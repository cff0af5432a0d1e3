// The simulated phone's automation agent: connects to the program's agent port, registers with
// CRegister_Req, takes Script_Req and answers with CReportScript_Req (sent, then running; stop
// ends it, pause and resume move it). Used by phone.exe (--agent) and, many at once in one
// process, by the tests and the benchmark. Texts on the wire are UTF-8.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "protocol/net_io.h"

namespace phone {

struct AgentIdentity {
    std::string deviceId;    // the device key
    std::string deviceName;  // UTF-8
    std::string group;       // UTF-8; "" for the program's default group
    std::string version = "2.5.0";
    bool inUse = false;
};

class AgentClient {
public:
    // Called on the agent's reader thread for every script request (command: ScriptCommand).
    using ScriptHandler =
        std::function<void(int command, const std::string& nameUtf8, const std::string& content)>;

    explicit AgentClient(AgentIdentity identity);
    ~AgentClient();
    AgentClient(const AgentClient&) = delete;
    AgentClient& operator=(const AgentClient&) = delete;

    // The registration frame of an identity (also for connections that are not AgentClients).
    static std::string RegistrationFrame(const AgentIdentity& identity, uint32_t sequence,
                                         const std::string& server);

    void SetScriptHandler(ScriptHandler handler) { handler_ = std::move(handler); }
    // Answers script requests with reports on its own (default true).
    void SetAutoReport(bool on) { autoReport_ = on; }

    // Connects, registers and starts reading. False when the connection failed.
    bool Connect(const std::string& host, uint16_t port, int timeoutMs = 5000);
    // Drops the connection at once (the phone goes away).
    void Close();
    bool Connected() const { return connected_.load(); }

    bool ReportScript(const std::string& nameUtf8, int status);
    // Any bytes, for trying the program's reaction to broken agents.
    bool SendRaw(const std::string& bytes);

    int ScriptRequests() const { return scriptRequests_.load(); }
    std::string LastScriptName() const;
    std::string LastScriptContent() const;
    uint32_t LastScriptSequence() const { return lastSequence_.load(); }

private:
    void ReadLoop();
    void OnScript(const std::string& bytes);

    AgentIdentity identity_;
    ScriptHandler handler_;
    bool autoReport_ = true;
    standin::SocketHandle socket_;
    std::thread reader_;
    std::mutex sendLock_;
    mutable std::mutex lastLock_;
    std::string lastName_, lastContent_;
    std::atomic<bool> connected_{false};
    std::atomic<int> scriptRequests_{0};
    std::atomic<uint32_t> lastSequence_{0};
    uint32_t sequence_ = 1;
};

}  // namespace phone
