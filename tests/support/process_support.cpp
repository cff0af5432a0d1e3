#include "process_support.h"

#include <cjson/cJSON.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace spine_test {

namespace {

// Deletes depth first: files are made writable and deleted, and subfolders are emptied
// recursively. The folder itself goes last, because RemoveDirectoryA removes only empty folders.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            // Without skipping these entries the recursion would walk into the folder itself or
            // its parent.
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                // Clearing the attributes lets read-only files be deleted.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

struct WindowList {
    DWORD pid;
    std::vector<std::pair<HWND, std::string>> windows;
};

// EnumWindows callback: records the class name of each top-level window owned by the wanted
// process, and returns TRUE to keep enumerating.
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
    WindowList* list = reinterpret_cast<WindowList*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == list->pid) {
        char name[128] = {};
        GetClassNameA(hwnd, name, sizeof(name));
        list->windows.emplace_back(hwnd, name);
    }
    return TRUE;
}

// Only digits and upper-case hex letters are understood; anything else, lower case included,
// counts as 0.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

std::string Field(const std::string& line, const std::string& key) {
    // "data=" must not match inside "dwdata=": keys start the line or follow a blank
    size_t start = line.compare(0, key.size() + 1, key + "=") == 0 ? 0 : line.find(" " + key + "=");
    // E.g. for key "data" in "msg=5 dwdata=3 data=4142", the start test fails and find lands on
    // the blank before "data=". The increment below steps past that blank.
    if (start == std::string::npos) return std::string();
    if (start != 0) ++start;
    const size_t value = start + key.size() + 1;
    const size_t end = line.find(' ', value);
    // The value runs to the next blank or to the end of the line; a missing key gives empty text.
    return line.substr(value, end == std::string::npos ? std::string::npos : end - value);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Strips the carriage return of CRLF line ends so comparisons see the bare text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

uint64_t NowMs() {
    return GetTickCount64();
}

std::string BinDir() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string full(path);
    // The trailing backslash is kept so file names can be appended directly.
    return full.substr(0, full.find_last_of('\\') + 1);
}

std::string FreshFolder(const std::string& name) {
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    const std::string folder = std::string(cwd) + "\\" + name;
    // Earlier contents are removed so each caller starts with an empty folder.
    RemoveTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\";
}

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> FilesIn(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    // `folder` must end with a backslash, as FreshFolder's result does, and `pattern` is a
    // wildcard such as "*.log".
    HANDLE find = FindFirstFileA((folder + pattern).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

std::string InstallProgram(const std::string& folder, bool withCrashReport) {
    const std::string bin = BinDir();
    // FALSE lets each copy overwrite a file already in the folder.
    CopyFileA((bin + "vidlomo.exe").c_str(), (folder + "vidlomo.exe").c_str(), FALSE);
    // The program imports the stream player and the QR decoder: it does not start without them.
    for (const char* library : {"player.dll", "decodeqr.dll"}) {
        CopyFileA((bin + library).c_str(), (folder + library).c_str(), FALSE);
    }
    CopyFileA((bin + "QXWebStatistics.exe").c_str(), (folder + "QXWebStatistics.exe").c_str(), FALSE);
    if (withCrashReport)
        CopyFileA((bin + "crashreport.dll").c_str(), (folder + "crashreport.dll").c_str(), FALSE);
    return folder + "vidlomo.exe";
}

Process::~Process() {
    if (process_ != nullptr) {
        // A process still running when the object goes is killed, so it does not outlive its
        // owner.
        if (Running()) Kill();
        CloseHandle(process_);
    }
}

bool Process::Start(const std::string& exe, const std::string& arguments) {
    std::string commandLine = "\"" + exe + "\"";
    if (!arguments.empty()) commandLine += " " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // The exe is passed both as the application name and as the quoted first word of the command
    // line, so paths with spaces work.
    if (!CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        return false;
    }
    // Only the process handle is kept; the thread handle is closed at once.
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
    return true;
}

DWORD Process::WaitExit(DWORD timeoutMs) {
    // STILL_ACTIVE is the answer both for no process and for a timeout, so callers compare the
    // result against it.
    if (process_ == nullptr) return STILL_ACTIVE;
    if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_, &code);
    return code;
}

bool Process::Running() {
    return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

void Process::Kill() {
    if (process_ == nullptr) return;
    // Exit code 99 marks a forced end; the wait gives the process up to 5 seconds to go.
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 5000);
}

std::vector<std::pair<HWND, std::string>> WindowsOf(DWORD pid) {
    WindowList list{pid, {}};
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&list));
    return list.windows;
}

HWND WaitForWindow(DWORD pid, const std::string& className, DWORD timeoutMs) {
    const uint64_t deadline = NowMs() + timeoutMs;
    // Checks at least once even with a zero timeout, then every 10 ms until the deadline.
    do {
        for (const auto& window : WindowsOf(pid)) {
            if (window.second == className) return window.first;
        }
        Sleep(10);
    } while (NowMs() < deadline);
    return nullptr;
}

