// CProcess32Info: starting a command line, waiting for it and capturing its console output.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frame/file_io.h"
#include "frame/log_printf_ex.h"
#include "sysinfo/output_pipe.h"
#include "sysinfo/output_text.h"
#include "utilvex/process32_info.h"

namespace {

const wchar_t kProcessLog[] = L"process.log";

bool ContainsNoCase(const CString& text, const wchar_t* part) {
    CString upperText = text;
    CString upperPart = part;
    return upperText.MakeUpper().Find(upperPart.MakeUpper()) >= 0;
}

// The package tool prints its dump in UTF-8 whatever the system code page.
bool IsUtf8Command(const CString& commandLine) {
    return ContainsNoCase(commandLine, L"aapt.exe\" dump badging ");
}

// Output of the account tools begins with a line naming the account (" Sid: "); it is dropped,
// keeping the line break's last character.
void DropSidLine(wchar_t*& text) {
    if (!wcsstr(text, L" Sid: ")) return;
    const wchar_t* cut = wcsstr(text, L"\r\n");
    if (cut) {
        cut += 1;
    } else {
        cut = wcschr(text, L'\n');
        if (!cut) return;
        cut += 1;
    }
    size_t rest = wcslen(cut);
    wmemmove(text, cut, rest + 1);
}

// Startup information that gives the child only the pipe's writing end when the caller's other
// handles are not to be inherited.
struct HandleListAttribute {
    std::vector<char> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
    HANDLE handles[1] = {};

    bool Init(HANDLE handle) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        if (size == 0) return false;
        storage.resize(size);
        list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            list = nullptr;
            return false;
        }
        handles[0] = handle;
        if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, sizeof(handles),
                                       nullptr, nullptr)) {
            DeleteProcThreadAttributeList(list);
            list = nullptr;
            return false;
        }
        return true;
    }
    ~HandleListAttribute() {
        if (list) DeleteProcThreadAttributeList(list);
    }
};

std::mutex& StartLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

int CProcess32Info::CreateProcessW(wchar_t* commandLine, DWORD& exitCode, wchar_t** output, DWORD timeLimitMs,
                                   int hide, const wchar_t* workingFolder, int inheritHandles) {
    if (output) *output = nullptr;
    const CString command = commandLine ? commandLine : L"";
    const bool quiet = ContainsNoCase(command, L"WebStatistics.exe");
    const DWORD startTick = GetTickCount();

    COutputPipe pipe;
    // From the pipe's making until this process has closed its writing end, no other start of
    // the library may hand its child our inheritable end: that child would keep our pipe open
    // and this call would wait for that child's end instead of ours.
    std::unique_lock<std::mutex> starting(StartLock());
    if (output && !pipe.Create()) return 0;

    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof(startup.StartupInfo);
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = hide ? SW_HIDE : SW_SHOWNORMAL;
    DWORD flags = CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT;
    BOOL inherit = inheritHandles ? TRUE : FALSE;
    HandleListAttribute handleList;
    if (output) {
        startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdOutput = pipe.WriteEnd();
        startup.StartupInfo.hStdError = pipe.WriteEnd();
        // The child needs the pipe's end even when the caller's handles are not to be inherited:
        // it then gets that one handle and nothing else.
        if (!inheritHandles && handleList.Init(pipe.WriteEnd())) {
            startup.StartupInfo.cb = sizeof(startup);
            startup.lpAttributeList = handleList.list;
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        }
        inherit = TRUE;
    }

    // The system may write into the command line; the caller's text stays as it was.
    std::vector<wchar_t> writable(command.GetString(), command.GetString() + command.GetLength() + 1);
    PROCESS_INFORMATION process = {};
    BOOL started = !command.IsEmpty() &&
                   ::CreateProcessW(nullptr, writable.data(), nullptr, nullptr, inherit, flags, nullptr,
                                    workingFolder && *workingFolder ? workingFolder : nullptr,
                                    &startup.StartupInfo, &process);
    pipe.CloseWriteEnd();
    starting.unlock();
    utilvex::ScopedHandle processHandle(started ? process.hProcess : nullptr);
    utilvex::ScopedHandle threadHandle(started ? process.hThread : nullptr);

    if (started && timeLimitMs != 0) {
        const ULONGLONG deadline = timeLimitMs == INFINITE ? 0 : GetTickCount64() + timeLimitMs;
        bool ended = false;
        if (output) {
            // Read while the child runs: a child that fills the pipe is never left blocked.
            COutputText text(IsUtf8Command(command));
            pipe.ReadAll(process.hProcess, deadline, text, ended);
            *output = text.Finish();
        }
        DWORD remaining = INFINITE;
        if (deadline) {
            ULONGLONG now = GetTickCount64();
            remaining = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        }
        if (ended || WaitForSingleObject(process.hProcess, remaining) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process.hProcess, &exitCode);
        } else {
            TerminateProcess(process.hProcess, 0);
            WaitForSingleObject(process.hProcess, 1000);
        }
    } else if (started && output) {
        *output = COutputText(false).Finish();  // no wait: an empty text, nothing read
    }
    processHandle.Reset();
    threadHandle.Reset();

    if (!quiet) {
        CLogPrintfEx(__FILE__, kProcessLog, __LINE__)(
            L"%s  [use time = %dms, beginTickCount=%d, ThreadId=%d]\n", command.GetString(),
            static_cast<int>(GetTickCount() - startTick), static_cast<int>(startTick),
            static_cast<int>(GetCurrentThreadId()));
        CString debugText;
        debugText.Format(L"%s  [use time = %dms, beginTickCount=%d, ThreadId=%d]\n", command.GetString(),
                         static_cast<int>(GetTickCount() - startTick), static_cast<int>(startTick),
                         static_cast<int>(GetCurrentThreadId()));
        OutputDebugStringW(debugText.GetString());
        if (output && *output) {
            OutputDebugStringW(L"[");
            OutputDebugStringW(*output);
            OutputDebugStringW(L"]\n");
        } else {
            OutputDebugStringW(L"--\n");
        }
    }
    if (output && *output) DropSidLine(*output);
    return started ? 1 : 0;
}

