/*
 * Runs a TCP server for phone agents on one I/O thread. The thread accepts connections, cuts their
 * bytes into frames, registers devices by the id they send and records their script reports.
 * Callers on other threads build request frames under lock_ into outbox_ and wake the thread with
 * a loopback datagram. The thread then moves those frames into each agent's unsent buffer and
 * writes them when the socket is writable. RunOnDevices blocks its caller until every asked
 * connection answers, the reply timeout passes or Stop begins. Start must succeed before anything
 * is sent; Stop ends the thread and marks every device disconnected.
 */
#include "protocol/agent_connection_manager.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "codecs/md5.h"
#include "common/main_log.h"
#include "common/thread_start.h"
#include "mobilemorvik.pb.h"
#include "protocol/agent_framing.h"
#include "protocol/agent_messages.h"
#include "ui/code_page.h"

// One accepted connection, owned by agents_. A partial send advances unsentStart instead of
// erasing the front of unsent. registered and key are set by the first valid registration, key
// being the device id in ANSI.
struct CAgentConnectionManager::Agent {
    explicit Agent(uint32_t maxFrame) : reader(maxFrame) {}
    SOCKET socket = INVALID_SOCKET;
    uint64_t connId = 0;
    agent_wire::FrameReader reader;
    std::string unsent;
    size_t unsentStart = 0;
    bool registered = false;
    std::string key;
};

// One waiting RunOnDevices call. It lives on that caller's stack and is reachable by the I/O
// thread only while its address is in runs_.
struct CAgentConnectionManager::Run {
    std::string wireName;             // script name as sent (UTF-8)
    std::map<uint64_t, int> answers;  // connection → 0 waiting, 1 took the script, 2 did not
};

namespace {

// The values an entry of Run::answers passes through: it starts at kWaiting and is set once to
// kTook or kRefused.
constexpr int kWaiting = 0, kTook = 1, kRefused = 2;

void SetNonBlocking(SOCKET s) {
    u_long on = 1;
    ioctlsocket(s, FIONBIO, &on);
}

// Accepts kinds from T_C_MESSAGE_REQ up to but not including T_LOAD_CONTACT_RESP that are also
// defined in MessageType, so gaps in the numbering are rejected.
bool IsReportKind(uint32_t kind) {
    return kind >= protobuf::T_C_MESSAGE_REQ && kind < protobuf::T_LOAD_CONTACT_RESP &&
           protobuf::MessageType_IsValid(static_cast<int>(kind));
}

// The message of a report kind an agent sends, for the kinds that have one in the schema.
const google::protobuf::MessageLite* ReportPrototype(uint32_t kind) {
    using namespace protobuf;
    // A kind that IsReportKind accepts but that has no case here gives nullptr, and HandleFrame
    // then lets it through unparsed.
    switch (kind) {
        case T_C_MESSAGE_REQ:
            return &CMessage_Req::default_instance();
        case T_C_LOAD_CONTACT_REQ:
            return &CLoadContact_Req::default_instance();
        case T_C_LOAD_PICTURE_REQ:
            return &CLoadPicture_Req::default_instance();
        case T_C_LOAD_APP_REQ:
            return &CLoadApp_Req::default_instance();
        case T_C_LOAD_SCRIPT_REQ:
            return &CLoadScript_Req::default_instance();
        case T_C_LOAD_FILE_REQ:
            return &CLoadFile_Req::default_instance();
        case T_C_REPORT_TASK_REQ:
            return &CReportTask_Req::default_instance();
        case T_C_REPORT_APP_REQ:
            return &CReportApp_Req::default_instance();
        case T_C_REPORT_SCREEN_LOCK_REQ:
            return &CReportScreenLock_Req::default_instance();
        case T_C_REPORT_SCREEN_ORI_REQ:
            return &CReportScreenOri_Req::default_instance();
        case T_C_REPORT_FILE_LIST_REQ:
            return &CReportFileList_Req::default_instance();
        case T_C_REPORT_FILE_OP_REQ:
            return &CReportFileOpResult_Req::default_instance();
        case T_C_REPORT_USER_ON_OFF_REQ:
            return &CReportUserOnOff_Req::default_instance();
        case T_C_REPORT_FILE_EXPORT_BY_CLOUD_REQ:
            return &CReportFileExportByCloud_Req::default_instance();
        case T_C_REPORT_FILE_IMPORT_POS_REQ:
            return &CReportFileImportPos_Req::default_instance();
        case T_C_REPORT_RECORD_FAILED_REQ:
            return &CReportRecordFailed_Req::default_instance();
        case T_C_REPORT_SCREEN_CAP_BY_CLOUD_REQ:
            return &CReportScreenCapByCloud_Req::default_instance();
        case T_C_REPORT_SCRIPT_LOG_REQ:
            return &CReportScriptLog_Req::default_instance();
        case T_C_REPORT_IPA_LIST_REQ:
            return &CReportIpaList_Req::default_instance();
        case T_C_REPORT_IPA_REQ:
            return &CReportIpa_Req::default_instance();
        case T_C_REPORT_NAME_CHANGED:
            return &CReportNameChanged_Req::default_instance();
        case T_C_REPORT_NETWORK:
            return &CReportNetwork_Req::default_instance();
        default:
            return nullptr;
    }
}

// A whole message (every required field) from the bytes; the runtime logs nothing.
bool ParseWhole(google::protobuf::MessageLite* message, const std::string& bytes) {
    // ParsePartialFromString tolerates missing required fields, so IsInitialized is checked
    // afterwards; together they reject malformed bytes and incomplete messages alike.
    return message->ParsePartialFromString(bytes) && message->IsInitialized();
}

// A script reference is the fixed-length UUID prefix followed by the name; a reference no longer
// than the prefix is taken whole as the name.
std::string ScriptNameOf(const std::string& scriptRef) {
    return scriptRef.size() > kScriptRefUuidLength ? scriptRef.substr(kScriptRefUuidLength) : scriptRef;
}

// substr returns the whole reference when it is shorter than the prefix.
std::string ScriptUuidOf(const std::string& scriptRef) {
    return scriptRef.substr(0, kScriptRefUuidLength);
}

// Reads the bytes unchanged, in binary mode; false only when the file cannot be opened.
bool ReadWholeFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    *out = text.str();
    return true;
}

}  // namespace