std::string LaunchJson(const std::map<std::string, std::string>& overrides) {
    // Insertion order of the launch object as the parent client writes it.
    std::vector<std::pair<std::string, std::string>> members = {
        {"nWinID", "7"},
        {"nOrderID", "123456"},
        {"szDeviceTcpHost", "\"127.0.0.1:9\""},
        {"szDeviceVideoHost", "\"127.0.0.1:7\""},
        {"szDevName", "\"phone7\""},
        {"szUCID", "\"u-42\""},
        {"nShowMult", "0"},
        {"nBroadHW", "0"},
        {"szPhoneName", "\"P7\""},
        {"szDeviceSigner", "\"\""},
        {"nShowADB", "0"},
        {"PostFolderName", "\"up\""},
        {"HDIPArg", "\"hd\""},
        {"SDIPArg", "\"sd\""},
        {"nPngMode", "0"},
        {"nIsRoot", "0"},
        {"nRootUser", "1"},
        {"nShakeUser", "1"},
        {"nScanQRUser", "1"},
        {"nOcrUser", "0"},
        {"nVideoMode", "0"},
        {"nRecodeTime", "0"},
    };
    // An override replaces a member's value in place, keeping its position. An empty value removes
    // the member, and an unknown key with a value is appended at the end. E.g.
    // {"extra":"1","nWinID":"9"} gives {"nWinID":9,...,"nRecodeTime":0,"extra":1}.
    for (const auto& change : overrides) {
        bool found = false;
        for (auto it = members.begin(); it != members.end(); ++it) {
            if (it->first == change.first) {
                found = true;
                if (change.second.empty()) {
                    // Erasing invalidates the iterator, which is why the loop breaks right after.
                    members.erase(it);
                } else {
                    it->second = change.second;
                }
                break;
            }
        }
        if (!found && !change.second.empty()) members.emplace_back(change.first, change.second);
    }
    std::string json = "{";
    for (size_t i = 0; i < members.size(); ++i) {
        if (i > 0) json += ",";
        // Values go in verbatim as JSON text, so string values must already carry their quotes.
        json += "\"" + members[i].first + "\":" + members[i].second;
    }
    return json + "}";
}

bool ParentStandin::Start(const std::string& extraOptions) {
    // Removing the old log keeps lines from earlier runs out of Messages and Notes.
    DeleteFileA(logPath_.c_str());
    if (!process_.Start(BinDir() + "parent_standin.exe", "--log \"" + logPath_ + "\" " + extraOptions))
        return false;
    const uint64_t deadline = NowMs() + 10000;
    while (NowMs() < deadline) {
        window_ = FindWindowA("WebViewWindowClass", "塔沃云手机");
        if (window_ != nullptr) return true;
        Sleep(10);
    }
    return false;
}

void ParentStandin::Stop() {
    if (!process_.Running()) return;
    // Asks the window to close; a process still running after 5 seconds is killed.
    PostMessageA(window_, WM_CLOSE, 0, 0);
    if (process_.WaitExit(5000) == STILL_ACTIVE) process_.Kill();
    window_ = nullptr;
}

bool ParentStandin::Hang(DWORD ms) {
    auto hangNotes = [this] {
        size_t count = 0;
        // Counts notes beginning "hang ". The count is taken once before the request, so only a
        // newly written note ends the wait.
        for (const std::string& note : Notes()) count += note.compare(0, 5, "hang ") == 0;
        return count;
    };
    const size_t before = hangNotes();
    // The requested duration travels in wParam.
    PostMessageA(window_, WM_APP + 1, ms, 0);
    const uint64_t deadline = NowMs() + 5000;
    while (NowMs() < deadline) {
        if (hangNotes() > before) return true;  // written right before it went to sleep
        Sleep(5);
    }
    return false;
}

std::vector<ParentMessage> ParentStandin::Messages() const {
    std::vector<ParentMessage> messages;
    for (const std::string& line : Lines(ReadWholeFile(logPath_))) {
        if (line.compare(0, 4, "msg=") != 0) continue;
        ParentMessage message;
        // Numbers are decimal text; a missing field reads as 0.
        message.message = static_cast<unsigned>(strtoul(Field(line, "msg").c_str(), nullptr, 10));
        message.wParam = strtoull(Field(line, "wparam").c_str(), nullptr, 10);
        message.lParam = strtoll(Field(line, "lparam").c_str(), nullptr, 10);
        const std::string dwData = Field(line, "dwdata");
        // A dwdata of "-" marks a message without a data block, whose bytes stay empty.
        message.hasData = dwData != "-";
        if (message.hasData) {
            message.dwData = strtoull(dwData.c_str(), nullptr, 10);
            const std::string hex = Field(line, "data");
            // Each pair of hex digits becomes one byte, e.g. "4142" gives "AB"; an odd last digit
            // is ignored.
            for (size_t i = 0; i + 1 < hex.size(); i += 2) {
                message.bytes += static_cast<char>(HexValue(hex[i]) * 16 + HexValue(hex[i + 1]));
            }
        }
        messages.push_back(message);
    }
    return messages;
}

std::vector<std::string> ParentStandin::Notes() const {
    std::vector<std::string> notes;
    for (const std::string& line : Lines(ReadWholeFile(logPath_))) {
        // Notes are returned without their "# " prefix.
        if (line.compare(0, 2, "# ") == 0) notes.push_back(line.substr(2));
    }
    return notes;
}

bool ParentStandin::WaitForMessages(size_t count, DWORD timeoutMs) const {
    const uint64_t deadline = NowMs() + timeoutMs;
    do {
        if (Messages().size() >= count) return true;
        Sleep(20);
    } while (NowMs() < deadline);
    // One more check after the deadline lets a message that arrived during the last sleep still
    // count.
    return Messages().size() >= count;
}

}  // namespace spine_test
