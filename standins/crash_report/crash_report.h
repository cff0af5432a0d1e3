// Interface of the crash-report library as the program binds it (loaded at run time).
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Installs the process's unhandled-exception filter. The six texts are reserved for product and
// upload settings; empty texts select the defaults. Returns TRUE when the filter is installed.
// On a crash the filter writes "<program folder>CrashDump\<program>_<pid>.dmp".
__declspec(dllexport) BOOL WINAPI
    InitializeBExecption(const char* product, const char* version, const char* uploadUrl, const char* user,
                         const char* extra1, const char* extra2);

#ifdef __cplusplus
}
#endif
