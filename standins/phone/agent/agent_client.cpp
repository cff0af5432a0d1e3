#include "agent_client.h"

#include "mobilemorvik.pb.h"
#include "protocol/agent_framing.h"

namespace phone {

namespace {

protobuf::Header MakeHeader(uint32_t sequence) {
    protobuf::Header header;
    header.set_version(header.version());
    header.set_sequence(sequence);
    header.set_status(0);
    return header;
}

}  // namespace

AgentClient::AgentClient(AgentIdentity identity) : identity_(std::move(identity)) {}

AgentClient::~AgentClient() {
    Close();
}

bool AgentClient::Connect(const std::string& host, uint16_t port, int timeoutMs) {
    Close();
    int error = 0;
    socket_ = standin::ConnectTcp(host, port, timeoutMs, &error);
    if (!socket_.valid()) return false;
    standin::SetNoDelay(socket_.get());
    protobuf::CRegister_Req reg;
    {
        std::lock_guard<std::mutex> hold(sendLock_);
        *reg.mutable_header() = MakeHeader(sequence_++);
    }
    reg.set_ip("127.0.0.1");
    reg.set_platform("android");
    reg.set_device_name(identity_.deviceName);
    reg.set_device_id(identity_.deviceId);
    reg.set_live_url("tcp://127.0.0.1");
    reg.set_morvik_version(identity_.version);
    reg.set_lock_status(false);
    reg.set_inuse(identity_.inUse);
    reg.set_server(host + ":" + std::to_string(port));
    if (!identity_.group.empty()) reg.set_arg(identity_.group);
    connected_ = true;
    if (!SendRaw(agent_wire::EncodeFrame(protobuf::T_C_REGISTER_REQ, reg))) {
        Close();
        return false;
    }
    reader_ = std::thread([this] { ReadLoop(); });
    return true;
}

void AgentClient::Close() {
    if (socket_.valid()) shutdown(socket_.get(), SD_BOTH);
    if (reader_.joinable()) reader_.join();
    socket_.reset();
    connected_ = false;
}

bool AgentClient::SendRaw(const std::string& bytes) {
    std::lock_guard<std::mutex> hold(sendLock_);
    return socket_.valid() && standin::SendAll(socket_.get(), bytes.data(), bytes.size());
}

bool AgentClient::ReportScript(const std::string& nameUtf8, int status) {
    protobuf::CReportScript_Req report;
    {
        std::lock_guard<std::mutex> hold(sendLock_);
        *report.mutable_header() = MakeHeader(sequence_++);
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
        reader.Append(buffer, static_cast<size_t>(got));
        uint32_t kind = 0;
        std::string bytes;
        agent_wire::FrameReader::Result result;
        while ((result = reader.Next(&kind, &bytes)) == agent_wire::FrameReader::Result::Frame) {
            if (kind == protobuf::T_SCRIPT_REQ) OnScript(bytes);
        }
        if (result == agent_wire::FrameReader::Result::BadLength) break;
    }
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
    if (handler_) handler_(req.command(), req.name(), req.content());
    if (!autoReport_) return;
    switch (req.command()) {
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
