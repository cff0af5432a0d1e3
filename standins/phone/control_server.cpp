/*
 * Runs the control port. An accept thread takes each loopback connection, wraps it in a Session
 * and hands it to its own detached thread, which reads JSON lines and passes each one to
 * HandleLine. HandleLine logs every call, handles InitControl and UnInitControl itself, and
 * forwards the rest to PhoneActions with the session's CallContext; that context's reply writes
 * back on the same socket. The session list, guarded by lock_, is shared by Broadcast, DropClients
 * and clientCount, and only sessions marked opened get broadcasts. Stop closes the listener so
 * accept fails, shuts the sockets so the readers return, then waits for the threads.
 */
#include "control_server.h"

#include <cjson/cJSON.h>

#include "protocol/control_wire.h"

namespace phone {

// Shared by its serving thread and by any Broadcast caller, so Send writes each whole line under
// sendLock to keep two writers from interleaving bytes on the socket.
struct ControlServer::Session {
    standin::SocketHandle socket;
    std::mutex sendLock;
    bool opened = false;  // InitControl seen
    CallContext context;
    void Send(const std::string& line) {
        std::lock_guard<std::mutex> hold(sendLock);
        standin::SendLine(socket.get(), line);
    }
};

ControlServer::ControlServer(PhoneState& state, PhoneActions& actions, CallLog& log)
    : state_(state), actions_(actions), log_(log) {}

ControlServer::~ControlServer() {
    Stop();
}

bool ControlServer::Start(uint16_t port, uint16_t* actualPort, int* error) {
    listener_ = standin::ListenLoopback(port, actualPort, error);
    if (!listener_.valid()) return false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void ControlServer::Stop() {
    // The exchange lets the body run once, so the destructor's call after an explicit Stop does
    // nothing.
    if (stopping_.exchange(true)) return;
    listener_.reset();
    DropClients();
    if (acceptThread_.joinable()) acceptThread_.join();
    // Serving threads are detached and cannot be joined, so running_ is polled up to 300 times at
    // 10 ms, about three seconds, before giving up.
    for (int i = 0; i < 300 && running_ > 0; ++i) Sleep(10);
}

void ControlServer::AcceptLoop() {
    while (!stopping_) {
        SOCKET s = accept(listener_.get(), nullptr, nullptr);
        if (s == INVALID_SOCKET) {
            if (stopping_) break;
            Sleep(10);
            continue;
        }
        standin::SetNoDelay(s);
        auto session = std::make_shared<Session>();
        session->socket.reset(s);
        Session* raw = session.get();
        // The reply is invoked from HandleLine on the serving thread, which holds the shared_ptr
        // to this session for as long as it reads.
        session->context.reply = [raw](const std::string& line) { raw->Send(line); };
        {
            std::lock_guard<std::mutex> hold(lock_);
            sessions_.push_back(session);
        }
        ++running_;
        std::thread([this, session] { Serve(session); }).detach();
    }
}

void ControlServer::Serve(std::shared_ptr<Session> session) {
    standin::LineReader reader(session->socket.get());
    std::string line;
    // Reading ends on stop, end of stream or a read error; the shutdown in DropClients turns a
    // blocked read into one of these. Blank lines are skipped.
    while (!stopping_ && reader.ReadLine(&line) == standin::LineReader::Result::Line) {
        if (!line.empty()) HandleLine(*session, line);
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Removed before the shutdown below, so a later Broadcast no longer picks this session.
        sessions_.remove(session);
    }
    shutdown(session->socket.get(), SD_BOTH);
    --running_;
}

void ControlServer::HandleLine(Session& session, const std::string& line) {
    cJSON* j = cJSON_Parse(line.c_str());
    cJSON* fnItem = cJSON_GetObjectItemCaseSensitive(j, "fn");
    // Text that is not JSON leaves j null, and cJSON lookups on null return null, so it lands here
    // too; the log keeps at most the first 200 characters.
    if (!cJSON_IsString(fnItem)) {
        log_.Append("(malformed)", line.substr(0, 200));
        cJSON_Delete(j);
        return;
    }
    const std::string fn = fnItem->valuestring;
    cJSON* textItem = cJSON_GetObjectItemCaseSensitive(j, "text");
    cJSON* hexItem = cJSON_GetObjectItemCaseSensitive(j, "hex");
    const std::string text = cJSON_IsString(textItem) ? textItem->valuestring : "";
    const std::string hex = cJSON_IsString(hexItem) ? hexItem->valuestring : "";
    // fn, text and hex are copied into strings first, because their buffers belong to the tree
    // being freed.
    cJSON_Delete(j);
    std::string bytes;
    if (!hex.empty()) standin::HexDecode(hex, &bytes);
    // The log holds the hex form when the call carried bytes, otherwise the text.
    log_.Append(fn, hex.empty() ? text : hex);

    if (fn == "InitControl") {
        cJSON* launch = cJSON_Parse(text.c_str());
        cJSON* order = cJSON_GetObjectItem(launch, "nOrderID");  // keys without regard to case
        // The lookup ignores case, and the double is truncated: {"nOrderID":42} gives 42, while a
        // missing or non-number value gives 0, which then also becomes lastOrderId_.
        session.context.orderId = cJSON_IsNumber(order) ? static_cast<long long>(order->valuedouble) : 0;
        cJSON_Delete(launch);
        lastOrderId_ = session.context.orderId;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Written under lock_ because Broadcast reads opened under the same lock.
            session.opened = true;
        }
        // While held, the session is still marked opened, so broadcasts reach it even though no
        // "conn" was sent.
        if (!holdConnection_) {
            session.Send(MakeTextEvent("conn", ""));
            session.Send(MakeTextEvent("resolution", MakeResolutionText(state_.Snapshot())));
        }
        return;
    }
    if (fn == "UnInitControl") {
        std::lock_guard<std::mutex> hold(lock_);
        session.opened = false;
        return;
    }
    actions_.Handle(fn, text, bytes, session.context);
}

int ControlServer::Broadcast(const std::string& line) {
    // Targets are copied under the lock and sent to after it is released, so a slow socket does
    // not block accepts or session removal; the copied shared_ptrs keep each session alive during
    // its send.
    std::list<std::shared_ptr<Session>> targets;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (auto& s : sessions_)
            if (s->opened) targets.push_back(s);
    }
    for (auto& s : targets) s->Send(line);
    // The count is the number of opened sessions written to, whether or not each send succeeded.
    return static_cast<int>(targets.size());
}

void ControlServer::DropClients() {
    std::lock_guard<std::mutex> hold(lock_);
    // This only shuts the sockets; each session stays listed until its own serving thread removes
    // it.
    for (auto& s : sessions_) shutdown(s->socket.get(), SD_BOTH);
}

int ControlServer::clientCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    // Counts every accepted connection still being served, including those that never sent
    // InitControl.
    return static_cast<int>(sessions_.size());
}

}  // namespace phone
