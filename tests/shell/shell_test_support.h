// Files, folders and processes for the shell console tests. Paths are ANSI.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace shell_test {

// Folder of the test executable (the stand-ins are built beside it), with '\'.
std::string BinDir();
// A fresh, empty folder under the working directory; absolute, with '\'.
std::string FreshFolder(const std::string& name);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
// A JSON string literal of ANSI bytes (quotes and backslashes escaped).
std::string JsonString(const std::string& text);
uint64_t NowMs();

// A started program; killed when still running at destruction.
class Process {
public:
    ~Process();
    bool Start(const std::string& exe, const std::string& arguments);
    DWORD WaitExit(DWORD timeoutMs);
    void Kill();

private:
    PROCESS_INFORMATION info_ = {};
};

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
