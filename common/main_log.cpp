/*
 * Implements the program log on top of CLogThread. CDefaultLogger decides once, at construction,
 * whether logging is on by checking the marker file. It builds a file-name-safe log name from the
 * device name and the local time, and posts every line with a time prefix to its writer. CMainLog
 * binds that logger to the program folder and the process writer. It keeps a single instance in an
 * atomic pointer, created on demand and deleted at shutdown.
 */
#include "common/main_log.h"

#include <atomic>
#include <cstdio>

#include "common/folder_tree.h"
#include "common/program_dir.h"
#include "common/quit_signal.h"

namespace {

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsForbiddenInFileName(unsigned char c) {
    return c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
           c == '>' || c == '|';
}

std::atomic<CMainLog*> g_mainLog{nullptr};

}  // namespace

CDefaultLogger::CDefaultLogger(const std::string& deviceName, const std::string& programDir,
                               CLogThread& writer)
    : writer_(writer) {
    // enabled_ is set only here, so creating or removing the marker file later does not change a
    // running logger.
    enabled_ = IsFile(programDir + "Log\\config.txt");
    folder_ = programDir + "Log";
    SYSTEMTIME now;
    GetLocalTime(&now);
    Open(ComposeName(deviceName, now));
}

std::string CDefaultLogger::ComposeName(const std::string& deviceName, const SYSTEMTIME& time) {
    std::string safe;
    safe.reserve(deviceName.size());
    for (size_t i = 0; i < deviceName.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(deviceName[i]);
        // In a double-byte code page a lead byte and its trail byte are copied as a pair; a lead
        // byte in the last position falls through and is checked alone.
        if (IsDBCSLeadByte(c) && i + 1 < deviceName.size()) {
            safe += deviceName[i];
            safe += deviceName[++i];  // a trail byte may equal '\\' or '|' and is part of the character
            continue;
        }
        safe += IsForbiddenInFileName(c) ? '_' : static_cast<char>(c);
    }
    char stamp[32];
    snprintf(stamp, sizeof(stamp), "_%02d%02d%02d%02d%02d", time.wMonth, time.wDay, time.wHour, time.wMinute,
             time.wSecond);
    std::string name = "V_" + safe + stamp;
    // For a 261-byte name whose last two-byte character starts at offset 258, the loop stops
    // before that character and cuts to 258 bytes rather than 259, so no half character remains.
    if (name.size() > kMaxNameLength) {
        // Keep whole characters: find the last character start at or before the limit.
        size_t cut = 0;
        for (size_t i = 0; i < name.size();) {
            const size_t step =
                (IsDBCSLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size()) ? 2 : 1;
            if (i + step > kMaxNameLength) break;
            i += step;
            cut = i;
        }
        name.resize(cut);
    }
    return name;
}

void CDefaultLogger::Open(const std::string& name) {
    if (!enabled_) return;
    name_ = name;
    if (!IsFolder(folder_)) MakeFolderTree(folder_);
}

bool CDefaultLogger::Accepting() const {
    // Once QuitSignal::IsRaised reports true, lines are refused, so nothing new is queued during
    // shutdown.
    return enabled_ && !QuitSignal::IsRaised();
}

void CDefaultLogger::Write(const char* format, ...) {
    if (!Accepting()) return;
    va_list args;
    va_start(args, format);
    writer_.PostRecordV(folder_.c_str(), name_.c_str(), true, nullptr, 0, format, args);
    va_end(args);
}

void CDefaultLogger::WriteText(const std::string& text) {
    if (!Accepting()) return;
    // The text goes through "%s", so percent signs in outside text are written as they stand.
    writer_.PostRecord(folder_.c_str(), name_.c_str(), true, nullptr, 0, "%s", text.c_str());
}

CMainLog::CMainLog(const std::string& deviceName)
    : CDefaultLogger(deviceName, ProgramDir(), CLogThread::Instance()) {}

CMainLog* CMainLog::Create(const std::string& deviceName) {
    // The fast path skips construction when an instance exists. If two threads construct at once,
    // compare_exchange_strong keeps the first one stored; the other deletes its own object and
    // returns the stored one.
    CMainLog* existing = g_mainLog.load();
    if (existing != nullptr) return existing;
    CMainLog* created = new CMainLog(deviceName);
    CMainLog* expected = nullptr;
    if (!g_mainLog.compare_exchange_strong(expected, created)) {
        delete created;
        return expected;
    }
    return created;
}

CMainLog* CMainLog::Get() {
    return g_mainLog.load();
}

void CMainLog::Delete() {
    // exchange clears the pointer before the delete, so Get returns nullptr from then on and a
    // second Delete deletes nothing.
    delete g_mainLog.exchange(nullptr);
}
