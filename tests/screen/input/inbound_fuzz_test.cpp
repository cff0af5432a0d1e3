// Bad WM_COPYDATA blocks of every data kind, thousands of them, to a screen window of this
// process and to the running program: seeded random bytes up to 1 MiB, cut-off and non-JSON
// texts, members of the wrong type, empty blocks. None of them is a valid command, so nothing may
// change; every send returns at once, and the handler threads started for the blocks all end.
#include <gtest/gtest.h>

#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "running_program.h"
#include "screen/inbound_commands.h"
#include "interfaces/parent_messages.h"

using namespace input_test;
using test_support::RunningProgram;
using test_support::WaitUntil;

namespace {

constexpr uint32_t kSeed = 0x5EED1234;
constexpr size_t kMiB = 1u << 20;

// Data kinds that carry a launch object (any kind but the three commands).
const ULONG_PTR kRelaunchKinds[] = {
    0, 1, 2, 77, 2000, 2999, 3001, 4999, 5001, 20200400, 20200402, 0x7FFFFFFF, static_cast<ULONG_PTR>(-1)};

const ULONG_PTR kCommandKinds[] = {parent_messages::kDataShellCommand, parent_messages::kDataRightsUpdate,
                                   parent_messages::kDataMicrophoneText};
// One of each: the three commands and a relaunch.
const ULONG_PTR kEachKind[] = {parent_messages::kDataShellCommand, parent_messages::kDataRightsUpdate,
                               parent_messages::kDataMicrophoneText, 1};

struct Block {
    ULONG_PTR kind = 0;
    std::string bytes;
    bool nullData = false;  // lpData nullptr (only with an empty block)
    std::string label;
};

// The four rights with every value that is not a number.
const char* const kRights[] = {"nRootUser", "nShakeUser", "nScanQRUser", "nOcrUser"};
const char* const kNotNumbers[] = {"\"1\"", "\"\"", "true", "false", "null", "[1]", "{\"v\":1}", "\"１\""};
const char* const kNotStrings[] = {"5", "0", "true", "null", "[\"a\"]", "{\"a\":\"b\"}"};

// Launch keys and whether each is a number.
const std::pair<const char*, bool> kLaunchKeys[] = {
    {"nWinID", true},           {"nOrderID", true},
    {"szDeviceTcpHost", false}, {"szDeviceVideoHost", false},
    {"szDevName", false},       {"szUCID", false},
    {"nShowMult", true},        {"nBroadHW", true},
    {"szPhoneName", false},     {"szDeviceSigner", false},
    {"nShowADB", true},         {"PostFolderName", false},
    {"HDIPArg", false},         {"SDIPArg", false},
    {"nPngMode", true},         {"nIsRoot", true},
    {"nRootUser", true},        {"nShakeUser", true},
    {"nScanQRUser", true},      {"nOcrUser", true},
    {"nVideoMode", true},       {"nRecodeTime", true},
};

// Seeded generator of invalid blocks.
class BlockMaker {
public:
    explicit BlockMaker(uint32_t seed) : rng_(seed) {}

