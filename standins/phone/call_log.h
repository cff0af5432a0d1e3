// Every call that reached the phone over its control channel, numbered from 1, so that tests
// can ask what arrived and wait for a call. Optionally mirrored into a log file (UTF-8 lines).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace phone {

struct CallRecord {
    uint64_t seq = 0;
    std::string fn;
    std::string text;  // UTF-8 (SetMicInput: the hexadecimal form of its bytes)
};

class CallLog {
public:
    explicit CallLog(const std::wstring& logFile = std::wstring());
    uint64_t Append(const std::string& fn, const std::string& text);
    std::vector<CallRecord> Since(uint64_t seq) const;
    uint64_t last() const;
    // The first call named fn (any name when fn is empty) with a number above `since`.
    bool WaitFor(const std::string& fn, uint64_t since, uint32_t timeoutMs, CallRecord* found) const;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable added_;
    std::deque<CallRecord> records_;
    uint64_t next_ = 1;
    std::wstring logFile_;
};

}  // namespace phone
