#include "app/crash_report.h"

#include <string>

#include "common/program_dir.h"
#include "interfaces/crash_report_api.h"

bool InstallCrashReport() {
    // A full path: the library is taken from the program's own folder only.
    const std::string path = ProgramDir() + CRASHREPORT_DLL_NAME;
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr) return false;
    // Kept loaded for the life of the process: its exception filter must stay callable.
    const auto install = reinterpret_cast<InitializeBExecption_fn>(
        reinterpret_cast<void*>(GetProcAddress(library, "InitializeBExecption")));
    if (install == nullptr) return false;
    return install("", "", "", "", "", "") != FALSE;
}
