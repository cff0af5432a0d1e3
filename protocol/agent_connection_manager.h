// The connection manager that talks to real phone agents over TCP (framing: agent_framing.h).
// Agents connect and register with CRegister_Req; the device query answers from the registered
// agents; a script run sends Script_Req to each chosen agent and counts the agents that did not
// take it; CReportScript_Req reports move each device's script state.
//
// One I/O thread serves every agent with non-blocking sockets: an agent that sends bad frames,
// messages that do not parse, or stops reading what it is sent is dropped and the reason logged,
// while the others are served on. The operations of IConnectionManager only take a short lock,
// except RunScript / RunScriptWithConfigs, which wait (bounded) for the agents' first report and
// belong on a worker thread.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/handle.h"
#include "protocol/connection_manager.h"

struct AgentServerOptions {
    std::string listenAddress = "127.0.0.1";
    uint16_t port = 0;                      // 0: a free port (see Start)
    uint32_t maxFrame = 1u << 20;           // largest frame taken from an agent
    size_t maxUnsentBytes = 8u << 20;       // an agent that lets more pile up is dropped
    DWORD runReplyTimeoutMs = 5000;         // wait for each agent's first report on a script
    std::string defaultGroup = "默认分组";  // group of agents that name none
};

class CAgentConnectionManager : public IConnectionManager {
public:
    // Receives a device's new script state (ScriptStatus value) on the I/O thread.
    using ScriptStateListener =
        std::function<void(const std::string& deviceKey, const std::string& scriptName, int status)>;
    using LogSink = std::function<void(const std::string& line)>;

    explicit CAgentConnectionManager(AgentServerOptions options = AgentServerOptions());
    ~CAgentConnectionManager() override;

    // Listens and starts the I/O thread. False (with the socket error) when it cannot listen.
    bool Start(uint16_t* boundPort = nullptr, int* error = nullptr);
    // Closes every connection and ends the I/O thread; waiting runs end as failed.
    void Stop();

    void ReportScript(const ScriptInfo& script, int action) override;
    int RunScript(const std::vector<std::string>& devices, const std::string& scriptRef, int action, int mode,
                  const std::string& uiText, const std::string& uiMd5) override;
    int RunScriptWithConfigs(const std::vector<std::string>& devices, const std::string& scriptRef,
                             int action, int mode, const std::vector<std::string>& uiFiles) override;
    void CollectGroupDevices(std::vector<DeviceRecord>* out, const std::string& groupName,
                             bool idleOnly) override;

    void SetScriptStateListener(ScriptStateListener listener);
    // Where the reasons for dropped agents go (default: the program's log, when it is on).
    void SetLogSink(LogSink sink);

    // Observations.
    int ScriptState(const std::string& deviceKey) const;  // 0 when none was reported
    size_t ConnectedAgents() const;
    uint64_t Registrations() const;
    uint64_t DroppedAgents() const;

private:
    struct Agent;
    struct Run;
    struct Send {
        uint64_t connId;
        std::string frame;
    };

    unsigned IoLoop();
    void Wake();
    void AcceptAll();
    bool ReadFrom(Agent& agent);
    bool WriteTo(Agent& agent);
    bool HandleFrame(Agent& agent, uint32_t kind, const std::string& bytes);
    bool HandleRegister(Agent& agent, const std::string& bytes);
    bool HandleScriptReport(Agent& agent, const std::string& bytes);
    void CloseAgent(uint64_t connId, const std::string& why);
    void Log(const std::string& line);
    // Sends one script request per device (content per device) and waits for the answers.
    int RunOnDevices(const std::vector<std::string>& devices, const std::string& scriptRef, int action,
                     int mode, const std::vector<std::string>& contents, const std::vector<std::string>& md5s,
                     int preFailed);

    AgentServerOptions options_;
    SOCKET listener_ = INVALID_SOCKET;
    SOCKET wakeReceiver_ = INVALID_SOCKET;
    SOCKET wakeSender_ = INVALID_SOCKET;
    CHandle thread_;
    std::atomic<bool> started_{false};

    mutable std::mutex lock_;  // guards everything below
    std::condition_variable changed_;
    bool stopping_ = false;
    std::map<uint64_t, std::unique_ptr<Agent>> agents_;  // I/O thread's; entries changed under the lock
    std::vector<std::string> deviceOrder_;               // keys in order of first registration
    std::map<std::string, DeviceRecord> devices_;
    std::map<std::string, int> scriptStates_;
    std::map<std::string, int> groupIds_;
    std::vector<Send> outbox_;
    std::vector<Run*> runs_;
    uint64_t nextConnId_ = 1;
    uint32_t nextSequence_ = 1;
    uint64_t registrations_ = 0;
    uint64_t dropped_ = 0;
    ScriptStateListener stateListener_;
    LogSink logSink_;
};