void CProcess32Info::ReleaseOutput(wchar_t* output) {
    COutputText::Release(output);
}

namespace {

int RunCaptured(const wchar_t* commandLine, CString& output, DWORD timeLimitMs, int hide) {
    output.Empty();
    std::wstring command = commandLine ? commandLine : L"";
    DWORD exitCode = 0;
    wchar_t* text = nullptr;
    int started = CProcess32Info::CreateProcessW(&command[0], exitCode, &text, timeLimitMs, hide, nullptr, 1);
    if (text) output = text;
    CProcess32Info::ReleaseOutput(text);
    return started;
}

int RunPlain(const wchar_t* commandLine, DWORD& exitCode, DWORD timeLimitMs, int hide, const wchar_t* folder,
             int inheritHandles) {
    std::wstring command = commandLine ? commandLine : L"";
    return CProcess32Info::CreateProcessW(&command[0], exitCode, nullptr, timeLimitMs, hide, folder,
                                          inheritHandles);
}

}  // namespace

int CProcess32Info::CreateProcessAndWaitDone(const wchar_t* commandLine, int hide) {
    DWORD exitCode = 0;
    return RunPlain(commandLine, exitCode, INFINITE, hide, nullptr, 1);
}

int CProcess32Info::CreateProcessAndWaitDone(const wchar_t* commandLine, DWORD& exitCode, int hide) {
    return RunPlain(commandLine, exitCode, INFINITE, hide, nullptr, 1);
}

int CProcess32Info::CreateProcessAndWaitTime(const wchar_t* commandLine, DWORD& exitCode, DWORD timeLimitMs,
                                             int hide) {
    return RunPlain(commandLine, exitCode, timeLimitMs, hide, nullptr, 1);
}

int CProcess32Info::CreateProcessAndWaitTime(const wchar_t* commandLine, CString& output, DWORD timeLimitMs,
                                             int hide) {
    return RunCaptured(commandLine, output, timeLimitMs, hide);
}

int CProcess32Info::CreateProcessAndWaitResult(const wchar_t* commandLine, CString& output) {
    return RunCaptured(commandLine, output, INFINITE, 1);
}

int CProcess32Info::CreateProcessAndNoWait(const wchar_t* commandLine, int hide,
                                           const wchar_t* workingFolder) {
    DWORD exitCode = 0;
    return RunPlain(commandLine, exitCode, 0, hide, workingFolder, 0);
}
