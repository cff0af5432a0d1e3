// Files, folders and processes for the shell console tests. Paths are ANSI.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "process_support.h"

namespace shell_test {

// The helpers shared with the other tests that run programs.
using spine_test::BinDir;
using spine_test::FileExists;
using spine_test::FilesIn;
using spine_test::FolderExists;
using spine_test::FreshFolder;
using spine_test::NowMs;
using spine_test::Process;
using spine_test::ReadWholeFile;
using spine_test::WriteWholeFile;

// A JSON string literal of ANSI bytes (quotes and backslashes escaped).
std::string JsonString(const std::string& text);

// The console program's window seen from outside: types lines and reads its output.
class ConsoleWindow {
public:
    explicit ConsoleWindow(HWND dialog = nullptr) : dialog_(dialog) {}
    HWND handle() const { return dialog_; }
    void Type(const std::string& line) const;
    // The output's lines (CR LF split).
    std::vector<std::string> Lines() const;
    // Waits until a line equal to `line` appears at index `from` or later; its index, or -1.
    int WaitForLine(const std::string& line, size_t from, DWORD timeoutMs = 10000) const;
    // Same, for the first line starting with `prefix`.
    int WaitForPrefix(const std::string& prefix, size_t from, DWORD timeoutMs = 10000) const;

private:
    HWND dialog_;
};

}  // namespace shell_test
