// Shared pieces of the recording tests: a clock the test moves by hand, a scratch Documents
// folder per test and byte-level file helpers.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "recording/recode_clock.h"
#include "recording/recode_paths.h"
#include "recording/recode_store.h"

// The three clocks move together: Advance(1500) adds 1500 ms to the tick count and moves the
// wall clock and the local time to the whole second that follows from the total.
class CManualClock final : public IRecodeClock {
public:
    CManualClock(uint32_t tickBase, const SYSTEMTIME& localBase, int64_t wallBase)
        : tickBase_(tickBase), localBase_(localBase), wallBase_(wallBase) {}

    void Advance(uint64_t ms) { elapsedMs_ += ms; }
    // Sets the wall clock back or forth without moving the tick count (a clock adjustment).
    void ShiftWall(int64_t seconds) { wallShift_ += seconds; }

    uint32_t TickCount() override { return static_cast<uint32_t>(tickBase_ + elapsedMs_.load()); }
    int64_t WallSeconds() override {
        return wallBase_ + wallShift_.load() + static_cast<int64_t>(elapsedMs_.load() / 1000);
    }
    SYSTEMTIME LocalTime() override {
        SYSTEMTIME t = localBase_;
        for (uint64_t s = elapsedMs_.load() / 1000; s > 0; --s) t = AddOneSecond(t);
        return t;
    }

private:
    const uint32_t tickBase_;
    const SYSTEMTIME localBase_;
    const int64_t wallBase_;
    std::atomic<uint64_t> elapsedMs_{0};
    std::atomic<int64_t> wallShift_{0};
};

// 2024-03-05 08:15:02 local (a Tuesday); the wall clock is an arbitrary but fixed count.
inline SYSTEMTIME MarchFifth() {
    return SYSTEMTIME{2024, 3, 2, 5, 8, 15, 2, 0};
}
constexpr int64_t kWallBase = 1709597702;

std::string ReadBytes(const std::string& path);  // "<missing>" when the file does not exist
void WriteBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
void DeleteTree(const std::string& path);
std::string CurrentDir();

// A fresh Documents folder under the test's working folder (not created: the store must create
// what it needs), removed again at the end.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A store over the scratch Documents folder and a manual clock that starts at 2024-03-05
    // 08:15:02 with the tick count at `tickBase`. The clock stays owned by the store.
    std::unique_ptr<CRecodeStore> MakeStore(unsigned busyWaitMs = 200, uint32_t tickBase = 5000,
                                            SYSTEMTIME localBase = MarchFifth());

    std::string RecodeDir() const { return docs_ + "\\tavlo\\recode\\"; }
    std::string ListPath() const { return docs_ + "\\tavlo\\recode\\list"; }
    std::string ListText() const { return ReadBytes(ListPath()); }

    std::string docs_;
    CManualClock* clock_ = nullptr;  // borrowed from the last store made
};

// The plan list entry as the list file spells it.
std::string Entry(const std::string& file, const std::string& name, const std::string& seconds);
