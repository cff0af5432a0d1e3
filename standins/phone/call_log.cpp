/*
 * Keeps a bounded, numbered in-memory record of control calls that other threads can query or wait
 * on, optionally appending timestamped lines to a file. Append stores and writes each call under
 * one lock, then wakes the waiters.
 */
#include "call_log.h"

#include <windows.h>

#include <chrono>
#include <cstdio>

namespace phone {

namespace {
constexpr size_t kKeptRecords = 5000;
}

CallLog::CallLog(const std::wstring& logFile) : logFile_(logFile) {}

uint64_t CallLog::Append(const std::string& fn, const std::string& text) {
    uint64_t seq;
    {
        std::lock_guard<std::mutex> hold(lock_);
        seq = next_++;
        records_.push_back(CallRecord{seq, fn, text});
        while (records_.size() > kKeptRecords) records_.pop_front();
        if (!logFile_.empty()) {
            // The file is opened and closed for each call inside the lock, so its lines stay in
            // number order.
            FILE* f = _wfopen(logFile_.c_str(), L"ab");
            if (f) {
                SYSTEMTIME t;
                GetLocalTime(&t);
                fprintf(f, "%02d:%02d:%02d.%03d #%llu %s %s\n", t.wHour, t.wMinute, t.wSecond,
                        t.wMilliseconds, static_cast<unsigned long long>(seq), fn.c_str(), text.c_str());
                fclose(f);
            }
        }
    }
    added_.notify_all();
    return seq;
}

std::vector<CallRecord> CallLog::Since(uint64_t seq) const {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<CallRecord> out;
    for (const CallRecord& r : records_)
        if (r.seq > seq) out.push_back(r);
    return out;
}

uint64_t CallLog::last() const {
    std::lock_guard<std::mutex> hold(lock_);
    // Zero until the first Append.
    return next_ - 1;
}

bool CallLog::WaitFor(const std::string& fn, uint64_t since, uint32_t timeoutMs, CallRecord* found) const {
    std::unique_lock<std::mutex> hold(lock_);
    auto match = [&] {
        for (const CallRecord& r : records_) {
            if (r.seq > since && (fn.empty() || r.fn == fn)) {
                *found = r;
                return true;
            }
        }
        return false;
    };
    // The predicate is checked before waiting, so a stored match returns at once. The match found
    // is the oldest retained one.
    return added_.wait_for(hold, std::chrono::milliseconds(timeoutMs), match);
}

}  // namespace phone
