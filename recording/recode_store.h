// CRecodeStore: writes what the user does on the phone, with its timing, into one recording file
// per plan under Documents\tavlo\recode, and enters saved plans in the plan list there.
//
// Threads: the window thread starts, pauses, stops and finishes; the media library's recording
// callback calls AddCommand from a thread of its own. Every operation holds the store's lock
// while it changes fields or appends to the recording file, so a line is never torn and the
// order of lines is the order in which the operations ran.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "recording/recode_clock.h"

enum class RecodeState : int { Idle = 0, Recording = 1, Paused = 2, Stopped = 3 };

// What Finish did. Whatever the result, the store is Idle afterwards and the recording file
// stays on disk; the non-Saved results of a save tell the caller that the plan is NOT listed.
enum class RecodeFinishResult : int {
    NothingToFinish = 0,   // the store was Idle
    Saved = 1,             // entered in the plan list
    Discarded = 2,         // ended without a list entry, as asked
    ListNotAPlanList = 3,  // the list file holds something else; it was left untouched
    ListUnwritable = 4,    // the list file could not be opened, read or written
};

class CRecodeStore {
public:
    // How long file opens wait for another program that holds the file before giving up.
    static constexpr unsigned kDefaultFileBusyWaitMs = 1000;

    // The process's store: the user's Documents folder and the system clocks. Created on the
    // first call and never destroyed: library threads may still call it while the process ends.
    static CRecodeStore& GetInstance();

    // A store over `documentsDir` (without trailing backslash; empty when unknown) reading time
    // from `clock`.
    CRecodeStore(std::string documentsDir, std::unique_ptr<IRecodeClock> clock,
                 unsigned fileBusyWaitMs = kDefaultFileBusyWaitMs);
    CRecodeStore(const CRecodeStore&) = delete;
    CRecodeStore& operator=(const CRecodeStore&) = delete;

    // Idle: begins a new recording (new file, named after the local time); Paused: resumes.
    void Start();
    // Recording: appends the sleep up to now and freezes the clock.
    void Pause();
    // Recording: appends the sleep up to now; Paused: appends nothing. Either way Stopped.
    void Stop();
    // Recording: appends a sleep line, then the text byte for byte. Ignored in other states.
    void AddCommand(std::string_view text);
    // The media library's zero-terminated text; a null pointer carries no operation and is ignored.
    void AddCommand(const char* text);
    // Seconds recorded so far (finished segments plus the running one).
    int64_t GetElapsed();
    // True when the plan list already holds a plan of exactly this name; "" is never used.
    bool IsNameUsed(const std::string& name);
    // Ends the recording; unless `discard`, enters it in the plan list under `name`.
    RecodeFinishResult Finish(const std::string& name, bool discard);

    // Operations (non-empty commands) written into the current recording so far; 0 when Idle.
    // A recording of sleep lines only holds no operation.
    uint64_t GetCommandCount() const;

    RecodeState GetState() const { return state_.load(); }
    // Full path of the current recording file; empty when Idle.
    std::string GetFilePath() const;
    const std::string& GetListPath() const { return listPath_; }

private:
    // Picks the recording file of a new recording and creates it empty, so that no other
    // recording (of this or another running program) can append to it.
    void ReserveRecordingFile(const std::string& recodeDir);
    // Appends "sleep<ms>\n" and then `command` in a single write; both need the lock held.
    // True when the bytes were written.
    bool WriteSleepLine(std::string_view command);
    int64_t RunningSegmentSeconds(int64_t until) const;

    const std::string documentsDir_;
    const std::unique_ptr<IRecodeClock> clock_;  // owned
    const unsigned fileBusyWaitMs_;
    const std::string listPath_;  // computed once, at creation

    mutable std::mutex lock_;    // guards every field below and the appends to the recording file
    std::string fileName_;       // current recording file's name; empty when Idle
    std::string filePath_;       // recodeDir + fileName_
    uint32_t lastTick_ = 0;      // tick count at the last line written, or at start/resume
    int64_t segmentStart_ = 0;   // wall-clock seconds at which the running segment began; 0 when paused
    int64_t lastWrite_ = 0;      // wall-clock seconds of the last line (or of start/resume); 0 when paused
    int64_t accumulated_ = 0;    // seconds of the finished segments
    uint64_t unwrittenMs_ = 0;   // sleep time of lines that could not be written, carried forward
    uint64_t commandCount_ = 0;  // non-empty commands written into the current recording
    std::atomic<RecodeState> state_{RecodeState::Idle};  // written under lock_, read anywhere
};
