// The stand-in's log of received messages: one line per message, appended and closed at once so
// that a test can read it while the stand-in runs.
#pragma once

#include <windows.h>

#include <string>

class CMessageLog {
public:
    explicit CMessageLog(std::string path) : path_(std::move(path)) {}

    // A window message with its parameters; for WM_COPYDATA also dwData and the exact bytes.
    void LogMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // A note line starting with "# ".
    void LogNote(const std::string& note);

private:
    void Append(const std::string& line);

    std::string path_;
};
