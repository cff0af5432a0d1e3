#include "recording/recode_paths.h"

#include <shlobj.h>

#include <cstdio>

std::string GetDocumentsDir() {
    char path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path))) {
        return std::string();
    }
    return std::string(path);
}

std::string RecodeDirPath(const std::string& documentsDir) {
    return documentsDir + "\\tavlo\\recode\\";
}

std::string RecodeListPath(const std::string& documentsDir) {
    return documentsDir + "\\tavlo\\recode\\list";
}

std::string RecodeFileName(const SYSTEMTIME& t) {
    char name[32] = {};
    std::snprintf(name, sizeof name, "%04u%02u%02u%02u%02u%02u.re", static_cast<unsigned>(t.wYear),
                  static_cast<unsigned>(t.wMonth), static_cast<unsigned>(t.wDay),
                  static_cast<unsigned>(t.wHour), static_cast<unsigned>(t.wMinute),
                  static_cast<unsigned>(t.wSecond));
    return std::string(name);
}

SYSTEMTIME AddOneSecond(const SYSTEMTIME& localTime) {
    // The calendar arithmetic of FILETIME does the carrying; local time is used as it is (no zone
    // conversion), which is what a name made of the local time needs.
    FILETIME asFiletime{};
    if (!SystemTimeToFileTime(&localTime, &asFiletime)) return localTime;
    ULARGE_INTEGER steps{};
    steps.LowPart = asFiletime.dwLowDateTime;
    steps.HighPart = asFiletime.dwHighDateTime;
    steps.QuadPart += 10000000ULL;  // one second in 100 ns steps
    asFiletime.dwLowDateTime = steps.LowPart;
    asFiletime.dwHighDateTime = steps.HighPart;
    SYSTEMTIME later{};
    if (!FileTimeToSystemTime(&asFiletime, &later)) return localTime;
    return later;
}