CAgentConnectionManager::CAgentConnectionManager(AgentServerOptions options) : options_(std::move(options)) {
    // The default sink writes to the main log whenever one exists; SetLogSink replaces it.
    logSink_ = [](const std::string& line) {
        if (CMainLog* log = CMainLog::Get()) log->WriteText(line);
    };
}

CAgentConnectionManager::~CAgentConnectionManager() {
    // Stop returns at once when Start never succeeded, so destroying an unstarted manager is a
    // no-op.
    Stop();
}

bool CAgentConnectionManager::Start(uint16_t* boundPort, int* error) {
    // A second Start fails without writing an error code.
    if (started_) return false;
    WSADATA data;
    // This WSAStartup is balanced by the WSACleanup in fail or in Stop.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        if (error) *error = WSAGetLastError();
        return false;
    }
    // Error path for every step after WSAStartup. It takes the Winsock error before the cleanup
    // calls run, closes the sockets made so far and undoes WSAStartup, so Start can be tried
    // again.
    auto fail = [&] {
        if (error) *error = WSAGetLastError();
        for (SOCKET* s : {&listener_, &wakeReceiver_, &wakeSender_}) {
            if (*s != INVALID_SOCKET) closesocket(*s);
            *s = INVALID_SOCKET;
        }
        WSACleanup();
        return false;
    };
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options_.port);
    // The listen address must be a dotted IPv4 literal; host names are not resolved and fail with
    // WSAEINVAL.
    if (inet_pton(AF_INET, options_.listenAddress.c_str(), &address.sin_addr) != 1) {
        WSASetLastError(WSAEINVAL);
        return fail();
    }
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET) return fail();
    BOOL exclusive = TRUE;
    // SO_EXCLUSIVEADDRUSE keeps other sockets from binding the same address and port while this
    // one listens.
    setsockopt(listener_, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, SOMAXCONN) != 0)
        return fail();
    // Non-blocking so AcceptAll can keep accepting until the queue is empty.
    SetNonBlocking(listener_);
    sockaddr_in bound{};
    int boundSize = sizeof bound;
    // Reads back the real port, which differs from options_.port only when that is 0 and the
    // system chose one.
    getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &boundSize);
    if (boundPort) *boundPort = ntohs(bound.sin_port);

    // A datagram to ourselves wakes the I/O thread when there is something to send.
    wakeReceiver_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    wakeSender_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (wakeReceiver_ == INVALID_SOCKET || wakeSender_ == INVALID_SOCKET) return fail();
    // The receiver binds to loopback port 0. getsockname then fills in the chosen port, and
    // connecting the sender to it lets Wake use a plain send.
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int loopbackSize = sizeof loopback;
    if (bind(wakeReceiver_, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback) != 0 ||
        getsockname(wakeReceiver_, reinterpret_cast<sockaddr*>(&loopback), &loopbackSize) != 0 ||
        connect(wakeSender_, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback) != 0)
        return fail();
    SetNonBlocking(wakeReceiver_);
    SetNonBlocking(wakeSender_);

    // Cleared before the thread starts, because a previous Stop left it set.
    stopping_ = false;
    thread_ = StartThread([this] { return IoLoop(); });
    // A null handle means no thread was made; the error code is set by hand for the caller.
    if (!thread_.Get()) {
        WSASetLastError(WSAENOBUFS);
        return fail();
    }
    started_ = true;
    return true;
}

