/*
 * Starts the simulated phone as a child process, learns its ports from a JSON file it writes, and
 * keeps a TCP connection to its command port. Each command is one line, and each answer is one
 * newline-terminated line. Answers are read through a buffer that keeps any bytes past the newline
 * for the next call. StateNumber, LastCall and WaitCall build on Command by parsing the answer as
 * JSON. Start must succeed before commands reach the phone. Stop, which the destructor also runs,
 * asks the phone to quit and ends it by force if it lingers.
 */
#include "phone_process.h"

#include <cjson/cJSON.h>

#include <cstdio>

#include "protocol/control_wire.h"

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    std::wstring text(path, n);
    // Keeps everything up to and including the last backslash; with no backslash, rfind gives
    // npos, npos + 1 wraps to 0, and the result is empty.
    return text.substr(0, text.rfind(L'\\') + 1);
}

uint16_t UnusedPort() {
    int error = 0;
    uint16_t port = 0;
    // Listening on port 0 lets the system pick a free port, which is reported through `port`.
    standin::SocketHandle s = standin::ListenLoopback(0, &port, &error);
    return port;  // closed again when s goes
}

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    // The first call only measures the wide length; the second fills a string of exactly that
    // size.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

std::string Narrow(const std::wstring& wide, UINT codePage) {
    if (wide.empty()) return std::string();
    int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr,
                        nullptr);
    return out;
}

PhoneProcess::~PhoneProcess() {
    Stop();
}

bool PhoneProcess::Start(const std::wstring& scratchFolder, const std::wstring& extraArguments) {
    const std::wstring portsFile = scratchFolder + L"phone_ports.json";
    // The old ports file is removed first, so the poll below cannot read ports left by a previous
    // run.
    DeleteFileW(portsFile.c_str());
    std::wstring command = L"\"" + ProgramFolder() + L"phone.exe\" --ports-file \"" + portsFile +
                           L"\" --log \"" + scratchFolder + L"phone_calls.log\"";
    if (!extraArguments.empty()) command += L" " + extraArguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // CreateProcessW may write into the command line, so it gets a pointer into the mutable string
    // rather than a constant one.
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process_))
        return false;
    std::string ports;
    // Polls every 50 ms, at most 200 times (about 10 seconds), until the file yields non-empty
    // text; at most 255 bytes are read.
    for (int i = 0; i < 200 && ports.empty(); ++i) {
        Sleep(50);
        FILE* f = _wfopen(portsFile.c_str(), L"rb");
        if (!f) continue;
        char buffer[256] = {};
        fread(buffer, 1, sizeof(buffer) - 1, f);
        fclose(f);
        ports = buffer;
    }
    cJSON* j = cJSON_Parse(ports.c_str());
    videoPort_ = static_cast<uint16_t>(cJSON_GetNumberValue(cJSON_GetObjectItem(j, "video")));
    controlPort_ = static_cast<uint16_t>(cJSON_GetNumberValue(cJSON_GetObjectItem(j, "control")));
    commandPort_ = static_cast<uint16_t>(cJSON_GetNumberValue(cJSON_GetObjectItem(j, "command")));
    cJSON_Delete(j);
    // Without a command port there is no way to talk to the phone, so Start fails here.
    if (!commandPort_) return false;
    int error = 0;
    command_ = standin::ConnectTcp("127.0.0.1", commandPort_, 5000, &error);
    return command_.valid();
}

void PhoneProcess::Stop() {
    if (!process_.hProcess) return;
    // Quit is sent only over a live connection; the phone then gets 5 seconds to exit before it is
    // terminated.
    if (command_.valid()) Command("quit");
    if (WaitForSingleObject(process_.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    // Clearing the process info makes a later Stop, such as the destructor's, return at once.
    process_ = PROCESS_INFORMATION();
    command_.reset();
}

std::string PhoneProcess::Command(const std::string& line) {
    if (!command_.valid() || !standin::SendLine(command_.get(), line)) return std::string();
    for (;;) {
        // An answer already buffered by an earlier recv is returned before anything more is read.
        size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            std::string answer = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return answer;
        }
        char chunk[4096];
        int n = recv(command_.get(), chunk, sizeof(chunk), 0);
        // A closed or failed connection gives the empty text, the same as a failed send.
        if (n <= 0) return std::string();
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

cJSON* PhoneProcess::CommandJson(const std::string& line) {
    return cJSON_Parse(Command(line).c_str());
}

double PhoneProcess::StateNumber(const char* name) {
    cJSON* j = CommandJson("state");
    cJSON* item = cJSON_GetObjectItem(j, name);
    // A missing or non-numeric member gives -1.
    double value = cJSON_IsNumber(item) ? item->valuedouble : -1;
    cJSON_Delete(j);
    return value;
}

unsigned long long PhoneProcess::LastCall() {
    // Only the "last" member of the answer is used; the argument is a very large call number.
    cJSON* j = CommandJson("calls 999999999");
    double last = cJSON_GetNumberValue(cJSON_GetObjectItem(j, "last"));
    cJSON_Delete(j);
    return static_cast<unsigned long long>(last);
}

bool PhoneProcess::WaitCall(const std::string& fn, unsigned long long since, std::string* text,
                            unsigned timeoutMs) {
    // The wait happens on the phone side, and recv blocks until it answers. The line carries the
    // function, the starting call number and the timeout, e.g. "wait tap 12 5000".
    cJSON* j = CommandJson("wait " + fn + " " + std::to_string(since) + " " + std::to_string(timeoutMs));
    const bool ok = cJSON_IsTrue(cJSON_GetObjectItem(j, "ok"));
    // The text is copied only when the phone reports ok and the caller passed somewhere to put it.
    if (ok && text) text->assign(cJSON_GetStringValue(cJSON_GetObjectItem(j, "text")));
    cJSON_Delete(j);
    return ok;
}
