// The phone's control port: one connection per media library, JSON lines both ways. The phone
// logs every call, answers through PhoneActions, and on InitControl reports the connection
// ("conn") and its orientation ("resolution").
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "call_log.h"
#include "phone_actions.h"
#include "protocol/net_io.h"

namespace phone {

class ControlServer {
public:
    ControlServer(PhoneState& state, PhoneActions& actions, CallLog& log);  // all borrowed
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    bool Start(uint16_t port, uint16_t* actualPort, int* error);
    void Stop();

    // Sends one event line to every connection that opened with InitControl; returns how many.
    int Broadcast(const std::string& line);
    void DropClients();
    // While held, InitControl is logged but not answered with "conn".
    void SetHoldConnection(bool hold) { holdConnection_ = hold; }
    int clientCount() const;
    // The order number of the newest connection (0 without one).
    long long lastOrderId() const { return lastOrderId_.load(); }

private:
    struct Session;
    void AcceptLoop();
    void Serve(std::shared_ptr<Session> session);
    void HandleLine(Session& session, const std::string& line);

    PhoneState& state_;
    PhoneActions& actions_;
    CallLog& log_;
    standin::SocketHandle listener_;
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> holdConnection_{false};
    std::atomic<long long> lastOrderId_{0};
    mutable std::mutex lock_;
    std::list<std::shared_ptr<Session>> sessions_;
    std::atomic<int> running_{0};
};

}  // namespace phone
