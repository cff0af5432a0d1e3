// Phone agent connection on loopback: registrations handled per second (100 agents connecting
// at once, and one agent registering many identities back to back), and the time from RunScript
// to the last of 100 agents reporting the script sent (RunScript returns then). Prints JSON lines.
//   agent_bench.exe [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_clock.h"
#include "agent_client.h"
#include "mobilemorvik.pb.h"
#include "protocol/agent_connection_manager.h"
#include "protocol/agent_framing.h"
#include "protocol/net_io.h"

namespace {

template <class F>
bool WaitFor(F condition, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(0);
    }
    return true;
}

std::string Registration(const std::string& id) {
    phone::AgentIdentity identity;
    identity.deviceId = id;
    identity.deviceName = "bench " + id;
    return phone::AgentClient::RegistrationFrame(identity, 1, "bench");
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    constexpr int kAgents = 100;
    standin::WinsockScope winsock;
    std::vector<double> rawRates, connectRates, streamRates, runTimes;

    for (int round = 0; round < rounds; ++round) {
        CAgentConnectionManager manager;
        manager.SetLogSink(nullptr);
        uint16_t port = 0;
        if (!manager.Start(&port)) {
            fprintf(stderr, "cannot listen\n");
            return 1;
        }
        // 100 connections opened at once from one thread, each sending its registration as soon as
        // it is connected: what the program takes to accept and register them.
        {
            std::vector<SOCKET> raw;
            const uint64_t before = manager.Registrations();
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const double c0 = bench::NowSeconds();
            for (int i = 0; i < kAgents; ++i) {
                SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
                u_long on = 1;
                ioctlsocket(s, FIONBIO, &on);
                connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to);
                raw.push_back(s);
            }
            std::vector<bool> sent(raw.size(), false);
            for (size_t done = 0; done < raw.size();) {
                std::vector<WSAPOLLFD> polls;
                for (size_t i = 0; i < raw.size(); ++i)
                    if (!sent[i]) polls.push_back(WSAPOLLFD{raw[i], POLLWRNORM, 0});
                WSAPoll(polls.data(), static_cast<ULONG>(polls.size()), 1000);
                for (auto& p : polls) {
                    if (!(p.revents & POLLWRNORM)) continue;
                    const size_t i = std::find(raw.begin(), raw.end(), p.fd) - raw.begin();
                    const std::string frame = Registration("r" + std::to_string(i));
                    standin::SendAll(raw[i], frame.data(), frame.size());
                    sent[i] = true;
                    ++done;
                }
            }
            WaitFor([&] { return manager.Registrations() >= before + kAgents; }, 30000);
            rawRates.push_back(kAgents / (bench::NowSeconds() - c0));
            for (SOCKET s : raw) closesocket(s);
        }

        // 100 simulated agents, one thread each, connecting and registering at once (under Wine
        // their own thread starts and connects take most of this).
        std::vector<std::unique_ptr<phone::AgentClient>> agents;
        for (int i = 0; i < kAgents; ++i) {
            phone::AgentIdentity identity;
            identity.deviceId = "a" + std::to_string(i);
            identity.deviceName = identity.deviceId;
            agents.push_back(std::make_unique<phone::AgentClient>(identity));
        }
        std::vector<std::thread> threads;
        const uint64_t registeredBefore = manager.Registrations();
        const double t0 = bench::NowSeconds();
        for (auto& agent : agents)
            threads.emplace_back([&, a = agent.get()] { a->Connect("127.0.0.1", port); });
        if (!WaitFor([&] { return manager.Registrations() >= registeredBefore + kAgents; }, 30000)) {
            fprintf(stderr, "registrations missing\n");
            return 1;
        }
        connectRates.push_back(kAgents / (bench::NowSeconds() - t0));
        for (auto& t : threads) t.join();

        // RunScript on all 100: returns when the last agent reported the script sent.
        std::vector<std::string> keys;
        for (int i = 0; i < kAgents; ++i) keys.push_back("a" + std::to_string(i));
        const std::string ref = std::string(36, '0') + "bench";
        const double r0 = bench::NowSeconds();
        const int failed = manager.RunScript(keys, ref, 1, 4, std::string(2048, 'u'), "md5");
        runTimes.push_back(bench::NowSeconds() - r0);
        if (failed != 0) {
            fprintf(stderr, "%d agents failed\n", failed);
            return 1;
        }

        // One connection registering 20 000 identities back to back: the handling alone.
        constexpr int kStream = 20000;
        std::string stream;
        for (int i = 0; i < kStream; ++i) stream += Registration("s" + std::to_string(i));
        int error = 0;
        standin::SocketHandle raw = standin::ConnectTcp("127.0.0.1", port, 5000, &error);
        const uint64_t before = manager.Registrations();
        const double s0 = bench::NowSeconds();
        standin::SendAll(raw.get(), stream.data(), stream.size());
        WaitFor([&] { return manager.Registrations() >= before + kStream; }, 60000);
        streamRates.push_back((manager.Registrations() - before) / (bench::NowSeconds() - s0));
        agents.clear();
        manager.Stop();
    }
    printf(
        "{\"bench\":\"agents_register\",\"agents\":%d,\"rounds\":%d,\"connections_at_once_per_s\":%.0f,"
        "\"agent_threads_at_once_per_s\":%.0f,\"registrations_one_connection_per_s\":%.0f}\n",
        kAgents, rounds, bench::Median(rawRates), bench::Median(connectRates), bench::Median(streamRates));
    const double run = bench::Median(runTimes);
    printf(
        "{\"bench\":\"agents_run_script\",\"agents\":%d,\"rounds\":%d,\"run_to_last_sent_ms\":%.1f,"
        "\"aim_ms\":1000,\"ratio_to_aim\":%.3f}\n",
        kAgents, rounds, run * 1000, run / 1.0);
    return 0;
}
