#include "recording/recode_store.h"

#include <utility>

#include "recording/recode_file_io.h"
#include "recording/recode_list.h"
#include "recording/recode_paths.h"

namespace {

// How many following seconds a new recording may move its file name on to when the names of
// earlier ones are taken (several windows started by one hotkey start in the same second).
constexpr int kMaxNameProbes = 600;

// A segment runs from its start to its last line; a wall clock set back meanwhile must not make
// a recording's length negative.
int64_t NonNegative(int64_t seconds) {
    return seconds > 0 ? seconds : 0;
}

}  // namespace

CRecodeStore& CRecodeStore::GetInstance() {
    // Deliberately never deleted (see the header): a static object would be destroyed at exit
    // while the media library's callback thread may still be recording into it.
    static CRecodeStore* const store = new CRecodeStore(GetDocumentsDir(), MakeSystemRecodeClock());
    return *store;
}

CRecodeStore::CRecodeStore(std::string documentsDir, std::unique_ptr<IRecodeClock> clock,
                           unsigned fileBusyWaitMs)
    : documentsDir_(std::move(documentsDir)),
      clock_(std::move(clock)),
      fileBusyWaitMs_(fileBusyWaitMs),
      listPath_(RecodeListPath(documentsDir_)) {}

void CRecodeStore::Start() {
    std::lock_guard<std::mutex> hold(lock_);
    const RecodeState state = state_.load();
    if (state != RecodeState::Idle && state != RecodeState::Paused) return;
    if (state == RecodeState::Idle) {
        const std::string recodeDir = RecodeDirPath(documentsDir_);
        CreateFolderTree(recodeDir.substr(0, recodeDir.size() - 1));
        ReserveRecordingFile(recodeDir);
        accumulated_ = 0;
        unwrittenMs_ = 0;
        commandCount_ = 0;
    }
    lastTick_ = clock_->TickCount();
    segmentStart_ = lastWrite_ = clock_->WallSeconds();
    state_ = RecodeState::Recording;
}

void CRecodeStore::ReserveRecordingFile(const std::string& recodeDir) {
    // The name is the local time of the start. When a file of that name exists already (an earlier
    // recording of the same second, here or in another window's process, or a clock set back),
    // appending to it would mix two recordings: take the next free second instead.
    const SYSTEMTIME startTime = clock_->LocalTime();
    SYSTEMTIME candidate = startTime;
    for (int probe = 0; probe < kMaxNameProbes; ++probe) {
        const std::string name = RecodeFileName(candidate);
        const CreateNewResult created = CreateNewEmptyFile(recodeDir + name);
        if (created == CreateNewResult::Created) {
            fileName_ = name;
            filePath_ = recodeDir + name;
            return;
        }
        if (created == CreateNewResult::Failed) break;  // e.g. no folder: appends fail silently
        candidate = AddOneSecond(candidate);
    }
    fileName_ = RecodeFileName(startTime);
    filePath_ = recodeDir + fileName_;
}

bool CRecodeStore::WriteSleepLine(std::string_view command) {
    const uint32_t now = clock_->TickCount();
    const uint64_t ms = unwrittenMs_ + static_cast<uint32_t>(now - lastTick_);
    lastTick_ = now;
    std::string bytes = "sleep" + std::to_string(ms) + "\n";
    bytes.append(command.data(), command.size());
    // One write for the sleep line and its command: they land together or not at all. The time
    // of a line that could not be written goes into the next one, so the plan keeps its timing.
    const bool written = AppendToFile(filePath_, bytes, fileBusyWaitMs_);
    unwrittenMs_ = written ? 0 : ms;
    lastWrite_ = clock_->WallSeconds();
    return written;
}

void CRecodeStore::AddCommand(std::string_view text) {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_.load() != RecodeState::Recording) return;
    if (WriteSleepLine(text) && !text.empty()) ++commandCount_;
}

void CRecodeStore::AddCommand(const char* text) {
    if (text == nullptr) return;
    AddCommand(std::string_view(text));
}

void CRecodeStore::Pause() {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_.load() != RecodeState::Recording) return;
    WriteSleepLine(std::string_view());
    accumulated_ += NonNegative(lastWrite_ - segmentStart_);
    state_ = RecodeState::Paused;
    segmentStart_ = lastWrite_ = 0;
}

void CRecodeStore::Stop() {
    std::lock_guard<std::mutex> hold(lock_);
    const RecodeState state = state_.load();
    if (state == RecodeState::Recording) {
        WriteSleepLine(std::string_view());
        state_ = RecodeState::Stopped;
    } else if (state == RecodeState::Paused) {
        state_ = RecodeState::Stopped;
    }
}

int64_t CRecodeStore::RunningSegmentSeconds(int64_t until) const {
    return segmentStart_ != 0 ? NonNegative(until - segmentStart_) : 0;
}

int64_t CRecodeStore::GetElapsed() {
    std::lock_guard<std::mutex> hold(lock_);
    // Once stopped, the recording ends at its last line: the total no longer grows while the
    // naming dialog is open.
    const int64_t until = state_.load() == RecodeState::Recording ? clock_->WallSeconds() : lastWrite_;
    return RunningSegmentSeconds(until) + accumulated_;
}

bool CRecodeStore::IsNameUsed(const std::string& name) {
    return IsPlanNameInListFile(listPath_, name, fileBusyWaitMs_);
}

RecodeFinishResult CRecodeStore::Finish(const std::string& name, bool discard) {
    PlanEntry entry;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (state_.load() == RecodeState::Idle) return RecodeFinishResult::NothingToFinish;
        entry.fileName = fileName_;
        entry.objName = name;
        entry.remarks = std::to_string(RunningSegmentSeconds(lastWrite_) + accumulated_);
    }

    // The list is edited without the lock: waiting for another program's hold on the list file
    // must not stall the media library's callback thread, and only this (window) thread moves the
    // store out of its current state.
    RecodeFinishResult result = RecodeFinishResult::Discarded;
    if (!discard) {
        switch (AddPlanToListFile(listPath_, entry, fileBusyWaitMs_)) {
            case ListFileResult::Saved:
                result = RecodeFinishResult::Saved;
                break;
            case ListFileResult::NotAPlanList:
                result = RecodeFinishResult::ListNotAPlanList;
                break;
            case ListFileResult::Unwritable:
                result = RecodeFinishResult::ListUnwritable;
                break;
        }
    }

    std::lock_guard<std::mutex> hold(lock_);
    fileName_.clear();
    filePath_.clear();
    lastTick_ = 0;
    accumulated_ = 0;
    unwrittenMs_ = 0;
    commandCount_ = 0;
    segmentStart_ = lastWrite_ = 0;
    state_ = RecodeState::Idle;
    return result;
}

uint64_t CRecodeStore::GetCommandCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return commandCount_;
}

std::string CRecodeStore::GetFilePath() const {
    std::lock_guard<std::mutex> hold(lock_);
    return filePath_;
}
