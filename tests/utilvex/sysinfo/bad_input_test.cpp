// Bad input to the process, WMI and system members: each gets its failure result, nothing
// crashes, and a thousand failing calls leave the test process with no more handles than before.
#include <gtest/gtest.h>

#include <functional>

#include "sysinfo_test_support.h"
#include "utilvex/process32_info.h"
#include "utilvex/system_info.h"
#include "utilvex/wmi_info.h"

namespace {

// An id the tests treat as belonging to no process.
const DWORD kNoSuchProcess = 0xFFFFFFF0;
// Marker placed in the exit code before each start, so a failed start is seen to leave the code
// untouched.
const DWORD kUnset = 0xDEADBEEF;

// Passes a writable copy of the command, or null, and asks for output only when capture is set.
// Reports the exit code and whether any text came back, then passes the output to ReleaseOutput
// whatever the result.
int Start(const wchar_t* command, DWORD limit, bool capture, DWORD* exitCode = nullptr,
          bool* gotText = nullptr) {
    std::wstring copy = command ? command : L"";
    DWORD code = kUnset;
    wchar_t* output = nullptr;
    int started = CProcess32Info::CreateProcessW(command ? &copy[0] : nullptr, code,
                                                 capture ? &output : nullptr, limit, 1, nullptr, 1);
    if (exitCode) *exitCode = code;
    if (gotText) *gotText = output != nullptr;
    CProcess32Info::ReleaseOutput(output);
    return started;
}

TEST(BadInput, CommandLines) {
    // A 3-character prefix, 993 letters and a 4-character suffix make exactly 1000 characters.
    const std::wstring longPath = L"C:\\" + std::wstring(993, L'a') + L".exe";  // 1000 characters
    ASSERT_EQ(longPath.size(), 1000u);
    // Null, empty, blank, a lone quote, an empty quoted name, an over-long path and an unclosed
    // quote around a missing file. With and without capture, each must give 0, leave the marker in
    // the code and return no text.
    const wchar_t* commands[] = {
        nullptr, L"", L"   ", L"\"", L"\"\"", longPath.c_str(), L"\"C:\\no\\such.exe"};
    for (const wchar_t* command : commands) {
        SCOPED_TRACE(command ? ToCodePage(command, CP_UTF8) : std::string("null"));
        for (bool capture : {false, true}) {
            DWORD code = 0;
            bool gotText = true;
            EXPECT_EQ(Start(command, INFINITE, capture, &code, &gotText), 0);
            EXPECT_EQ(code, kUnset);
            EXPECT_FALSE(gotText);
        }
    }
    // Starts non-empty so the test sees that a failed run clears the text.
    CString text = L"old";
    EXPECT_EQ(CProcess32Info::CreateProcessAndWaitResult(nullptr, text), 0);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(CProcess32Info::CreateProcessAndNoWait(nullptr, 1, nullptr), 0);
    EXPECT_EQ(CProcess32Info::CreateProcessAndNoWait(L"", 1, L"C:\\no such folder"), 0);
    // A working folder that does not exist: not started.
    EXPECT_EQ(CProcess32Info::CreateProcessAndNoWait(L"cmd.exe /C exit", 1, L"C:\\no such folder"), 0);
    // -1 is the unlimited wait.
    DWORD code = 0;
    // static_cast<DWORD>(-1) is 0xFFFFFFFF, the same value as INFINITE, so the child runs to its
    // end and its exit code 4 comes back.
    EXPECT_EQ(Start((L"\"" + ChildPath() + L"\" exit 4").c_str(), static_cast<DWORD>(-1), true, &code), 1);
    EXPECT_EQ(code, 4u);
}

TEST(BadInput, ProcessIdsThatDoNotExistOrBelongToTheSystem) {
    // 4 is the id Windows gives its System process. Id 0 is only passed to CloseProcess and
    // GetProcessMainWnd.
    for (DWORD id : {kNoSuchProcess, DWORD(0), DWORD(4)}) {
        SCOPED_TRACE(id);
        CString path = L"old";
        if (id != 0) {
            EXPECT_EQ(CProcess32Info::GetProcessFilePathByPId(id, path), 0);
            EXPECT_EQ(CProcess32Info::IsStartedProcess(id), 0u);
            EXPECT_EQ(CProcess32Info::GetParentProcessID(id), 0u);
        }
        EXPECT_EQ(CProcess32Info::CloseProcess(id), 0);
        EXPECT_EQ(CProcess32Info::GetProcessMainWnd(id), nullptr);
    }
    PROCESSENTRY32W entry = {};
    EXPECT_EQ(CProcess32Info::GetInfo(kNoSuchProcess, entry), 0);
}

TEST(BadInput, NamesAndPaths) {
    EXPECT_EQ(CProcess32Info::IsStartedProcess(static_cast<const wchar_t*>(nullptr)), 0u);
    EXPECT_EQ(CProcess32Info::IsStartedProcessEx(nullptr), 0u);
    EXPECT_EQ(CProcess32Info::IsStartedProcess(L""), 0u);
    // No name matches nothing running, and closing by name returns 1 when nothing runs.
    EXPECT_EQ(CProcess32Info::CloseProcess(static_cast<const wchar_t*>(nullptr)), 1);  // none runs
    EXPECT_EQ(CProcess32Info::CloseProcessByPath(nullptr, nullptr), 0);
    // An exclusion list of separators only, with an empty path part, still finds nothing to close.
    EXPECT_EQ(CProcess32Info::CloseProcessByPath(L"", L"|||"), 0);
    EXPECT_EQ(CProcess32Info::CloseProcess(L"x.exe", L"\\no such folder\\", L"||a|"), 0);
    std::vector<sPROCESSINFO> found;
    // The same vector collects across all three calls, so it being empty at the end means none of
    // them added an entry.
    CProcess32Info::GetProcessesByDll(nullptr, found);
    CProcess32Info::GetProcessesByDll("", found);
    CProcess32Info::GetProcessesByDll("no_such_module_of_the_test.dll", found);
    EXPECT_TRUE(found.empty());
    CProcess32Info::CloseProcessesByDll(nullptr);
    CProcess32Info::CloseProcessesByDll("no_such_module_of_the_test.dll");

    // Folders for the command interpreter: none, and ones that would break out of the quotes.
    std::wstring exe = CopyOfChild(L"cmdguard", L"CmdGuardChild.exe");
    // A running child shows whether any of the folder strings below reaches it and ends it.
    spine_test::Process child;
    ASSERT_TRUE(StartChild(child, exe, L"sleep"));
    std::wstring marker = MakeScratchFolder(L"cmdguard_marker") + L"ran.txt";
    // Closes the quote, chains a command that writes the marker file, then reopens a quote.
    const std::wstring injected = L"C:\\x\" & echo ran > \"" + marker + L"\" & \"";
    for (const wchar_t* folder :
         {static_cast<const wchar_t*>(nullptr), L"", injected.c_str(), L"C:\\a|b", L"C:\\a<b"}) {
        EXPECT_EQ(CProcess32Info::CloseProcessByPathCmd(folder), 0);
    }
    // The missing marker and the child still alive show that no folder ran the chained command or
    // ended the child.
    EXPECT_FALSE(FileExists(marker));
    EXPECT_FALSE(ChildEnded(child, 0));
}

TEST(BadInput, SystemMembers) {
    CString message;
    // A null tool path fails and still fills in a message.
    EXPECT_EQ(CSystemInfo::IsSupportBSOpenGL(message, nullptr), 0);
    EXPECT_FALSE(message.IsEmpty());
    EXPECT_EQ(CSystemInfo::IsSupportBSOpenGL(message, L"..\\..\\no\\such\\tool.exe"), 0);
    CSystemInfo info;
    info.GetOpenGLVersion(
        reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234567)));  // not a window: no raise
    // -1, -1 is accepted as valid, while the largest int in each direction is not.
    EXPECT_EQ(CSystemInfo::IsValidDesktopResolution(-1, -1), 1);
    EXPECT_EQ(CSystemInfo::IsValidDesktopResolution(0x7FFFFFFF, 0x7FFFFFFF), 0);
    CWMIInfo wmi;
    CString text = L"old";
    // Group index 3 and -1 with no property name both fail. An empty property and a 5000-character
    // class name fail too.
    EXPECT_EQ(wmi.GetGroupItemInfo(L"Win32_BIOS", nullptr, 3, text), 0);
    EXPECT_EQ(wmi.GetGroupItemInfo(L"Win32_BIOS", nullptr, -1, text), 0);
    EXPECT_EQ(wmi.GetSingleItemInfo(L"Win32_BIOS", L"", text), 0);
    EXPECT_EQ(wmi.GetSingleItemInfo(CString(L'A', 5000), L"SerialNumber", text), 0);
}

