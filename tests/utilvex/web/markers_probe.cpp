// A program with a version resource and a command line of the test's choosing, for the helper
// box's tests:
//   markers_probe.exe autorun ...    exit code: CheckPelkoIsAutoRun(TEXT)
//   markers_probe.exe shortcut ...   exit code: CheckIsRunForShortcut(TEXT)
//   markers_probe.exe tool ...       exit code: GetToolIDForShortcutCommandline(TEXT)
// TEXT comes from the environment variable PROBE_TEXT, so that it is not part of the command
// line itself; the rest of the command line is whatever the test puts there.
#include <windows.h>

#include <string>

#include "utilvex/common_functions.h"

int wmain(int argc, wchar_t** argv) {
    wchar_t text[256] = {};
    if (argc < 2 || !GetEnvironmentVariableW(L"PROBE_TEXT", text, 256)) return 100;
    const std::wstring mode = argv[1];
    if (mode == L"autorun") return CheckPelkoIsAutoRun(text);
    if (mode == L"shortcut") return CheckIsRunForShortcut(text);
    if (mode == L"tool") return GetToolIDForShortcutCommandline(text);
    return 100;
}