void CAgentConnectionManager::Stop() {
    if (!started_) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Set under lock_ so that IoLoop and the predicate in RunOnDevices read it consistently.
        stopping_ = true;
    }
    // Waiting RunOnDevices callers return at once. Wake cuts the thread's current WSAPoll short
    // instead of letting it run out its 1000 ms.
    changed_.notify_all();
    Wake();
    // If the thread has not ended within 10 s, it is terminated.
    if (WaitForSingleObject(thread_.Get(), 10000) != WAIT_OBJECT_0) TerminateThread(thread_.Get(), 1);
    thread_.Reset();
    // With the thread gone, the agent sockets are closed here.
    for (auto& [id, agent] : agents_) closesocket(agent->socket);
    {
        std::lock_guard<std::mutex> hold(lock_);
        agents_.clear();
        // Device records stay and only lose their connection, so CollectGroupDevices still lists
        // them after Stop.
        for (auto& [key, record] : devices_) record.connId = -1;
    }
    closesocket(listener_);
    closesocket(wakeReceiver_);
    closesocket(wakeSender_);
    listener_ = wakeReceiver_ = wakeSender_ = INVALID_SOCKET;
    started_ = false;
    WSACleanup();
}

void CAgentConnectionManager::SetScriptStateListener(ScriptStateListener listener) {
    // Readers take a copy under the lock, so replacing the listener never affects a call already
    // running.
    std::lock_guard<std::mutex> hold(lock_);
    stateListener_ = std::move(listener);
}

void CAgentConnectionManager::SetLogSink(LogSink sink) {
    std::lock_guard<std::mutex> hold(lock_);
    logSink_ = std::move(sink);
}

void CAgentConnectionManager::Log(const std::string& line) {
    LogSink sink;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The sink is copied under lock_ and called after release, so it may call back into the
        // manager without deadlocking on the non-recursive mutex.
        sink = logSink_;
    }
    if (sink) sink(line);
}

int CAgentConnectionManager::ScriptState(const std::string& deviceKey) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = scriptStates_.find(deviceKey);
    // A device that never sent a script report reads as 0.
    return it == scriptStates_.end() ? 0 : it->second;
}

size_t CAgentConnectionManager::ConnectedAgents() const {
    std::lock_guard<std::mutex> hold(lock_);
    // Counts open connections, registered or not.
    return agents_.size();
}

uint64_t CAgentConnectionManager::Registrations() const {
    std::lock_guard<std::mutex> hold(lock_);
    return registrations_;
}