    size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    // Sizes spread evenly over the orders of magnitude from 1 byte to `max`.
    size_t LogSize(size_t max) {
        const double exponent =
            std::uniform_real_distribution<double>(0.0, std::log2(static_cast<double>(max)))(rng_);
        return std::min(max, static_cast<size_t>(std::pow(2.0, exponent)));
    }
    std::string Bytes(size_t n, unsigned char lowest) {
        std::string out(n, '\0');
        std::uniform_int_distribution<int> byte(lowest, 255);
        for (char& c : out) c = static_cast<char>(byte(rng_));
        return out;
    }
    // Noise made of JSON's own characters and words, so that the parser gets further than the
    // first byte. It holds no digits: no right can get a number, and no launch object is whole.
    std::string JsonNoise(size_t n) {
        static const char* const pieces[] = {"{",         "}",          "[",
                                             "]",         ":",          ",",
                                             "\"",        "\\",         "\\u",
                                             "true",      "fals",       "null",
                                             " ",         "\n",         "\"nRootUser\"",
                                             "\"szFun\"", "\"adbCmd\"", "\"nOrderID\"",
                                             "\xB2\xE2",  "\xFF",       "-",
                                             ".",         "e"};
        static const char* const openings[] = {"{", "[", "\"", ""};
        std::string out = openings[Below(4)];
        while (out.size() < n) out += pieces[Below(sizeof(pieces) / sizeof(pieces[0]))];
        return out;
    }
    // A strict prefix of a valid object: its closing brace is always cut off.
    std::string Cut(const std::string& valid) { return valid.substr(0, Below(valid.size())); }

private:
    std::mt19937 rng_;
};

ULONG_PTR RelaunchKind(BlockMaker& make) {
    return kRelaunchKinds[make.Below(sizeof(kRelaunchKinds) / sizeof(kRelaunchKinds[0]))];
}

// Texts that are no JSON, or JSON that no handler takes; for every kind.
std::vector<std::string> MalformedTexts() {
    std::vector<std::string> texts = {
        "not json",
        "{",
        "}",
        "[",
        "]",
        "nul",
        "tru",
        "\"open",
        "{\"a\":}",
        "{'nRootUser':1}",
        "{\"nRootUser\" 1}",
        "{\"nRootUser\":1,}",
        "{,}",
        "{\"a\":1}}",
        "[]",
        "null",
        "42",
        "-0",
        "\"text\"",
        "true",
        "1e999",
        "\xCE\xD2\xB5\xC4\xCA\xD6\xBB\xFA",  // GBK text
        "{\"\xFF\xFE\":\"\x80\"}x",          // bytes that are no UTF-8
    };
    texts.push_back(std::string(5000, '['));  // deeper than the parser allows
    std::string deepObjects;
    for (int i = 0; i < 2000; ++i) deepObjects += "{\"a\":";
    texts.push_back(deepObjects);
    texts.push_back(std::string("\0{\"nRootUser\":1}", 16));   // the text ends at the zero byte
    texts.push_back(std::string("{\"nRootUser\":\0 1}", 17));  // cut by a zero inside
    texts.push_back(std::string(reinterpret_cast<const char*>(L"{\"nRootUser\":1}"), 30));  // UTF-16
    return texts;
}

std::vector<std::string> WrongTypedRights() {
    std::vector<std::string> texts;
    for (const char* right : kRights) {
        for (const char* value : kNotNumbers)
            texts.push_back(std::string("{\"") + right + "\":" + value + "}");
    }
    std::string all = "{";
    for (const char* right : kRights)
        all += std::string(all.size() > 1 ? "," : "") + "\"" + right + "\":\"1\"";
    texts.push_back(all + "}");
    return texts;
}

std::vector<std::string> WrongTypedLaunches() {
    std::vector<std::string> texts;
    // A changed order number: an object that slipped through would show at once.
    for (const auto& key : kLaunchKeys) {
        auto with = [&](const char* value) {
            std::map<std::string, std::string> overrides{{"nOrderID", "777"}};
            overrides[key.first] = value;  // "" removes the key
            return PhoneLaunch(overrides);
        };
        if (key.second) {
            for (const char* value : kNotNumbers) texts.push_back(with(value));
        } else {
            for (const char* value : kNotStrings) texts.push_back(with(value));
        }
        texts.push_back(with(""));
    }
    texts.push_back(PhoneLaunch({{"nOrderID", "0"}}));
    texts.push_back(PhoneLaunch({{"nOrderID", "777"}, {"nYunDeviceType", "2"}}));  // no stream address
    texts.push_back(PhoneLaunch({{"nOrderID", "777"}, {"nYunDeviceType", "2"}, {"szAnboxStreamUrl", "5"}}));
    return texts;
}

std::vector<std::string> WrongShellCommands() {
    std::vector<std::string> texts;
    for (const char* value : kNotStrings)
        texts.push_back(std::string("{\"adbCmd\":") + value + ",\"shellCmd\":\"ls\"}");
    texts.push_back("{\"shellCmd\":\"ls\"}");
    texts.push_back("{\"adbCmd\":\"\"}");
    texts.push_back("{\"adbCmd\":\"format\",\"shellCmd\":\"ls\"}");  // no command of that name
    texts.push_back("[{\"adbCmd\":\"shell\",\"shellCmd\":\"ls\"}]");
    return texts;
}

// The whole run's blocks: `randomCount` random ones up to `maxSize`, the tables above for every
// kind, cut-off valid objects; `micMax` limits the microphone blocks (which a connected window
// passes on to the phone).
std::vector<Block> MakeBlocks(BlockMaker& make, size_t randomCount, size_t maxSize, size_t micMax,
                              int cutCount) {
    std::vector<Block> blocks;
    auto add = [&](ULONG_PTR kind, std::string bytes, const std::string& label) {
        if (kind == parent_messages::kDataMicrophoneText && bytes.size() > micMax) bytes.resize(micMax);
        blocks.push_back(Block{kind, std::move(bytes), false, label});
    };
    auto anyKind = [&]() -> ULONG_PTR {
        const size_t pick = make.Below(4);
        return pick < 3 ? kCommandKinds[pick] : RelaunchKind(make);
    };
    for (size_t i = 0; i < randomCount; ++i) {
        const size_t size = make.LogSize(maxSize);
        switch (i % 3) {
            case 0:
                add(anyKind(), make.Bytes(size, 0), "random bytes");
                break;
            case 1:
                add(anyKind(), make.Bytes(size, 1), "random bytes without a zero");
                break;
            default:
                add(anyKind(), make.JsonNoise(size), "JSON noise");
                break;
        }
    }
    for (const std::string& text : MalformedTexts()) {
        for (ULONG_PTR kind : kCommandKinds) add(kind, text, "malformed");
        add(RelaunchKind(make), text, "malformed");
    }
    for (const std::string& text : WrongTypedRights())
        add(parent_messages::kDataRightsUpdate, text, "rights of the wrong type");
    for (const std::string& text : WrongTypedLaunches())
        add(RelaunchKind(make), text, "launch of the wrong type");
    for (const std::string& text : WrongShellCommands())
        add(parent_messages::kDataShellCommand, text, "console command");
    const std::string validRights = R"({"nRootUser":1,"nShakeUser":1,"nScanQRUser":1,"nOcrUser":1})";
    const std::string validLaunch = PhoneLaunch({{"nOrderID", "777"}});
    for (int i = 0; i < cutCount; ++i) {
        add(parent_messages::kDataRightsUpdate, make.Cut(validRights), "cut-off rights");
        add(RelaunchKind(make), make.Cut(validLaunch), "cut-off launch");
        add(parent_messages::kDataShellCommand, make.Cut(R"({"adbCmd":"shell","shellCmd":"ls"})"),
            "cut-off console command");
    }
    // Empty blocks: no bytes at all, with and without a data pointer, and only zeros.
    for (ULONG_PTR kind : kEachKind) {
        add(kind, std::string(), "empty");
        blocks.push_back(Block{kind, std::string(), true, "empty without data"});
        add(kind, std::string(4096, '\0'), "zeros");
    }
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(kSeed + 1));
    return blocks;
}

