#include "sysinfo_test_support.h"

std::wstring ChildPath() {
    return TestExeDirectory() + L"sysinfo_child.exe";
}

std::wstring CopyOfChild(const std::wstring& folderName, const std::wstring& exeName) {
    std::wstring folder = MakeScratchFolder(folderName);
    std::wstring copy = folder + exeName;
    CopyFileW(ChildPath().c_str(), copy.c_str(), FALSE);
    // The probe library travels with the child so "loaddll" finds it beside the copy.
    CopyFileW((TestExeDirectory() + L"sysinfo_probe.dll").c_str(), (folder + L"sysinfo_probe.dll").c_str(),
              FALSE);
    return copy;
}

std::wstring FileNameOf(const std::wstring& path) {
    size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

ChildProcess::~ChildProcess() {
    Kill();
}

bool ChildProcess::Start(const std::wstring& exe, const std::wstring& arguments) {
    std::wstring command = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info))
        return false;
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
    return true;
}

bool ChildProcess::WaitEnded(DWORD timeoutMs) {
    return process_ && WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
}

void ChildProcess::Kill() {
    if (!process_) return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
    process_ = nullptr;
}

DWORD HandleCount() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}
