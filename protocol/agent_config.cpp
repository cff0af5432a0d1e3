/*
 * Switches the phone-agent server on from an INI file and places it behind MobileConnectionStub.
 * InstallAgentConnection reads the settings and starts a CAgentConnectionManager. Only after a
 * successful start does it keep the manager in a process-wide holder and hand it to the stub.
 * RemoveAgentConnection undoes these steps in reverse.
 */
#include "protocol/agent_config.h"

#include <windows.h>

#include <memory>

#include "common/main_log.h"
#include "protocol/mobile_connection_stub.h"

namespace {
// Holds the installed manager from a successful InstallAgentConnection until
// RemoveAgentConnection; empty while none runs.
std::shared_ptr<CAgentConnectionManager>& Installed() {
    static std::shared_ptr<CAgentConnectionManager> installed;
    return installed;
}
}  // namespace

bool ReadAgentSettings(const std::string& programDir, AgentServerOptions* options) {
    const std::string file = programDir + "config\\agents.ini";
    // Only Enabled=1 switches the server on; a missing file or key reads as 0.
    if (GetPrivateProfileIntA("Agents", "Enabled", 0, file.c_str()) != 1) return false;
    char address[64] = {};
    GetPrivateProfileStringA("Agents", "Listen", "127.0.0.1", address, sizeof address, file.c_str());
    options->listenAddress = address;
    const UINT port = GetPrivateProfileIntA("Agents", "Port", 27200, file.c_str());
    // Ports above 65535 fall back to 27200; 0 is kept, so bind lets the system pick a port.
    options->port = static_cast<uint16_t>(port <= 65535 ? port : 27200);
    const UINT timeout = GetPrivateProfileIntA("Agents", "ReplyTimeoutMs", 5000, file.c_str());
    // A timeout of 0 or above 600000 ms falls back to 5000.
    options->runReplyTimeoutMs = timeout > 0 && timeout <= 600000 ? timeout : 5000;
    return true;
}

bool InstallAgentConnection(const std::string& programDir) {
    AgentServerOptions options;
    if (!ReadAgentSettings(programDir, &options)) return false;
    auto manager = std::make_shared<CAgentConnectionManager>(options);
    uint16_t port = 0;
    int error = 0;
    if (!manager->Start(&port, &error)) {
        if (CMainLog* log = CMainLog::Get())
            log->Write("phone agents: cannot listen on %s:%u (error %d)", options.listenAddress.c_str(),
                       static_cast<unsigned>(options.port), error);
        return false;
    }
    Installed() = manager;
    MobileConnectionStub::GetInstance()->SetConnectionManager(manager);
    return true;
}

void RemoveAgentConnection() {
    if (!Installed()) return;
    // The stub lets go first, so no new call reaches the manager while Stop closes its
    // connections.
    MobileConnectionStub::GetInstance()->SetConnectionManager(nullptr);
    Installed()->Stop();
    Installed().reset();
}
