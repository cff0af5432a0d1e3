// The TCP connection to phone agents with simulated agents in this process: registration and the
// device query, script runs reaching exactly the chosen agents, failures counted, state reports,
// and broken agents dropped with the reason logged while the others are served on.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "agent_client.h"
#include "mobilemorvik.pb.h"
#include "protocol/agent_connection_manager.h"
#include "protocol/agent_framing.h"
#include "protocol/net_io.h"

namespace {

// Polls every 5 ms; the unsigned GetTickCount difference stays right across its wrap. On timeout
// it returns false without a final check.
template <class F>
bool WaitFor(F condition, DWORD ms = 5000) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(5);
    }
    return true;
}

// Run calls prefix script names with it, yet agents receive the bare name, so the program removes
// exactly these 36 characters.
const std::string kUuid = "0123456789abcdef0123456789abcdef0123";  // 36 characters

// Each test gets its own manager; Start fills port_, which every agent and raw connection then
// dials.
class AgentConnection : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        Open(AgentServerOptions());
    }
    // Agents are closed before the manager is destroyed, and Winsock is cleaned up last.
    void TearDown() override {
        agents_.clear();
        manager_.reset();
        WSACleanup();
    }
    // Clears the old agents and manager before starting anew, so a test can restart with other
    // options; references from AddAgent taken earlier then point to nothing. The sink and Logged
    // share logLock_ because lines can arrive while a test reads them.
    void Open(AgentServerOptions options) {
        agents_.clear();
        manager_.reset();
        manager_ = std::make_unique<CAgentConnectionManager>(options);
        manager_->SetLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> hold(logLock_);
            log_.push_back(line);
        });
        ASSERT_TRUE(manager_->Start(&port_));
    }
    // Agents are held by unique_ptr, so the returned reference survives later AddAgent calls;
    // registration completes after Connect, which is why tests wait on Registrations().
    phone::AgentClient& AddAgent(const std::string& id, const std::string& nameUtf8,
                                 const std::string& groupUtf8, bool inUse = false) {
        phone::AgentIdentity identity;
        identity.deviceId = id;
        identity.deviceName = nameUtf8;
        identity.group = groupUtf8;
        identity.inUse = inUse;
        agents_.push_back(std::make_unique<phone::AgentClient>(identity));
        EXPECT_TRUE(agents_.back()->Connect("127.0.0.1", port_));
        return *agents_.back();
    }
    // "全部设备" selects every group; idleOnly leaves out devices in use or running a script.
    std::vector<DeviceRecord> Devices(const std::string& group = "全部设备", bool idleOnly = false) {
        std::vector<DeviceRecord> out;
        manager_->CollectGroupDevices(&out, group, idleOnly);
        return out;
    }
    // Returns a pointer into the given vector, good only while that vector lives.
    const DeviceRecord* Find(const std::vector<DeviceRecord>& devices, const std::string& key) {
        for (const auto& d : devices)
            if (d.deviceKey == key) return &d;
        return nullptr;
    }
    bool Logged(const std::string& part) {
        std::lock_guard<std::mutex> hold(logLock_);
        for (const auto& line : log_)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    // A connection of the test's own that sends bytes as given.
    standin::SocketHandle RawAgent() {
        int error = 0;
        standin::SocketHandle s = standin::ConnectTcp("127.0.0.1", port_, 5000, &error);
        // Bounded sends: a large send to a program that dropped the connection must end in an
        // error, not wait for good (under Wine a send blocked when the peer closed sometimes
        // never returns).
        const DWORD timeout = 5000;
        if (s.valid())
            setsockopt(s.get(), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        return s;
    }
    // True when the program closed the raw connection.
    bool ClosedByProgram(SOCKET s) {
        DWORD timeout = 5000;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        char c;
        return recv(s, &c, 1, 0) <= 0 && WSAGetLastError() != WSAETIMEDOUT;
    }
    // The same registration frame a phone::AgentClient sends; a long name makes it oversized, as
    // in the 10 MB case.
    static std::string RegistrationBytes(const std::string& id, const std::string& name = "n") {
        phone::AgentIdentity identity;
        identity.deviceId = id;
        identity.deviceName = name;
        return phone::AgentClient::RegistrationFrame(identity, 1, "test");
    }

    std::unique_ptr<CAgentConnectionManager> manager_;
    std::vector<std::unique_ptr<phone::AgentClient>> agents_;
    uint16_t port_ = 0;
    std::mutex logLock_;
    std::vector<std::string> log_;
};

TEST_F(AgentConnection, RegisteredAgentsAreTheDevicesOfTheirGroups) {
    AddAgent("a1", u8"手机一", u8"分组A");
    AddAgent("a2", u8"手机二", u8"分组B");
    AddAgent("a3", "phone3", "", /*inUse=*/true);
    // Registration completes after Connect returns, so the count is awaited before querying.
    ASSERT_TRUE(WaitFor([&] { return manager_->Registrations() == 3; }));

    const auto all = Devices();
    ASSERT_EQ(3u, all.size());
    EXPECT_EQ("a1", all[0].deviceKey);      // in order of registration
    EXPECT_EQ("手机一", all[0].phoneName);  // GBK in the program
    EXPECT_EQ("分组A", all[0].groupName);
    // An agent with an empty group is listed under the default group name.
    EXPECT_EQ("默认分组", all[2].groupName);
    EXPECT_EQ("2.5.0", all[1].deviceVersion);
    for (const auto& d : all) {
        EXPECT_TRUE(d.listed);
        // connId is -1 only for a device that is known but no longer connected, as the next test
        // shows.
        EXPECT_NE(-1, d.connId);
    }
    EXPECT_NE(all[0].groupId, all[1].groupId);
    const auto groupB = Devices("分组B");
    ASSERT_EQ(1u, groupB.size());
    EXPECT_EQ("a2", groupB[0].deviceKey);
    EXPECT_EQ(2u, Devices("全部设备", /*idleOnly=*/true).size());  // a3 is in use
    EXPECT_TRUE(Devices("分组C").empty());
}

TEST_F(AgentConnection, ScriptReachesExactlyTheChosenAgentsAndMovesTheirState) {
    auto& a1 = AddAgent("a1", "p1", "");
    auto& a2 = AddAgent("a2", "p2", "");
    auto& a3 = AddAgent("a3", "p3", "");
    ASSERT_TRUE(WaitFor([&] { return manager_->Registrations() == 3; }));
    std::mutex seenLock;
    std::vector<std::string> seen;
    manager_->SetScriptStateListener([&](const std::string& key, const std::string& name, int status) {
        std::lock_guard<std::mutex> hold(seenLock);
        seen.push_back(key + " " + name + " " + std::to_string(status));
    });

    const std::string ui = "{\"设置\":1}";
    // RunScript returns how many chosen keys did not take the script, 0 here. It waits for the
    // answers before returning, which is why request counts can be checked at once.
    EXPECT_EQ(0, manager_->RunScript({"a1", "a3"}, kUuid + "刷量脚本", 1, 4, ui, "md5text"));
    EXPECT_EQ(1, a1.ScriptRequests());
    EXPECT_EQ(0, a2.ScriptRequests());
    EXPECT_EQ(1, a3.ScriptRequests());
    EXPECT_EQ(u8"刷量脚本", a1.LastScriptName());  // UTF-8 on the wire
    EXPECT_EQ(ui, a3.LastScriptContent());
    // States come from the agents' own reports, so they are awaited; a2 was not chosen and stays
    // 0.
    ASSERT_TRUE(WaitFor([&] { return manager_->ScriptState("a3") == 5; }));
    EXPECT_EQ(5, manager_->ScriptState("a1"));
    EXPECT_EQ(0, manager_->ScriptState("a2"));
    // A running script makes the device busy for idle-only queries.
    const auto idle = Devices("全部设备", true);
    ASSERT_EQ(1u, idle.size());
    EXPECT_EQ("a2", idle[0].deviceKey);
    {
        std::lock_guard<std::mutex> hold(seenLock);
        // The listener gets the bare script name, and both status 4 and status 5 are seen for a1.
        EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), "a1 刷量脚本 4"));
        EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), "a1 刷量脚本 5"));
    }
    // The agent pauses and reports it.
    ASSERT_TRUE(a1.ReportScript(u8"刷量脚本", protobuf::STATUS_SCRIPT_RUNPAUSED));
    EXPECT_TRUE(WaitFor([&] { return manager_->ScriptState("a1") == 7; }));
}

