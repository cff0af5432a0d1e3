/*
 * Simulates a phone's automation agent over TCP. Connect sends the registration frame and then
 * starts a reader thread that passes each script request to OnScript. OnScript stores the last
 * script, calls the optional handler and, when auto-reporting is on, answers through ReportScript.
 * sendLock_ serialises writes and the shared sequence counter, and lastLock_ guards the stored
 * name and content.
 */
#include "agent_client.h"

#include "mobilemorvik.pb.h"
#include "protocol/agent_framing.h"
#include "protocol/agent_messages.h"

namespace phone {

AgentClient::AgentClient(AgentIdentity identity) : identity_(std::move(identity)) {}

AgentClient::~AgentClient() {
    Close();
}

// Address, platform and live URL are fixed loopback values. The group goes into arg only when it
// is non-empty, so an empty group leaves that field unset.
std::string AgentClient::RegistrationFrame(const AgentIdentity& identity, uint32_t sequence,
                                           const std::string& server) {
    protobuf::CRegister_Req reg;
    *reg.mutable_header() = agent_wire::MakeHeader(sequence);
    reg.set_ip("127.0.0.1");
    reg.set_platform("android");
    reg.set_device_name(identity.deviceName);
    reg.set_device_id(identity.deviceId);
    reg.set_live_url("tcp://127.0.0.1");
    reg.set_morvik_version(identity.version);
    reg.set_lock_status(false);
    reg.set_inuse(identity.inUse);
    reg.set_server(server);
    if (!identity.group.empty()) reg.set_arg(identity.group);
    return agent_wire::EncodeFrame(protobuf::T_C_REGISTER_REQ, reg);
}

bool AgentClient::Connect(const std::string& host, uint16_t port, int timeoutMs) {
    // Closing first joins any reader of an earlier connection before socket_ is replaced.
    Close();
    int error = 0;
    socket_ = standin::ConnectTcp(host, port, timeoutMs, &error);
    if (!socket_.valid()) return false;
    standin::SetNoDelay(socket_.get());
    uint32_t sequence;
    {
        std::lock_guard<std::mutex> hold(sendLock_);
        // The number is drawn under sendLock_ because ReportScript on other threads takes from the
        // same counter.
        sequence = sequence_++;
    }
    connected_ = true;
    if (!SendRaw(RegistrationFrame(identity_, sequence, host + ":" + std::to_string(port)))) {
        Close();
        return false;
    }
    // The reader starts only after the registration is written, so registration is always the
    // first frame on the connection.
    reader_ = std::thread([this] { ReadLoop(); });
    return true;
}

void AgentClient::Close() {
    // Shutting the socket down makes a blocked recv in ReadLoop return, so the join can finish
    // before the handle is released.
    if (socket_.valid()) shutdown(socket_.get(), SD_BOTH);
    if (reader_.joinable()) reader_.join();
    socket_.reset();
    connected_ = false;
}

bool AgentClient::SendRaw(const std::string& bytes) {
    // Holding the lock for the whole write keeps frames from concurrent callers from interleaving.
    std::lock_guard<std::mutex> hold(sendLock_);
    return socket_.valid() && standin::SendAll(socket_.get(), bytes.data(), bytes.size());
}

bool AgentClient::ReportScript(const std::string& nameUtf8, int status) {
    protobuf::CReportScript_Req report;
    {
        std::lock_guard<std::mutex> hold(sendLock_);
        *report.mutable_header() = agent_wire::MakeHeader(sequence_++);
    }
    report.set_name(nameUtf8);
    report.set_status(static_cast<protobuf::ScriptStatus>(status));
    return SendRaw(agent_wire::EncodeFrame(protobuf::T_C_REPORT_SCRIPT_REQ, report));
}

std::string AgentClient::LastScriptName() const {
    std::lock_guard<std::mutex> hold(lastLock_);
    return lastName_;
}

std::string AgentClient::LastScriptContent() const {
    std::lock_guard<std::mutex> hold(lastLock_);
    return lastContent_;
}

void AgentClient::ReadLoop() {
    // The program's frames may be large (the script's settings travel with it).
    agent_wire::FrameReader reader(64u << 20);
    char buffer[16384];
    for (;;) {
        const int got = recv(socket_.get(), buffer, sizeof buffer, 0);
        if (got <= 0) break;
        // One recv may carry part of a frame or several frames. The reader buffers the bytes, and
        // the inner loop drains every complete frame before reading again.
        reader.Append(buffer, static_cast<size_t>(got));
        uint32_t kind = 0;
        std::string bytes;
        agent_wire::FrameReader::Result result;
        while ((result = reader.Next(&kind, &bytes)) == agent_wire::FrameReader::Result::Frame) {
            // Only script requests are handled; frames of any other kind are dropped.
            if (kind == protobuf::T_SCRIPT_REQ) OnScript(bytes);
        }
        // A length the reader rejects ends the loop, as does a socket error or a close by the
        // peer.
        if (result == agent_wire::FrameReader::Result::BadLength) break;
    }
    // Cleared on every exit, so Connected() turns false when the program drops the agent.
    connected_ = false;
}

void AgentClient::OnScript(const std::string& bytes) {
    protobuf::Script_Req req;
    if (!req.ParseFromString(bytes)) return;
    {
        std::lock_guard<std::mutex> hold(lastLock_);
        lastName_ = req.name();
        lastContent_ = req.content();
    }
    lastSequence_ = req.header().sequence();
    ++scriptRequests_;
    // The handler runs on the reader thread, before any automatic report is sent.
    if (handler_) handler_(req.command(), req.name(), req.content());
    if (!autoReport_) return;
    switch (req.command()) {
        // A load gets two reports in this order: sent, then running.
        case protobuf::COMMAND_SCRIPT_LOAD:
            ReportScript(req.name(), protobuf::STATUS_SCRIPT_SENDSUCCEED);
            ReportScript(req.name(), protobuf::STATUS_SCRIPT_RUNNING);
            break;
        case protobuf::COMMAND_SCRIPT_STOP:
            ReportScript(req.name(), protobuf::STATUS_SCRIPT_RUNSUCCEED);
            break;
        case protobuf::COMMAND_SCRIPT_PAUSE:
            ReportScript(req.name(), protobuf::STATUS_SCRIPT_RUNPAUSED);
            break;
        case protobuf::COMMAND_SCRIPT_RESUME:
            ReportScript(req.name(), protobuf::STATUS_SCRIPT_RUNNING);
            break;
        default:
            break;
    }
}

}  // namespace phone