COPYDATASTRUCT CopyDataOf(const Block& block) {
    return COPYDATASTRUCT{block.kind, static_cast<DWORD>(block.bytes.size()),
                          block.nullData ? nullptr : const_cast<char*>(block.bytes.data())};
}

int ThreadCount(DWORD pid) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL ok = Thread32First(snapshot, &entry); ok; ok = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == pid) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

std::string Describe(const LaunchParams& p) {
    std::ostringstream out;
    out << p.nWinID << '|' << p.nOrderID << '|' << p.szDeviceTcpHost << '|' << p.szDeviceVideoHost << '|'
        << p.szDevName << '|' << p.szUCID << '|' << p.szFirstMsg << '|' << p.nShowMult << '|' << p.nBroadHW
        << '|' << p.szPhoneName << '|' << p.szDeviceSigner << '|' << p.nShowADB << '|' << p.PostFolderName
        << '|' << p.HDIPArg << '|' << p.SDIPArg << '|' << p.nPngMode << '|' << p.nIsRoot << '|' << p.nRootUser
        << '|' << p.nShakeUser << '|' << p.nScanQRUser << '|' << p.nOcrUser << '|' << p.nVideoMode << '|'
        << p.nRecodeTime;
    return out.str();
}

size_t TotalBytes(const std::vector<Block>& blocks) {
    size_t total = 0;
    for (const Block& b : blocks) total += b.bytes.size();
    return total;
}

// Handler threads may start other short-lived threads of the libraries; a leak of one thread per
// block would show as hundreds.
constexpr int kThreadSlack = 2;

}  // namespace

