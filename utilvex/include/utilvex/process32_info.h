// CProcess32Info: start, find and end processes.
//
// Starting: CreateProcessW runs a command line hidden or shown, waits without limit, up to a
// time limit or not at all, and can capture what the child writes to its standard output and
// standard error as text:
//
//     wchar_t* output = nullptr;
//     DWORD exitCode = 0;
//     wchar_t command[] = L"cmd.exe /C dir";
//     if (CProcess32Info::CreateProcessW(command, exitCode, &output, INFINITE, 1, nullptr, 1)) {
//         ... use output ...
//         CProcess32Info::ReleaseOutput(output);
//     }
//
// The output is read while the child runs, so a child that writes more than the pipe holds never
// blocks. It is decoded from the system ANSI code page, or from UTF-8 when it starts with the
// UTF-8 byte-order mark (dropped) or the command is an `aapt.exe" dump badging ` run.
//
// Finding: the process list comes from a fresh system snapshot on every call, taken under the
// library's one process-list lock. Ending: by id, by executable name, by path part (with
// excluded endings), by loaded module, or every program found in a folder tree.
// Records of noteworthy calls go to "process.log" in the host's Log\ folder when the library log
// is on. Nothing here throws.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "utilvex/cstring.h"
#include "utilvex/export.h"

// One process found by GetProcessesByDll: its executable file name (ANSI, zero-terminated) and id.
struct sPROCESSINFO {
    char szExeFile[MAX_PATH];
    DWORD th32ProcessID;
};

class UTILVEX_API CProcess32Info {
public:
    // ---- Starting ------------------------------------------------------------------------------
    // Starts `commandLine` (not changed) in a new console, hidden when `hide` is non-zero, in
    // `workingFolder` (null: the caller's), with the caller's inheritable handles when
    // `inheritHandles` is non-zero.
    // `timeLimitMs`: INFINITE waits for the end; 0 does not wait (no output is read, no exit code);
    // any other value waits up to that long and then ends the child (exit code left unchanged).
    // `output`: null for no capture; otherwise *output receives a new zero-terminated text with
    // everything the child wrote before it ended (or was ended), to be released with
    // ReleaseOutput (and nothing else: it is not an allocation of the C++ heap). It stays null when
    // the process could not be started.
    // Returns 1 when the process was started, 0 otherwise (exitCode then unchanged).
    static int CreateProcessW(wchar_t* commandLine, DWORD& exitCode, wchar_t** output, DWORD timeLimitMs,
                              int hide, const wchar_t* workingFolder, int inheritHandles);
    // Releases a text handed out by CreateProcessW (null is allowed).
    static void ReleaseOutput(wchar_t* output);

    // Waits without limit, no output, handles inherited.
    static int CreateProcessAndWaitDone(const wchar_t* commandLine, int hide);
    static int CreateProcessAndWaitDone(const wchar_t* commandLine, DWORD& exitCode, int hide);
    // Waits up to `timeLimitMs`, no output, handles inherited.
    static int CreateProcessAndWaitTime(const wchar_t* commandLine, DWORD& exitCode, DWORD timeLimitMs,
                                        int hide);
    // Waits up to `timeLimitMs` and captures the output into `output` (emptied first).
    static int CreateProcessAndWaitTime(const wchar_t* commandLine, CString& output, DWORD timeLimitMs,
                                        int hide);
    // Waits without limit, hidden, output captured into `output` (emptied first).
    static int CreateProcessAndWaitResult(const wchar_t* commandLine, CString& output);
    // Does not wait; no output; handles not inherited.
    static int CreateProcessAndNoWait(const wchar_t* commandLine, int hide, const wchar_t* workingFolder);

    // ---- Finding -------------------------------------------------------------------------------
    // Replaces `list` by a fresh snapshot; 1 when it is not empty.
    static int GetList(std::vector<PROCESSENTRY32W>& list);
    // The entry of `processId` from a fresh snapshot; 1 when found.
    static int GetInfo(DWORD processId, PROCESSENTRY32W& entry);
    // Id of the first process whose executable file name equals `exeName` exactly
    // (case-sensitive); 0 when none.
    static unsigned long IsStartedProcess(const wchar_t* exeName);
    // `processId` when its executable path can be read, else 0.
    static unsigned long IsStartedProcess(DWORD processId);
    // Like IsStartedProcess(name) but ignoring case.
    static unsigned long IsStartedProcessEx(const wchar_t* exeName);
    // Full path of the process's executable; 1 on success.
    static int GetProcessFilePathByPId(DWORD processId, CString& path);
    // Id of the parent process; 0 when it cannot be read.
    static unsigned long GetParentProcessID(DWORD processId);
    // The first visible top-level window of the process without a parent and with a non-empty
    // title; null when there is none.
    static HWND GetProcessMainWnd(DWORD processId);
    // Appends one record for every process that has loaded a module named `moduleName`
    // (ANSI file name, compared ignoring case).
    static void GetProcessesByDll(const char* moduleName, std::vector<sPROCESSINFO>& processes);

    // ---- Ending --------------------------------------------------------------------------------
    // Ends the process (exit code 0); 1 on success.
    static int CloseProcess(DWORD processId);
    // Ends the first process named `exeName` (case-sensitive); 1 when it was ended or none runs.
    static int CloseProcess(const wchar_t* exeName);
    // Ends every process whose full path contains `pathPart` (ignoring case), optionally only
    // those named `exeName` (ignoring case; null or empty for any), except those whose path ends
    // with one of the "|"-separated `excludedEndings`. 1 when at least one was ended; 0 for an
    // empty path part.
    static int CloseProcess(const wchar_t* exeName, const wchar_t* pathPart, const wchar_t* excludedEndings);
    static int CloseProcessByPath(const wchar_t* pathPart, const wchar_t* excludedEndings);
    // Ends every running program whose image name equals the name of an .exe file in the folder
    // tree (through the system's command interpreter and taskkill); waits for it; 1. An empty
    // folder, or one with characters no folder name holds (" < > | line breaks), is refused: 0.
    static int CloseProcessByPathCmd(const wchar_t* folder);
    // Ends every process that GetProcessesByDll lists for `moduleName`.
    static void CloseProcessesByDll(const char* moduleName);
};

// Stops the library's process-list thread if it was ever started; nothing happens otherwise.
UTILVEX_API void StopProcess32CheckThead();