uint64_t CAgentConnectionManager::DroppedAgents() const {
    std::lock_guard<std::mutex> hold(lock_);
    return dropped_;
}

void CAgentConnectionManager::Wake() {
    // One byte to the loopback receiver makes its poll entry readable; with no sender socket
    // (before Start or after Stop) nothing is sent.
    if (wakeSender_ != INVALID_SOCKET) send(wakeSender_, "w", 1, 0);
}

// ---- the operations ----

void CAgentConnectionManager::CollectGroupDevices(std::vector<DeviceRecord>* out,
                                                  const std::string& groupName, bool idleOnly) {
    if (!out) return;
    std::lock_guard<std::mutex> hold(lock_);
    // deviceOrder_ keeps first-registration order and each key in it has a record in devices_, so
    // operator[] here never adds one.
    for (const std::string& key : deviceOrder_) {
        const DeviceRecord& d = devices_[key];
        // kAllDevicesGroup matches every group name.
        if (groupName != kAllDevicesGroup && d.groupName != groupName) continue;
        if (idleOnly) {
            auto state = scriptStates_.find(key);
            const bool scriptHolds =
                state != scriptStates_.end() && (state->second == protobuf::STATUS_SCRIPT_RUNNING ||
                                                 state->second == protobuf::STATUS_SCRIPT_RUNPAUSED);
            // With idleOnly, a device is skipped when it registered as in use or its last script
            // report says running or paused.
            if (!d.idle || scriptHolds) continue;
        }
        out->push_back(d);
    }
}

void CAgentConnectionManager::ReportScript(const ScriptInfo& script, int action) {
    // A removed script is removed from the phones as well; an installed one travels with its run.
    if (action != kScriptNoticeDeleted) return;
    protobuf::Script_Req req;
    std::lock_guard<std::mutex> hold(lock_);
    // Queues one frame for each registered agent, each with its own sequence number; unregistered
    // connections get nothing.
    for (auto& [id, agent] : agents_) {
        if (!agent->registered) continue;
        *req.mutable_header() = agent_wire::MakeHeader(nextSequence_++);
        req.set_command(protobuf::COMMAND_SCRIPT_REMOVE);
        req.set_name(code_page::AnsiToUtf8(script.ScriptName));
        req.set_url("script:" + script.UUID);
        req.set_option(protobuf::OPTION_SCRIPT_ONLY);
        req.set_md5(std::string());
        outbox_.push_back(Send{id, agent_wire::EncodeFrame(protobuf::T_SCRIPT_REQ, req)});
    }
    // Wakes only when something is queued; the queue may also hold other calls' frames not yet
    // taken by the I/O thread.
    if (!outbox_.empty()) Wake();
}

int CAgentConnectionManager::RunScript(const std::vector<std::string>& devices, const std::string& scriptRef,
                                       int action, int mode, const std::string& uiText,
                                       const std::string& uiMd5) {
    // Every device gets the same settings text and digest, and none is failed in advance.
    return RunOnDevices(devices, scriptRef, action, mode, std::vector<std::string>(devices.size(), uiText),
                        std::vector<std::string>(devices.size(), uiMd5), 0);
}

int CAgentConnectionManager::RunScriptWithConfigs(const std::vector<std::string>& devices,
                                                  const std::string& scriptRef, int action, int mode,
                                                  const std::vector<std::string>& uiFiles) {
    std::vector<std::string> contents, md5s;
    std::vector<std::string> reachable;
    int unreadable = 0;
    // Devices pair with uiFiles by index, and reachable, contents and md5s stay aligned with each
    // other. A device without a readable file is counted as failed and left out. Example: three
    // devices and two file names give unreadable 1 and a run over two devices.
    for (size_t i = 0; i < devices.size(); ++i) {
        std::string text;
        if (i >= uiFiles.size() || !ReadWholeFile(uiFiles[i], &text)) {
            ++unreadable;  // no settings to hand over: the device cannot start the script
            continue;
        }
        reachable.push_back(devices[i]);
        md5s.push_back(MD5(text).toString());
        contents.push_back(std::move(text));
    }
    return RunOnDevices(reachable, scriptRef, action, mode, contents, md5s, unreadable);
}

