#include "interfaces/crash_report_api.h"

#include <dbghelp.h>

#include <cstdio>
#include <string>

namespace {

std::string ProgramFolderAndName(std::string& name) {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string full(path, length);
    const size_t slash = full.find_last_of("\\/");
    std::string file = slash == std::string::npos ? full : full.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    name = dot == std::string::npos ? file : file.substr(0, dot);
    return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
}

LONG WINAPI WriteMiniDump(EXCEPTION_POINTERS* exception) {
    std::string name;
    const std::string folder = ProgramFolderAndName(name) + "CrashDump";
    CreateDirectoryA(folder.c_str(), nullptr);
    char file[MAX_PATH];
    snprintf(file, sizeof(file), "%s\\%s_%lu.dmp", folder.c_str(), name.c_str(), GetCurrentProcessId());
    HANDLE dump = CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (dump != INVALID_HANDLE_VALUE) {
        MINIDUMP_EXCEPTION_INFORMATION info = {};
        info.ThreadId = GetCurrentThreadId();
        info.ExceptionPointers = exception;
        info.ClientPointers = FALSE;
        MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), dump, MiniDumpNormal, &info, nullptr,
                          nullptr);
        CloseHandle(dump);
    }
    return EXCEPTION_EXECUTE_HANDLER;  // the process ends with the exception code
}

}  // namespace

BOOL WINAPI InitializeBExecption(const char*, const char*, const char*, const char*, const char*,
                                 const char*) {
    SetUnhandledExceptionFilter(&WriteMiniDump);
    return TRUE;
}
