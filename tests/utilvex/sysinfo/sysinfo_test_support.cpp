/*
 * Helpers for the process tests. They find the child program and copy it under a chosen name
 * together with its probe library, start and await children through the shared test process
 * helper, and count this process's handles. RunAndReadOutput runs a command directly with its
 * standard output sent to a file, then decodes that file, and WmicValues builds on it. Scratch
 * folders come from MakeScratchFolder, and the concatenations here rely on its paths ending in a
 * backslash.
 */
#include "sysinfo_test_support.h"

std::wstring ChildPath() {
    return TestExeDirectory() + L"sysinfo_child.exe";
}

std::wstring CopyOfChild(const std::wstring& folderName, const std::wstring& exeName) {
    std::wstring folder = MakeScratchFolder(folderName);
    std::wstring copy = folder + exeName;
    // Existing files are overwritten, since the third argument of CopyFileW is FALSE.
    CopyFileW(ChildPath().c_str(), copy.c_str(), FALSE);
    // The probe library travels with the child so "loaddll" finds it beside the copy.
    CopyFileW((TestExeDirectory() + L"sysinfo_probe.dll").c_str(), (folder + L"sysinfo_probe.dll").c_str(),
              FALSE);
    return copy;
}

std::wstring FileNameOf(const std::wstring& path) {
    size_t slash = path.rfind(L'\\');
    // A path without a backslash is taken whole as the file name; "C:\\a\\b.exe" gives "b.exe".
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool StartChild(spine_test::Process& child, const std::wstring& exe, const std::wstring& arguments) {
    return child.Start(ToCodePage(exe, CP_ACP), ToCodePage(arguments, CP_ACP));
}

bool ChildEnded(spine_test::Process& child, DWORD timeoutMs) {
    // Only STILL_ACTIVE from WaitExit counts as still running; any other value counts as ended.
    return child.WaitExit(timeoutMs) != STILL_ACTIVE;
}

DWORD HandleCount() {
    DWORD count = 0;
    // The system-wide handle list below is used only when this call fails or reports zero.
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;
    // Wine answers 0 there; its list of the system's handles tells the truth.
    struct Entry {
        ULONG ownerPid;
        BYTE objectType;
        BYTE flags;
        USHORT handle;
        PVOID object;
        ACCESS_MASK access;
    };
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll"), "NtQuerySystemInformation")));
    if (!query) return 0;
    // The buffer starts at 1 MB and doubles while the query reports it too small, because the list
    // covers every process on the system.
    std::vector<BYTE> buffer(1 << 20);
    ULONG needed = 0;
    const ULONG kSystemHandleInformation = 16;
    while (query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed) ==
           static_cast<LONG>(0xC0000004))  // too small
        buffer.resize(buffer.size() * 2);
    // The count comes first, and the entries begin one pointer size later, past the count's field.
    const ULONG entries = *reinterpret_cast<ULONG*>(buffer.data());
    const auto* entry = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG_PTR));
    const DWORD self = GetCurrentProcessId();
    // count is 0 on this path; only records whose owner id is this process are added.
    for (ULONG i = 0; i < entries; ++i)
        if (entry[i].ownerPid == self) ++count;
    return count;
}

std::wstring RunAndReadOutput(const std::wstring& commandLine, DWORD timeoutMs) {
    // The counter is bumped atomically, giving each call its own output file even when calls run
    // at the same time.
    static LONG counter = 0;
    std::wstring folder = MakeScratchFolder(L"output");
    std::wstring path = folder + L"out" + std::to_wstring(InterlockedIncrement(&counter)) + L".txt";
    // The file handle is inheritable and CreateProcessW inherits handles, so the child writes
    // straight into the file.
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::wstring();
    std::wstring command = commandLine;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = nullptr;  // error texts would mix with the values
    PROCESS_INFORMATION info = {};
    if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                       &startup, &info)) {
        // The child is not ended on timeout; whatever it has written by then is read.
        WaitForSingleObject(info.hProcess, timeoutMs);
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
    // The file is closed on every path, so a failed start reads back the empty file that
    // CREATE_ALWAYS made and returns an empty string.
    CloseHandle(file);
    std::string bytes = ReadFileBytes(path);
    // FF FE starts UTF-16 little-endian: the rest becomes wide characters, and an odd last byte is
    // dropped by the division, so 7 bytes give 2 characters.
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return FromCodePage(bytes.substr(3), CP_UTF8);
    return FromCodePage(bytes, CP_ACP);
}

std::vector<std::wstring> WmicValues(const std::wstring& query) {
    std::wstring text = RunAndReadOutput(L"wmic " + query);
    std::vector<std::wstring> values;
    size_t start = 0;
    // The first line is taken as the header and skipped, even if it is empty after trimming.
    bool header = true;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        start = end + 1;
        // Blanks, tabs and the CR left by splitting on LF are trimmed, and a line holding only
        // those becomes empty and is not kept.
        size_t first = line.find_first_not_of(L" \t\r");
        size_t last = line.find_last_not_of(L" \t\r");
        line = first == std::wstring::npos ? L"" : line.substr(first, last - first + 1);
        if (header) {
            header = false;
            continue;
        }
        if (!line.empty()) values.push_back(line);
    }
    return values;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // If the file cannot be opened, nothing is written and the caller is not told.
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD wrote = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    CloseHandle(file);
}

std::wstring UpperHex(const void* data, size_t length) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < length; ++i) {
        // The high nibble comes first, so byte 0x3A gives "3A", and an empty input gives an empty
        // string.
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}