int CAgentConnectionManager::RunOnDevices(const std::vector<std::string>& devices,
                                          const std::string& scriptRef, int action, int mode,
                                          const std::vector<std::string>& contents,
                                          const std::vector<std::string>& md5s, int preFailed) {
    // Returns how many devices did not take the script, preFailed included. An action outside
    // ScriptCommand fails every device without sending anything.
    if (!protobuf::ScriptCommand_IsValid(action)) return preFailed + static_cast<int>(devices.size());
    // A mode outside ScriptOption falls back to OPTION_SCRIPT_WITH_UI.
    const protobuf::ScriptOption option = protobuf::ScriptOption_IsValid(mode)
                                              ? static_cast<protobuf::ScriptOption>(mode)
                                              : protobuf::OPTION_SCRIPT_WITH_UI;
    Run run;
    run.wireName = code_page::AnsiToUtf8(ScriptNameOf(scriptRef));
    std::vector<uint64_t> connOfDevice(devices.size(), 0);

    std::unique_lock<std::mutex> hold(lock_);
    // Before Start or once Stop has begun, nothing is queued and every device counts as failed.
    if (!started_ || stopping_) return preFailed + static_cast<int>(devices.size());
    for (size_t i = 0; i < devices.size(); ++i) {
        auto device = devices_.find(devices[i]);
        // A device without a record or with connId -1 has no live connection; its connOfDevice
        // entry stays 0 and it fails.
        if (device == devices_.end() || device->second.connId == -1) continue;  // not connected: failed
        const uint64_t conn = static_cast<uint64_t>(device->second.connId);
        connOfDevice[i] = conn;
        // A connection already asked gets no second frame, but each device on it is still judged
        // by that connection's one answer.
        if (run.answers.count(conn)) continue;  // named twice: one request
        protobuf::Script_Req req;
        *req.mutable_header() = agent_wire::MakeHeader(nextSequence_++);
        req.set_command(static_cast<protobuf::ScriptCommand>(action));
        req.set_name(run.wireName);
        req.set_url("script:" + ScriptUuidOf(scriptRef));
        req.set_option(option);
        req.set_md5(md5s[i]);
        req.set_content(contents[i]);
        outbox_.push_back(Send{conn, agent_wire::EncodeFrame(protobuf::T_SCRIPT_REQ, req)});
        run.answers[conn] = kWaiting;
    }
    // The Run is registered before the lock is dropped. HandleScriptReport and CloseAgent change
    // answers only under lock_, so no reply for it can slip by unseen.
    runs_.push_back(&run);
    // Wake needs no lock, so the datagram is sent with lock_ released.
    hold.unlock();
    Wake();
    hold.lock();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.runReplyTimeoutMs);
    // The predicate is re-checked on every notify_all from HandleScriptReport, CloseAgent and
    // Stop. At the deadline the wait returns whatever the answers are.
    changed_.wait_until(hold, deadline, [&] {
        if (stopping_) return true;
        for (const auto& [conn, answer] : run.answers)
            if (answer == kWaiting) return false;
        return true;
    });
    // The Run is removed under the reacquired lock before the stack object dies, so the I/O thread
    // never reaches a dangling pointer.
    runs_.erase(std::find(runs_.begin(), runs_.end(), &run));
    int failed = preFailed;
    // A device fails when it had no connection or its connection's answer is not kTook, which
    // covers one still waiting at the deadline. Example: preFailed 1, A took, B not connected, C
    // silent gives 3.
    for (uint64_t conn : connOfDevice) {
        if (conn == 0 || run.answers[conn] != kTook) ++failed;
    }
    return failed;
}

// ---- the I/O thread ----