TEST(BadInput, AThousandFailingCallsLeakNoHandle) {
    CWMIInfo wmi;
    CString text;
    std::vector<std::function<void()>> failing = {
        [] { Start(L"\"C:\\no\\such.exe\" a", INFINITE, true); },
        [] { Start(L"no_such_program_of_the_test.exe", 2000, false); },
        [] {
            CString path;
            CProcess32Info::GetProcessFilePathByPId(kNoSuchProcess, path);
        },
        [] { CProcess32Info::GetParentProcessID(kNoSuchProcess); },
        [] { CProcess32Info::CloseProcess(kNoSuchProcess); },
        [] { CProcess32Info::CloseProcessByPath(L"\\no such folder\\", nullptr); },
        [&] { wmi.GetSingleItemInfo(L"Win32_NoSuchClass", L"SerialNumber", text); },
        [&] { wmi.GetSingleItemInfo(L"Win32_BIOS", L"NoSuchProperty", text); },
    };
    // After one call of each, the count taken below already includes handles made on first use, so
    // only handles kept per call can change it.
    for (auto& call : failing) call();  // first use: lazily made objects of the system are made now
    const DWORD before = HandleCount();
    ASSERT_GT(before, 10u) << "the system counts this process's handles";
    // 1000 calls cycle through the eight failures, 125 each. Any handle kept per call would raise
    // the count.
    for (int i = 0; i < 1000; ++i) failing[i % failing.size()]();
    EXPECT_EQ(HandleCount(), before);
}

}  // namespace