TEST_F(AgentConnection, DevicesThatDoNotTakeTheScriptAreCounted) {
    AddAgent("a1", "p1", "");
    auto& a2 = AddAgent("a2", "p2", "");
    auto& silent = AddAgent("a3", "p3", "");
    silent.SetAutoReport(false);
    ASSERT_TRUE(WaitFor([&] { return manager_->Registrations() == 3; }));
    a2.Close();  // the phone drops off
    // The drop is noticed after Close returns, so connId is awaited.
    ASSERT_TRUE(WaitFor([&] { return Find(Devices(), "a2")->connId == -1; }));
    EXPECT_TRUE(Find(Devices(), "a2") != nullptr);  // still known, as not connected

    // A new manager with a 400 ms reply wait makes a run on the silent agent end quickly. Agents
    // register again under the same keys, and a2 and silent from before are gone.
    Open([] {
        AgentServerOptions o;
        o.runReplyTimeoutMs = 400;
        return o;
    }());
    auto& b1 = AddAgent("a1", "p1", "");
    auto& b3 = AddAgent("a3", "p3", "");
    b3.SetAutoReport(false);
    auto& refusing = AddAgent("a4", "p4", "");
    refusing.SetAutoReport(false);
    // a4 answers every request with a report of status 3, which the run counts as a failure.
    refusing.SetScriptHandler(
        [&refusing](int, const std::string& name, const std::string&) { refusing.ReportScript(name, 3); });
    ASSERT_TRUE(WaitFor([&] { return manager_->Registrations() == 3; }));
    // a1 takes it; a3 never answers; a4 reports the send failed; "nobody" is unknown.
    EXPECT_EQ(3, manager_->RunScript({"a1", "a3", "a4", "nobody"}, kUuid + "s", 1, 4, "{}", "m"));
    // b1 and b3 each received the one request, whatever their answers were.
    EXPECT_EQ(1, b1.ScriptRequests());
    EXPECT_EQ(1, b3.ScriptRequests());
    // An agent dropped while the run waits counts as failed.
    b3.SetScriptHandler([&b3](int, const std::string&, const std::string&) {});
    // The thread must start first because RunScript blocks until answers or the timeout. It waits
    // for b3's second request, the one from the run below, then sends four zero bytes. That drops
    // a3 while the run waits, so 1 of the 2 keys fails.
    std::thread drop([&b3] {
        WaitFor([&b3] { return b3.ScriptRequests() == 2; });
        b3.SendRaw(std::string(4, '\0'));  // a bad frame: the program drops it
    });
    EXPECT_EQ(1, manager_->RunScript({"a1", "a3"}, kUuid + "s", 1, 4, "{}", "m"));
    drop.join();
    EXPECT_TRUE(WaitFor([&] { return Logged("frame length 0 out of bounds"); }));
}

