#include "app/crash_report.h"

#include <windows.h>

#include <string>

#include "common/program_dir.h"

const char* const kCrashReportLibrary = "crashreport.dll";

namespace {

using InitializeBExecptionFn = BOOL(WINAPI*)(const char*, const char*, const char*, const char*, const char*,
                                             const char*);

}  // namespace

bool InstallCrashReport() {
    // A full path: the library is taken from the program's own folder only.
    const std::string path = ProgramDir() + kCrashReportLibrary;
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr) return false;
    // Kept loaded for the life of the process: its exception filter must stay callable.
    const auto install = reinterpret_cast<InitializeBExecptionFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "InitializeBExecption")));
    if (install == nullptr) return false;
    return install("", "", "", "", "", "") != FALSE;
}
