/*
 * Helpers for tests that drive the shell console program from outside: file and folder access with
 * ANSI paths, a child-process wrapper, and a view of the console's dialog. Process owns the
 * handles CreateProcessA fills in and releases them in Kill, which the destructor calls.
 * ConsoleWindow works only through window messages. It sets the input control's text and sends an
 * OK click, then reads the output control back, polling until an expected line appears.
 */
#include "shell_test_support.h"

#include <cstdio>

namespace shell_test {

namespace {
// The control ids GetDlgItem looks up on the console dialog for its input and its output.
constexpr int kInputId = 1001;
constexpr int kOutputId = 1002;
}

// Cuts the module path after its last backslash. If GetModuleFileNameA fails and n is 0, rfind
// gives npos, and npos + 1 wraps to 0, so the result is empty.
std::string BinDir() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text(path, n);
    return text.substr(0, text.rfind('\\') + 1);
}

std::string FreshFolder(const std::string& name) {
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    // The working folder outlives a run and process ids repeat: a tick count keeps names apart.
    const std::string folder = std::string(current) + "\\" + name + "_" + std::to_string(GetCurrentProcessId()) + "_" +
                               std::to_string(GetTickCount64()) + "\\";
    // CreateDirectoryA makes only the last level, so the working directory must already exist;
    // because the name is new, the folder starts empty.
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// Directories count as absent here and FolderExists is the reverse, so an existing path satisfies
// exactly one of the two.
bool FileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Reads 64 KiB chunks until fread returns 0. A file that cannot be opened and an empty file both
// give an empty string.
std::string ReadWholeFile(const std::string& path) {
    std::string bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.append(chunk, n);
    fclose(f);
    return bytes;
}

// A file that cannot be opened is skipped without a report; an existing file is truncated.
void WriteWholeFile(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Only quotation marks and backslashes are escaped; control characters and GBK bytes pass through
// unchanged, so C:\x becomes "C:\\x".
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

uint64_t NowMs() { return GetTickCount64(); }

Process::~Process() { Kill(); }

// The executable is quoted as the first token of the command line, and the line is passed through
// a writable buffer as CreateProcessA requires. Handles are not inherited, and info_ receives the
// process and thread handles.
bool Process::Start(const std::string& exe, const std::string& arguments) {
    std::string commandLine = "\"" + exe + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    return CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_) !=
           FALSE;
}

// Returns 0 when no process was started, STILL_ACTIVE when it has not ended within timeoutMs, and
// otherwise its exit code.
DWORD Process::WaitExit(DWORD timeoutMs) {
    if (!info_.hProcess) return 0;
    if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

// Terminates the child with exit code 1 only if it is still running, then closes both handles and
// clears info_. A second Kill, or the destructor after one, therefore does nothing.
void Process::Kill() {
    if (!info_.hProcess) return;
    if (WaitForSingleObject(info_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(info_.hProcess, 1);
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
    info_ = PROCESS_INFORMATION();
}

// SendMessageA returns only after the dialog has handled the message, so the simulated OK click
// has been processed by the time Type returns.
void ConsoleWindow::Type(const std::string& line) const {
    SendMessageA(GetDlgItem(dialog_, kInputId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Reads the whole output with one extra byte for the terminating zero, then trims to the count
// WM_GETTEXT reports. Lines are split at CR LF and a final line without one is kept, so "a\r\nb"
// gives {"a", "b"} and "a\r\n" gives {"a"}.
std::vector<std::string> ConsoleWindow::Lines() const {
    HWND output = GetDlgItem(dialog_, kOutputId);
    const LRESULT length = SendMessageA(output, WM_GETTEXTLENGTH, 0, 0);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const LRESULT got = SendMessageA(output, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(got));
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Polls every 30 ms, and the do loop checks at least once even with a zero timeout. Passing a
// found index + 1 as from waits for the next occurrence.
int ConsoleWindow::WaitForLine(const std::string& line, size_t from, DWORD timeoutMs) const {
    const uint64_t end = NowMs() + timeoutMs;
    do {
        const std::vector<std::string> lines = Lines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i] == line) return static_cast<int>(i);
        Sleep(30);
    } while (NowMs() < end);
    return -1;
}

// Same polling as WaitForLine. Comparing only prefix.size() bytes matches lines that start with
// prefix, so an empty prefix matches the first line at or after from.
int ConsoleWindow::WaitForPrefix(const std::string& prefix, size_t from, DWORD timeoutMs) const {
    const uint64_t end = NowMs() + timeoutMs;
    do {
        const std::vector<std::string> lines = Lines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
        Sleep(30);
    } while (NowMs() < end);
    return -1;
}

}  // namespace shell_test