TEST_F(AgentConnection, ARemovedScriptIsRemovedFromEveryPhone) {
    auto& a1 = AddAgent("a1", "p1", "");
    auto& a2 = AddAgent("a2", "p2", "");
    ASSERT_TRUE(WaitFor([&] { return manager_->Registrations() == 2; }));
    std::atomic<int> command{0};
    // The handler runs on the agent's side, hence the atomic command.
    a2.SetScriptHandler([&command](int c, const std::string&, const std::string&) { command = c; });
    ScriptInfo script;
    script.ScriptName = "旧脚本";
    script.UUID = kUuid;
    manager_->ReportScript(script, kScriptNoticeAdded);  // an installed script travels with its runs
    manager_->ReportScript(script, kScriptNoticeDeleted);
    // Frames keep their order: had the first notice sent anything, it would have come first.
    ASSERT_TRUE(WaitFor([&] { return command == protobuf::COMMAND_SCRIPT_REMOVE; }));
    // a2 got one request, the removal, so the added notice sent nothing; a1 also gets exactly one,
    // carrying the name in UTF-8.
    EXPECT_EQ(1, a2.ScriptRequests());
    ASSERT_TRUE(WaitFor([&] { return a1.ScriptRequests() >= 1; }));
    EXPECT_EQ(1, a1.ScriptRequests());
    EXPECT_EQ(u8"旧脚本", a1.LastScriptName());
}

TEST_F(AgentConnection, ConfigurationsPerDeviceTravelWithTheirDigest) {
    auto& a1 = AddAgent("a1", "p1", "");
    auto& a2 = AddAgent("a2", "p2", "");
    ASSERT_TRUE(WaitFor([&] { return manager_->Registrations() == 2; }));
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the run reads them; cfg2.uip is empty.
    std::ofstream("cfg1.uip", std::ios::binary) << "abc";
    std::ofstream("cfg2.uip", std::ios::binary) << "";
    // Three devices, the third without a readable file.
    EXPECT_EQ(1, manager_->RunScriptWithConfigs({"a1", "a2", "a1"}, kUuid + "s", 1, 4,
                                                {"cfg1.uip", "cfg2.uip", "missing.uip"}));
    // Keys and files pair by position, and a1 appears twice. Only missing.uip fails, hence the
    // count of 1. A device's content is its file's bytes, so a2 gets the empty cfg2.uip.
    EXPECT_EQ("abc", a1.LastScriptContent());
    EXPECT_EQ("", a2.LastScriptContent());
}

