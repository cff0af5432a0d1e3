// Switching the TCP connection to phone agents on by configuration. It is off unless the file
// programDir + "config\agents.ini" says otherwise:
//
//   [Agents]
//   Enabled=1            ; anything else (or no file) keeps the connection stub's own answers
//   Listen=127.0.0.1     ; address to listen on (0.0.0.0: every interface)
//   Port=27200
//   ReplyTimeoutMs=5000  ; how long a script run waits for each agent's first report
#pragma once

#include <string>

#include "protocol/agent_connection_manager.h"

// Reads the settings; false when the connection is not switched on.
bool ReadAgentSettings(const std::string& programDir, AgentServerOptions* options);

// At start-up: when switched on, starts the connection and installs it behind
// MobileConnectionStub. True when a connection now listens.
bool InstallAgentConnection(const std::string& programDir);
// At shutdown: removes and stops what InstallAgentConnection started.
void RemoveAgentConnection();
