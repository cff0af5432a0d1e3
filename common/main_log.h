// The program log: one file per process under programDir + "Log", written only while the marker
// file programDir + "Log\config.txt" exists. Lines go through the process's CLogThread.
#pragma once

#include <windows.h>

#include <string>

#include "common/log_thread.h"

#if defined(__MINGW32__)
#define VIDLOMO_PRINTF_FORMAT(fmt, first) __attribute__((format(__MINGW_PRINTF_FORMAT, fmt, first)))
#elif defined(__GNUC__)
#define VIDLOMO_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define VIDLOMO_PRINTF_FORMAT(fmt, first)
#endif

class CDefaultLogger {
public:
    // Longest log name kept (file name without folder and extension).
    static constexpr size_t kMaxNameLength = 259;

    // enabled ← programDir + "Log\config.txt" exists and is a file; composes the log name from
    // `deviceName` and the local time and opens it. `programDir` ends in a backslash; `writer` is
    // borrowed and must outlive the logger.
    CDefaultLogger(const std::string& deviceName, const std::string& programDir, CLogThread& writer);
    virtual ~CDefaultLogger() = default;

    CDefaultLogger(const CDefaultLogger&) = delete;
    CDefaultLogger& operator=(const CDefaultLogger&) = delete;

    // When enabled: keeps the name and creates the log folder with its parents if needed.
    virtual void Open(const std::string& name);
    // One line from a format of the program and its arguments. Never pass outside text as format.
    virtual void Write(const char* format, ...) VIDLOMO_PRINTF_FORMAT(2, 3);
    // One line, the text as it stands (outside text: launch text, payloads, library messages).
    virtual void WriteText(const std::string& text);

    bool Enabled() const { return enabled_; }
    const std::string& Name() const { return name_; }
    const std::string& Folder() const { return folder_; }
    // folder + "/" + name + ".log", the file the lines go to.
    std::string FilePath() const { return folder_ + "/" + name_ + ".log"; }

    // "V_%s_%02d%02d%02d%02d%02d" of the device name and month, day, hour, minute, second.
    // Characters that cannot stand in a file name (\ / : * ? " < > | and control characters) become
    // '_' so that a device name cannot place the log elsewhere; the result is cut to 259 bytes.
    static std::string ComposeName(const std::string& deviceName, const SYSTEMTIME& time);

private:
    bool Accepting() const;

    bool enabled_ = false;
    std::string name_;
    std::string folder_;  // programDir + "Log", no trailing separator
    CLogThread& writer_;  // borrowed
};

// The process's single log, created by the controller after the launch parameters were parsed
// and deleted at shutdown.
class CMainLog : public CDefaultLogger {
public:
    // Creates the log unless one exists; returns the instance (owned by this class).
    static CMainLog* Create(const std::string& deviceName);
    // The instance, or nullptr before Create and after Delete.
    static CMainLog* Get();
    static void Delete();

private:
    explicit CMainLog(const std::string& deviceName);
};