TEST_F(AgentConnection, BrokenAgentsAreDroppedWithTheReasonAndOthersServedOn) {
    auto& good = AddAgent("good", "g", "");
    ASSERT_TRUE(WaitFor([&] { return manager_->Registrations() == 1; }));
    // SerializePartialAsString lets the registration be written without its required fields.
    protobuf::CRegister_Req partial;
    partial.set_device_id("p");
    const std::string garbage = "\xFF\xFF\xFF\xFF\x0F";
    // As the expected logs show, the first four bytes are a big-endian length. So \x80\0\0\0 is
    // 0x80000000, logged as 2147483648. The cut frame announces 0x64 = 100 bytes, but only 10 are
    // sent in all. 10u << 20 makes a 10485760-byte name, past the frame bound.
    const struct {
        const char* what;
        std::string bytes;
        bool registerFirst;
        const char* logged;
    } cases[] = {
        {"length 0", std::string(4, '\0'), false, "frame length 0 out of bounds"},
        {"length 2 GB", std::string("\x80\0\0\0", 4), false, "frame length 2147483648 out of bounds"},
        {"cut in the middle", std::string("\0\0\0\x64\0\0\x02\x01xx", 10), false,
         "closed in the middle of a frame"},
        {"unknown kind", agent_wire::EncodeRawFrame(999, ""), false, "unknown message kind 999"},
        {"a kind of the other direction", agent_wire::EncodeRawFrame(protobuf::T_SCRIPT_REQ, ""), false,
         "unknown message kind 272"},
        {"registration of garbage", agent_wire::EncodeRawFrame(protobuf::T_C_REGISTER_REQ, garbage), false,
         "registration does not parse"},
        {"registration lacking required fields",
         agent_wire::EncodeRawFrame(protobuf::T_C_REGISTER_REQ, partial.SerializePartialAsString()), false,
         "registration does not parse"},
        {"report before registration", agent_wire::EncodeRawFrame(protobuf::T_C_REPORT_SCRIPT_REQ, ""), false,
         "before its registration"},
        {"report of garbage", agent_wire::EncodeRawFrame(protobuf::T_C_REPORT_SCRIPT_REQ, garbage), true,
         "script report does not parse"},
        {"other report of garbage", agent_wire::EncodeRawFrame(protobuf::T_C_REPORT_SCREEN_LOCK_REQ, garbage),
         true, "message kind 533 does not parse"},
        {"10 MB name", RegistrationBytes("big", std::string(10u << 20, 'n')), false, "out of bounds"},
    };
    int dropped = 0;
    // Each case opens its own raw connection and registers first when the check past registration
    // must be reached. It then expects a close, the logged reason, exactly one more drop and the
    // good agent still served.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        standin::SocketHandle raw = RawAgent();
        ASSERT_TRUE(raw.valid());
        if (c.registerFirst) {
            const std::string reg = RegistrationBytes(std::string("raw-") + c.what);
            standin::SendAll(raw.get(), reg.data(), reg.size());
        }
        standin::SendAll(raw.get(), c.bytes.data(), c.bytes.size());
        // Half-closing the send side makes the program see the end of the stream inside the frame.
        if (std::string(c.what) == "cut in the middle") shutdown(raw.get(), SD_SEND);
        EXPECT_TRUE(ClosedByProgram(raw.get()));
        EXPECT_TRUE(WaitFor([&] { return Logged(c.logged); })) << c.logged;
        // Drops are counted across cases, so the total must rise by exactly one each time.
        EXPECT_EQ(static_cast<uint64_t>(++dropped), manager_->DroppedAgents());
        EXPECT_EQ(0, manager_->RunScript({"good"}, kUuid + "s", 1, 4, "{}", "m"));
    }
    // The good agent took one run per case, 11 in all.
    EXPECT_EQ(static_cast<int>(std::size(cases)), good.ScriptRequests());
}