unsigned CAgentConnectionManager::IoLoop() {
    // polls[0] is the wake receiver and polls[1] the listener. polls[i] for i of 2 or more is the
    // agent pollConn[i - 2].
    std::vector<WSAPOLLFD> polls;
    std::vector<uint64_t> pollConn;
    std::vector<uint64_t> overfull;
    for (;;) {
        polls.clear();
        pollConn.clear();
        overfull.clear();
        polls.push_back(WSAPOLLFD{wakeReceiver_, POLLRDNORM, 0});
        polls.push_back(WSAPOLLFD{listener_, POLLRDNORM, 0});
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Stop is noticed here, at the latest one poll timeout after stopping_ is set.
            if (stopping_) return 0;
            // Queued frames move into their agent's buffer; frames for a connection closed since
            // they were queued are dropped.
            for (Send& s : outbox_) {
                auto it = agents_.find(s.connId);
                if (it != agents_.end()) it->second->unsent += s.frame;
            }
            outbox_.clear();
            for (auto& [id, agent] : agents_) {
                // An agent whose unwritten backlog exceeds maxUnsentBytes is collected here and
                // closed after the lock is released, because CloseAgent takes lock_ itself.
                if (agent->unsent.size() - agent->unsentStart > options_.maxUnsentBytes)
                    overfull.push_back(id);
                const bool pending = agent->unsent.size() > agent->unsentStart;
                polls.push_back(
                    WSAPOLLFD{agent->socket, static_cast<SHORT>(POLLRDNORM | (pending ? POLLWRNORM : 0)), 0});
                pollConn.push_back(id);
            }
        }
        for (uint64_t id : overfull) CloseAgent(id, "does not read what it is sent");
        const int ready = WSAPoll(polls.data(), static_cast<ULONG>(polls.size()), 1000);
        // A timeout or a poll error both start the next round, which rebuilds the set.
        if (ready <= 0) continue;
        if (polls[0].revents) {
            char drain[64];
            // The receiver is non-blocking, so draining stops when no datagram is left; several
            // wakes fold into one round.
            while (recv(wakeReceiver_, drain, sizeof drain, 0) > 0) {
            }
        }
        if (polls[1].revents & POLLRDNORM) AcceptAll();
        for (size_t i = 2; i < polls.size(); ++i) {
            const SHORT events = polls[i].revents;
            if (!events) continue;
            const uint64_t id = pollConn[i - 2];
            Agent* agent;
            {
                std::lock_guard<std::mutex> hold(lock_);
                auto it = agents_.find(id);
                // Agents closed after the set was built, such as the overfull ones above, are no
                // longer in agents_ and are skipped.
                if (it == agents_.end()) continue;
                // The pointer is used after the lock is released. In this code agents are erased
                // only by CloseAgent, called on this thread, or by Stop after the thread has
                // ended.
                agent = it->second.get();
            }
            if (events & POLLWRNORM) {
                // A failed write has already closed and freed the agent, so it must not be read.
                if (!WriteTo(*agent)) continue;
            }
            // Hang-up and error events are read as well, so recv reports the close and the agent
            // is removed.
            if (events & (POLLRDNORM | POLLHUP | POLLERR)) ReadFrom(*agent);
        }
    }
}

void CAgentConnectionManager::AcceptAll() {
    for (;;) {
        // Accepts until the non-blocking listener has nothing left or accept fails; each new agent
        // starts unregistered.
        SOCKET s = accept(listener_, nullptr, nullptr);
        if (s == INVALID_SOCKET) return;
        SetNonBlocking(s);
        BOOL noDelay = TRUE;
        // TCP_NODELAY sends small frames at once instead of holding them back to coalesce.
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
        auto agent = std::make_unique<Agent>(options_.maxFrame);
        agent->socket = s;
        std::lock_guard<std::mutex> hold(lock_);
        // Ids come from nextConnId_, which only grows, so a queued Send or a Run entry for a
        // closed connection cannot reach a newer one.
        agent->connId = nextConnId_++;
        agents_[agent->connId] = std::move(agent);
    }
}

