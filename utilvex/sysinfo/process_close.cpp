// CProcess32Info: ending processes by id, name, path part, loaded module or folder.
#include "frame/file_io.h"
#include "frame/log_printf_ex.h"
#include "sysinfo/process_snapshot.h"
#include "utilvex/process32_info.h"

namespace {

const wchar_t kProcessLog[] = L"process.log";

// Opens the process with only the right to terminate it and ends it with exit code 0. Returns
// false when the process cannot be opened or will not end.
bool Terminate(DWORD processId) {
    utilvex::ScopedHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    return process.Valid() && TerminateProcess(process.Get(), 0);
}

// Compares the last characters of text with ending, ignoring case. For example "D:\App\Helper.EXE"
// ends with ".exe". An ending longer than the text never matches.
bool EndsWithNoCase(const CString& text, const CString& ending) {
    if (ending.GetLength() > text.GetLength()) return false;
    return text.Right(ending.GetLength()).CompareNoCase(ending) == 0;
}

}  // namespace

int CProcess32Info::CloseProcess(DWORD processId) {
    CLogPrintfEx(__FILE__, kProcessLog, __LINE__)(L"CProcess32Info::CloseProcess %d",
                                                  static_cast<int>(processId));
    return Terminate(processId) ? 1 : 0;
}

// Ends only the first process whose file name equals exeName exactly, case included. Also returns
// 1 when no such process runs, so 0 means one was found but could not be ended.
int CProcess32Info::CloseProcess(const wchar_t* exeName) {
    CLogPrintfEx(__FILE__, kProcessLog, __LINE__)(L"CProcess32Info::CloseProcess %s",
                                                  exeName ? exeName : L"");
    DWORD id = IsStartedProcess(exeName);
    if (id == 0) return 1;
    return Terminate(id) ? 1 : 0;
}

// If exeName is given, it must match the file name, ignoring case. pathPart must occur anywhere in
// the full path, ignoring case. excludedEndings is a "|"-separated list of path endings to spare.
// Returns 1 once any process was ended.
int CProcess32Info::CloseProcess(const wchar_t* exeName, const wchar_t* pathPart,
                                 const wchar_t* excludedEndings) {
    CLogPrintfEx(__FILE__, kProcessLog, __LINE__)(L"CProcess32Info::CloseProcess %s,%s,%s",
                                                  exeName ? exeName : L"", pathPart ? pathPart : L"",
                                                  excludedEndings ? excludedEndings : L"");
    // An empty part would match every path, so nothing is ended in that case.
    if (!pathPart || !*pathPart) return 0;
    CString upperPart = pathPart;
    upperPart.MakeUpper();
    std::vector<CString> endings;
    if (excludedEndings && *excludedEndings) {
        CString all = excludedEndings;
        int start = 0;
        // Tokenize sets start to -1 after the last piece and skips empty pieces, so "a.exe||b.exe"
        // gives two endings.
        for (CString piece = all.Tokenize(L"|", start); start >= 0; piece = all.Tokenize(L"|", start))
            endings.push_back(piece);
    }

    // Copying the list lets the loop open and end processes after the holder's lock is released.
    std::vector<PROCESSENTRY32W> list;
    CThreadGetProcessInfo::Instance().WithFreshList(
        [&](const std::vector<PROCESSENTRY32W>& fresh) { list = fresh; });
    const DWORD self = GetCurrentProcessId();
    int ended = 0;
    for (const PROCESSENTRY32W& process : list) {
        if (exeName && *exeName && _wcsicmp(process.szExeFile, exeName) != 0) continue;
        CString path;
        // Processes whose path cannot be read, for lack of access or because they have ended, are
        // passed over.
        if (!GetProcessFilePathByPId(process.th32ProcessID, path)) continue;
        CString upperPath = path;
        if (upperPath.MakeUpper().Find(upperPart) < 0) continue;
        bool excluded = false;
        for (const CString& ending : endings) excluded = excluded || EndsWithNoCase(path, ending);
        if (excluded) continue;
        // The caller itself is never ended from under its own call.
        if (process.th32ProcessID == self) continue;
        if (Terminate(process.th32ProcessID)) ended = 1;
    }
    return ended;
}

int CProcess32Info::CloseProcessByPath(const wchar_t* pathPart, const wchar_t* excludedEndings) {
    return CloseProcess(nullptr, pathPart, excludedEndings);
}

// Runs a hidden command interpreter that, for each .exe under folder and its subfolders,
// force-ends every process with that file name, wherever its file lies. For example "D:\Game"
// gives a loop over "D:\Game" with %a in (*.exe). Returns 1 whenever the folder passes the check,
// whatever the command did.
int CProcess32Info::CloseProcessByPathCmd(const wchar_t* folder) {
    // The folder goes into a command interpreter line: without one the loop would walk the
    // current folder, and a quotation mark would end the quoted name and let the rest run as
    // commands. Neither can be a folder's name.
    if (!folder || !*folder || wcspbrk(folder, L"\"<>|\r\n")) return 0;
    wchar_t system[MAX_PATH] = {};
    // The interpreter is named by the system folder's full path, so it is not looked up in the
    // current folder.
    GetSystemDirectoryW(system, MAX_PATH);
    CString command;
    command.Format(L"\"%s\\cmd.exe\" /C for /r \"%s\" %%a in (*.exe) do taskkill /f /im \"%%~nxa\"", system,
                   folder ? folder : L"");
    CreateProcessAndWaitDone(command.GetString(), 1);
    return 1;
}

void CProcess32Info::CloseProcessesByDll(const char* moduleName) {
    std::vector<sPROCESSINFO> processes;
    GetProcessesByDll(moduleName, processes);
    for (const sPROCESSINFO& process : processes) Terminate(process.th32ProcessID);
}