TEST_F(AgentConnection, RandomFramesNeverStopTheService) {
    auto& good = AddAgent("good", "g", "");
    ASSERT_TRUE(WaitFor([&] { return manager_->Registrations() == 1; }));
    // The fixed seed makes the 60 rounds the same on every run. Odd rounds register first, bodies
    // are 0 to 39 random bytes, and the kind is drawn from the list. No round is checked on its
    // own: only that the good agent is served once afterwards.
    std::mt19937 random(141213);
    const uint32_t kinds[] = {513, 531, 533, 536, 548, 549, 512, 600, 272};
    for (int round = 0; round < 60; ++round) {
        standin::SocketHandle raw = RawAgent();
        if (round % 2) {
            const std::string reg = RegistrationBytes("r" + std::to_string(round));
            standin::SendAll(raw.get(), reg.data(), reg.size());
        }
        std::string body(random() % 40, '\0');
        for (char& c : body) c = static_cast<char>(random());
        const std::string frame = agent_wire::EncodeRawFrame(kinds[random() % std::size(kinds)], body);
        standin::SendAll(raw.get(), frame.data(), frame.size());
    }
    EXPECT_EQ(0, manager_->RunScript({"good"}, kUuid + "s", 1, 4, "{}", "m"));
    EXPECT_EQ(1, good.ScriptRequests());
}

TEST_F(AgentConnection, TwoHundredAgentsConnectingAtOnce) {
    std::vector<std::unique_ptr<phone::AgentClient>> many;
    for (int i = 0; i < 200; ++i) {
        phone::AgentIdentity identity;
        identity.deviceId = "m" + std::to_string(i);
        identity.deviceName = identity.deviceId;
        many.push_back(std::make_unique<phone::AgentClient>(identity));
    }
    std::vector<std::thread> connecting;
    std::atomic<int> connected{0};
    // All 200 threads connect at once, each allowing 10 s.
    for (auto& agent : many)
        connecting.emplace_back(
            [&, a = agent.get()] { connected += a->Connect("127.0.0.1", port_, 10000) ? 1 : 0; });
    for (auto& t : connecting) t.join();
    EXPECT_EQ(200, connected.load());
    // Registrations can lag behind the connections, hence the 20 s wait.
    ASSERT_TRUE(WaitFor([&] { return manager_->Registrations() == 200; }, 20000));
    EXPECT_EQ(200u, Devices().size());
    std::vector<std::string> keys;
    // Only even indices, 100 keys, so many[0] gets the run and many[1] does not.
    for (int i = 0; i < 200; i += 2) keys.push_back("m" + std::to_string(i));
    EXPECT_EQ(0, manager_->RunScript(keys, kUuid + "s", 1, 4, "{}", "m"));
    EXPECT_EQ(1, many[0]->ScriptRequests());
    EXPECT_EQ(0, many[1]->ScriptRequests());
}

TEST_F(AgentConnection, AnAgentThatNeverReadsIsDroppedWithoutHoldingAnyoneUp) {
    Open([] {
        AgentServerOptions o;
        o.runReplyTimeoutMs = 300;
        // Runs carry a 1u << 20 = 1048576-byte body, while an agent may have at most 2u << 20 =
        // 2097152 unsent bytes. Data piling up at the agent that never reads eventually passes
        // that bound and it is dropped. The loop stops at the first drop or after 40 runs.
        o.maxUnsentBytes = 2u << 20;
        return o;
    }());
    auto& good = AddAgent("good", "g", "");
    standin::SocketHandle deaf = RawAgent();
    const std::string reg = RegistrationBytes("deaf");
    standin::SendAll(deaf.get(), reg.data(), reg.size());
    ASSERT_TRUE(WaitFor([&] { return manager_->Registrations() == 2; }));
    const std::string big(1u << 20, 's');
    // While the runs wait on the deaf agent, the device query (what a window asks) answers.
    std::atomic<bool> runsOver{false};
    std::atomic<int> answeredDuringRuns{0};
    // Queries devices every 5 ms during the runs; more than 5 answers show the query is not held
    // up while runs wait on the deaf agent.
    std::thread window([&] {
        while (!runsOver) {
            Devices();
            ++answeredDuringRuns;
            Sleep(5);
        }
    });
    int failed = 0;
    for (int i = 0; i < 40 && manager_->DroppedAgents() == 0; ++i)
        failed += manager_->RunScript({"good", "deaf"}, kUuid + "s", 1, 4, big, "m");
    runsOver = true;
    window.join();
    EXPECT_EQ(1u, manager_->DroppedAgents());
    EXPECT_TRUE(Logged("does not read what it is sent"));
    EXPECT_GT(answeredDuringRuns.load(), 5);
    // The deaf agent never answers within 300 ms, so at least one run fails.
    EXPECT_GE(failed, 1);
    // Afterwards the good agent alone is served and receives the small content.
    EXPECT_EQ(0, manager_->RunScript({"good"}, kUuid + "s", 1, 4, "{}", "m"));
    EXPECT_EQ("{}", good.LastScriptContent());
}

}  // namespace
