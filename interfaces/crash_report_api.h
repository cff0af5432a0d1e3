/*
 * Crash-report library "crashreport.dll": installs the process's unhandled-exception filter.
 *
 * Exported with C linkage and the WINAPI convention under its undecorated name (the library's
 * module definition says so). The program loads it at run time from its own folder and binds
 * the function through the pointer type below; it runs without the library as well.
 *
 * InitializeBExecption takes six texts reserved for product and upload settings (empty texts
 * select the defaults) and returns TRUE when the filter is installed.
 */
#ifndef VIDLOMO_INTERFACES_CRASH_REPORT_API_H
#define VIDLOMO_INTERFACES_CRASH_REPORT_API_H

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(CRASHREPORT_BUILD_DLL)
#define CRASHREPORT_API __declspec(dllexport)
#else
#define CRASHREPORT_API __declspec(dllimport)
#endif

/* File name of the library, looked for beside the program. */
#define CRASHREPORT_DLL_NAME "crashreport.dll"

CRASHREPORT_API BOOL WINAPI InitializeBExecption(const char* product, const char* version,
                                                 const char* uploadUrl, const char* user, const char* extra1,
                                                 const char* extra2);

/* Pointer type for GetProcAddress. */
typedef BOOL(WINAPI* InitializeBExecption_fn)(const char*, const char*, const char*, const char*, const char*,
                                              const char*);

#ifdef __cplusplus
}
#endif

#endif /* VIDLOMO_INTERFACES_CRASH_REPORT_API_H */