TEST(InboundFuzz, InvalidBlocksToAWindowOfThisProcessChangeNothingAndLeaveNoThreads) {
    BlockMaker make(kSeed);
    const std::vector<Block> blocks = MakeBlocks(make, 1500, kMiB, kMiB, 150);
    ASSERT_GE(blocks.size(), 2000u);
    const std::string launch =
        PhoneLaunch({{"nRootUser", "0"}, {"nShakeUser", "0"}, {"nScanQRUser", "0"}, {"nOcrUser", "0"}});
    InputWindow window(launch);
    const std::string before = Describe(window.Dlg().Params());

    // One block of each kind first, so that whatever starts once (the libraries' own threads)
    // is counted in the base.
    for (ULONG_PTR kind : kEachKind) {
        COPYDATASTRUCT data{kind, 3, const_cast<char*>("{x}")};
        SendMessageA(window.Hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    Pump(500);
    const DWORD self = GetCurrentProcessId();
    const int base = ThreadCount(self);
    ASSERT_GT(base, 0);

    const uint64_t start = spine_test::NowMs();
    uint64_t slowest = 0;
    int peak = base;
    for (size_t i = 0; i < blocks.size(); ++i) {
        COPYDATASTRUCT data = CopyDataOf(blocks[i]);
        const uint64_t sent = spine_test::NowMs();
        const LRESULT result = SendMessageA(window.Hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        slowest = std::max(slowest, spine_test::NowMs() - sent);
        ASSERT_EQ(result, 0) << blocks[i].label << " #" << i;
        if (i % 64 == 0) {
            Pump(1);
            peak = std::max(peak, ThreadCount(self));
        }
    }
    const uint64_t sentAll = spine_test::NowMs() - start;
    EXPECT_LT(slowest, 1000u) << "a send waited for its handler";

    int after = 0;
    EXPECT_TRUE(PumpUntil([&] { return (after = ThreadCount(self)) <= base + kThreadSlack; }, 15000))
        << "threads: " << base << " before, " << after << " after";
    EXPECT_FALSE(window.Dlg().Inbound().RelaunchRunning());
    EXPECT_EQ(Describe(window.Dlg().Params()), before);
    EXPECT_EQ(window.Dlg().LaunchText(), launch);
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutA(window.Hwnd(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer), 0);
    std::printf(
        "[ fuzz     ] %zu blocks, %zu bytes to this process's window in %llu ms; threads %d before, peak %d, "
        "%d after\n",
        blocks.size(), TotalBytes(blocks), static_cast<unsigned long long>(sentAll), base, peak, after);

    // The window still takes a valid command afterwards.
    COPYDATASTRUCT valid{parent_messages::kDataRightsUpdate, 16, const_cast<char*>("{\"nShakeUser\":1}")};
    SendMessageA(window.Hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&valid));
    EXPECT_TRUE(PumpUntil([&] { return window.Dlg().Params().nShakeUser == 1; }, 3000));
}

TEST(InboundFuzz, InvalidBlocksAcrossProcessesLeaveTheProgramRunningAndItsThreadsEnd) {
    RunningProgram program("input-fuzz");
    ASSERT_TRUE(program.Ready());
    ASSERT_TRUE(test_support::WaitForPhoneVideoAndControl());
    Sleep(1500);  // the connection callback and the first pictures
    BlockMaker make(kSeed + 2);
    // Microphone texts reach the phone through a connected window: those stay small.
    const std::vector<Block> blocks = MakeBlocks(make, 450, kMiB, 4096, 40);
    const HWND screen = program.Screen();
    for (ULONG_PTR kind : kEachKind) {
        COPYDATASTRUCT data{kind, 3, const_cast<char*>("{x}")};
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(screen, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000,
                            &answer);
    }
    Sleep(1000);
    const int base = ThreadCount(program.Pid());
    ASSERT_GT(base, 0);

    const uint64_t start = spine_test::NowMs();
    int peak = base;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].nullData) continue;  // a block without data cannot be carried to another process
        COPYDATASTRUCT data = CopyDataOf(blocks[i]);
        DWORD_PTR answer = 1;
        const LRESULT ok = SendMessageTimeoutA(screen, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                               SMTO_ABORTIFHUNG, 5000, &answer);
        ASSERT_NE(ok, 0) << "no answer to " << blocks[i].label << " #" << i;
        ASSERT_EQ(answer, 0u) << blocks[i].label << " #" << i;
        if (i % 32 == 0) peak = std::max(peak, ThreadCount(program.Pid()));
    }
    const uint64_t sentAll = spine_test::NowMs() - start;
    int after = 0;
    EXPECT_TRUE(WaitUntil([&] { return (after = ThreadCount(program.Pid())) <= base + kThreadSlack; }, 15000))
        << "threads: " << base << " before, " << after << " after";
    EXPECT_TRUE(program.Running());
    std::printf(
        "[ fuzz     ] %zu blocks, %zu bytes to the program in %llu ms; threads %d before, peak %d, %d "
        "after\n",
        blocks.size(), TotalBytes(blocks), static_cast<unsigned long long>(sentAll), base, peak, after);

    // Still the same window on the same phone: a click on the video reaches the phone.
    const unsigned long long since = Phone().LastCall();
    SetForegroundWindow(screen);
    test_support::MouseClickAt(program.ChildCentre());
    std::string text;
    EXPECT_TRUE(Phone().WaitCall("OnTouchEvent", since, &text, 5000));
    EXPECT_NE(text.find("\"nOrderID\":123456"), std::string::npos) << text;
}
