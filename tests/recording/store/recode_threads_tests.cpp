// Commands arriving on the media library's thread while the window thread pauses, resumes and
// stops: every line stays whole and nothing is written after the stop.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <string>
#include <thread>

#include "recording_test_support.h"

namespace {

struct FileShape {
    int sleepLines = 0;
    int commands = 0;
    bool wellFormed = true;
    bool endsWithSleep = false;
    std::string problem;
};

// Reads "sleep<digits>\n" lines and "C<number>;\n" commands; every command must follow a sleep
// line and the numbers must rise.
FileShape ParseRecording(const std::string& text) {
    FileShape shape;
    size_t pos = 0;
    long long lastNumber = -1;
    bool afterSleep = false;
    // fail writes the reason and the byte position into shape and returns a copy of it, so every
    // check can end parsing with return fail(...). Because pos is captured by reference, the
    // message reports where the bad line began.
    auto fail = [&](const char* why) {
        shape.wellFormed = false;
        shape.problem = std::string(why) + " at byte " + std::to_string(pos);
        return shape;
    };
    while (pos < text.size()) {
        // compare clips the count at the end of the text, so a cut-off "sle" at the very end does
        // not match here and is reported as a stray byte instead.
        if (text.compare(pos, 5, "sleep") == 0) {
            size_t end = pos + 5;
            while (end < text.size() && isdigit(static_cast<unsigned char>(text[end]))) ++end;
            // This refuses "sleep" with no digits and digits that run to the end without a
            // newline. For example, a text ending in "sleep12" fails because end reaches
            // text.size().
            if (end == pos + 5 || end >= text.size() || text[end] != '\n') return fail("bad sleep");
            ++shape.sleepLines;
            afterSleep = true;
            pos = end + 1;
        } else if (text[pos] == 'C') {
            // afterSleep is cleared after each command, so two commands in a row fail here, as
            // does a command at the very start of the text.
            if (!afterSleep) return fail("command without sleep");
            size_t end = pos + 1;
            while (end < text.size() && isdigit(static_cast<unsigned char>(text[end]))) ++end;
            // If the digits run to the end of the text, compare sees fewer than two bytes and
            // fails, so a command cut off before ";\n" is refused.
            if (end == pos + 1 || text.compare(end, 2, ";\n") != 0) return fail("bad command");
            const long long number = std::stoll(text.substr(pos + 1, end - pos - 1));
            // Numbers must rise strictly, so a repeated number fails too. Since lastNumber starts
            // at -1, "C0" is accepted as the first command.
            if (number <= lastNumber) return fail("command out of order");
            lastNumber = number;
            ++shape.commands;
            afterSleep = false;
            pos = end + 2;
        } else {
            return fail("stray byte");
        }
    }
    // Empty text parses as well formed with zero counts and endsWithSleep false.
    shape.endsWithSleep = afterSleep;
    return shape;
}

using ThreadsTest = RecordingTest;

TEST_F(ThreadsTest, CommandsFromAnotherThreadNeverTearALine) {
    // The expected count of sleep lines at the end depends on this number of pause and resume
    // cycles.
    constexpr int kPauses = 1500;
    auto store = MakeStore();
    CManualClock* clock = clock_;
    std::atomic<bool> done{false};
    std::atomic<long long> calls{0};
    std::atomic<long long> allowed{2};  // keeps the run short: about two commands per resume
    store->Start();
    // This thread stands for the media library: it advances the clock by one and hands over
    // command i. Because i rises, the parser can detect lost or reordered lines.
    std::thread library([&] {
        for (long long i = 0; !done.load(); ++i) {
            while (i >= allowed.load() && !done.load()) std::this_thread::yield();
            clock->Advance(1);
            store->AddCommand("C" + std::to_string(i) + ";\n");
            // calls is set only after AddCommand returns, so the window thread sees finished calls
            // only.
            calls = i + 1;
        }
    });
    for (int i = 0; i < kPauses; ++i) {
        store->Pause();
        std::this_thread::yield();
        store->Start();
        // Each resume opens the gate for two more commands from the library thread.
        allowed += 2;
        // Let the library thread in: without this the window thread could take the lock back
        // every time and the two would hardly interleave.
        const long long seen = calls.load();
        // The spin is bounded, so a library thread that makes no progress cannot hang the loop.
        for (int spin = 0; spin < 100000 && calls.load() == seen; ++spin) std::this_thread::yield();
    }
    store->Stop();
    const std::string path = store->GetFilePath();
    // The file is read right after Stop; every later read is compared with this snapshot.
    const std::string atStop = ReadBytes(path);
    const long long callsAtStop = calls.load();
    // The gate is lifted so the library thread keeps calling AddCommand after the stop.
    allowed = 1LL << 62;
    const DWORD waitBegin = GetTickCount();
    // The loop waits for 200 calls past the stop or 10 seconds. The unsigned subtraction stays
    // correct across a wrap of the tick count.
    while (calls.load() < callsAtStop + 200 && GetTickCount() - waitBegin < 10000) {
        std::this_thread::yield();
    }
    done = true;
    library.join();

    EXPECT_EQ(ReadBytes(path), atStop) << "written after the stop";
    const FileShape shape = ParseRecording(atStop);
    ASSERT_TRUE(shape.wellFormed) << shape.problem;
    EXPECT_TRUE(shape.endsWithSleep);
    // The test expects one sleep line before each recorded command, one per pause and one at the
    // stop. For example, 10 commands give 10 + 1500 + 1 = 1511.
    EXPECT_EQ(shape.sleepLines, shape.commands + kPauses + 1);
    // A count above zero shows that commands really interleaved with the pauses.
    EXPECT_GT(shape.commands, 0);
    RecordProperty("commands", shape.commands);
    std::printf("%d commands interleaved with %d pauses\n", shape.commands, kPauses);
}

// The window thread reads state and elapsed time while the other thread keeps advancing the clock
// by 7 and adding commands.
TEST_F(ThreadsTest, StateAndElapsedAreReadableWhileCommandsArrive) {
    auto store = MakeStore();
    CManualClock* clock = clock_;
    store->Start();
    std::atomic<bool> done{false};
    std::thread library([&] {
        while (!done.load()) {
            clock->Advance(7);
            store->AddCommand("C1;\n");
        }
    });
    int64_t previous = 0;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(store->GetState(), RecodeState::Recording);
        const int64_t elapsed = store->GetElapsed();
        // The clock only moves forward, so elapsed time must never fall between two reads.
        EXPECT_GE(elapsed, previous);
        previous = elapsed;
    }
    done = true;
    library.join();
    // The library thread is joined before Stop, so no command races the stop here.
    store->Stop();
    // Finishing with an empty name and true is expected to discard the recording.
    EXPECT_EQ(store->Finish("", true), RecodeFinishResult::Discarded);
}

}  // namespace