bool CAgentConnectionManager::WriteTo(Agent& agent) {
    // Writes until the buffer is empty or the socket would block, at most 1 MiB per send call; the
    // rest waits for the next writable poll.
    while (agent.unsentStart < agent.unsent.size()) {
        const size_t left = agent.unsent.size() - agent.unsentStart;
        const int sent = send(agent.socket, agent.unsent.data() + agent.unsentStart,
                              static_cast<int>(std::min<size_t>(left, 1 << 20)), 0);
        if (sent > 0) {
            agent.unsentStart += static_cast<size_t>(sent);
            continue;
        }
        // Would-block ends the loop normally; a result of 0 or any other error closes the agent.
        if (sent < 0 && WSAGetLastError() == WSAEWOULDBLOCK) break;
        CloseAgent(agent.connId, "send failed (error " + std::to_string(WSAGetLastError()) + ")");
        return false;
    }
    // Once everything is written, buffer and offset are reset so unsent does not grow across
    // bursts.
    if (agent.unsentStart == agent.unsent.size()) {
        agent.unsent.clear();
        agent.unsentStart = 0;
    }
    return true;
}

bool CAgentConnectionManager::ReadFrom(Agent& agent) {
    char buffer[16384];
    for (;;) {
        // Reads until the socket would block, feeding each chunk to the frame reader and handling
        // every complete frame before the next read.
        const int got = recv(agent.socket, buffer, sizeof buffer, 0);
        if (got > 0) {
            agent.reader.Append(buffer, static_cast<size_t>(got));
            uint32_t kind = 0;
            std::string bytes;
            for (;;) {
                const auto result = agent.reader.Next(&kind, &bytes);
                if (result == agent_wire::FrameReader::Result::NeedMore) break;
                if (result == agent_wire::FrameReader::Result::BadLength) {
                    CloseAgent(agent.connId, "frame length " + std::to_string(agent.reader.LastBadLength()) +
                                                 " out of bounds");
                    return false;
                }
                // False means the agent was closed and freed, so nothing more may touch it.
                if (!HandleFrame(agent, kind, bytes)) return false;
            }
            continue;
        }
        if (got < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return true;
        const size_t pending = agent.reader.Pending();
        // The exact text "closed the connection" is what CloseAgent treats as an orderly close;
        // every other reason counts toward dropped_.
        CloseAgent(agent.connId,
                   got == 0
                       ? (pending ? "closed in the middle of a frame (" + std::to_string(pending) + " bytes)"
                                  : std::string("closed the connection"))
                       : "receive failed (error " + std::to_string(WSAGetLastError()) + ")");
        return false;
    }
}

bool CAgentConnectionManager::HandleFrame(Agent& agent, uint32_t kind, const std::string& bytes) {
    // A registration is accepted at any time, also again on an already registered connection.
    if (kind == protobuf::T_C_REGISTER_REQ) return HandleRegister(agent, bytes);
    if (!IsReportKind(kind)) {
        CloseAgent(agent.connId, "unknown message kind " + std::to_string(kind));
        return false;
    }
    // Any report before a registration closes the connection.
    if (!agent.registered) {
        CloseAgent(agent.connId, "message kind " + std::to_string(kind) + " before its registration");
        return false;
    }
    if (kind == protobuf::T_C_REPORT_SCRIPT_REQ) return HandleScriptReport(agent, bytes);
    // Reports this program does not act on must still be whole messages.
    if (const auto* prototype = ReportPrototype(kind)) {
        std::unique_ptr<google::protobuf::MessageLite> message(prototype->New());
        if (!ParseWhole(message.get(), bytes)) {
            CloseAgent(agent.connId, "message kind " + std::to_string(kind) + " does not parse");
            return false;
        }
    }
    return true;
}

bool CAgentConnectionManager::HandleRegister(Agent& agent, const std::string& bytes) {
    protobuf::CRegister_Req reg;
    // A registration needs every required field and a non-empty device id.
    if (!ParseWhole(&reg, bytes) || reg.device_id().empty()) {
        CloseAgent(agent.connId, "registration does not parse or lacks its device id");
        return false;
    }
    const std::string key = code_page::Utf8ToAnsi(reg.device_id());
    std::lock_guard<std::mutex> hold(lock_);
    // Re-registering under another key frees the old record from this connection, but only if no
    // newer connection has claimed it since.
    if (agent.registered && agent.key != key) {
        // A second identity on one connection: the first one is no longer reached here.
        auto previous = devices_.find(agent.key);
        if (previous != devices_.end() && previous->second.connId == static_cast<int>(agent.connId))
            previous->second.connId = -1;
    }
    DeviceRecord& d = devices_[key];
    // An empty deviceKey marks a record just created by operator[]. Each key therefore enters
    // deviceOrder_ once and keeps its first position on later registrations.
    if (d.deviceKey.empty()) deviceOrder_.push_back(key);
    d.deviceKey = key;
    d.phoneName = code_page::Utf8ToAnsi(reg.device_name());
    // An empty arg puts the device in options_.defaultGroup.
    d.groupName = reg.arg().empty() ? options_.defaultGroup : code_page::Utf8ToAnsi(reg.arg());
    // Group ids follow first appearance: the first name gets 1, the second 2, and a known name
    // keeps its id because emplace does not overwrite.
    auto group = groupIds_.emplace(d.groupName, static_cast<int>(groupIds_.size()) + 1).first;
    d.groupId = group->second;
    d.listed = true;
    d.deviceVersion = code_page::Utf8ToAnsi(reg.morvik_version());
    d.connId = static_cast<int>(agent.connId);
    // A phone that registers as in use is not idle, which idle-only collection respects.
    d.idle = !reg.inuse();
    d.occupiedDetail.clear();
    agent.registered = true;
    agent.key = key;
    // Counts every accepted registration, repeats included.
    ++registrations_;
    return true;
}

bool CAgentConnectionManager::HandleScriptReport(Agent& agent, const std::string& bytes) {
    protobuf::CReportScript_Req report;
    if (!ParseWhole(&report, bytes)) {
        CloseAgent(agent.connId, "script report does not parse or lacks a required field");
        return false;
    }
    const int status = report.status();
    ScriptStateListener listener;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The latest status per device key is kept for ScriptState and CollectGroupDevices,
        // whether or not a run is waiting.
        scriptStates_[agent.key] = status;
        listener = stateListener_;
        for (Run* run : runs_) {
            auto answer = run->answers.find(agent.connId);
            // Only runs still waiting on this connection for the same UTF-8 script name are
            // answered.
            if (answer == run->answers.end() || answer->second != kWaiting || run->wireName != report.name())
                continue;
            // A send or run failure refuses, SENDING keeps the answer waiting, and any other
            // status counts as taken.
            if (status == protobuf::STATUS_SCRIPT_SENDFAILED || status == protobuf::STATUS_SCRIPT_RUNFAILED)
                answer->second = kRefused;
            else if (status != protobuf::STATUS_SCRIPT_SENDING)
                answer->second = kTook;
        }
    }
    changed_.notify_all();
    // The listener runs outside the lock and receives the script name converted to ANSI.
    if (listener) listener(agent.key, code_page::Utf8ToAnsi(report.name()), status);
    return true;
}

void CAgentConnectionManager::CloseAgent(uint64_t connId, const std::string& why) {
    // The Agent is moved out and freed when this function returns, after its socket is closed;
    // callers must not use their reference afterwards.
    std::unique_ptr<Agent> agent;
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = agents_.find(connId);
        if (it == agents_.end()) return;
        agent = std::move(it->second);
        agents_.erase(it);
        if (agent->registered) {
            auto device = devices_.find(agent->key);
            // The device loses its connection only if it still points here, so a newer connection
            // for the same key is left alone.
            if (device != devices_.end() && device->second.connId == static_cast<int>(connId))
                device->second.connId = -1;
        }
        // Waiting answers become refusals, so their runs end now instead of at the deadline.
        for (Run* run : runs_) {
            auto answer = run->answers.find(connId);
            if (answer != run->answers.end() && answer->second == kWaiting) answer->second = kRefused;
        }
        const bool expected = why == "closed the connection";
        if (!expected) ++dropped_;
    }
    changed_.notify_all();
    // The socket is closed after the lock is released, and the reason goes to the log sink.
    closesocket(agent->socket);
    Log("agent " + std::to_string(connId) + (agent->registered ? " (" + agent->key + ")" : std::string()) +
        ": " + why);
}
