// CProcess32Info's snapshot, lookup and ending members against children the tests start
// themselves (copies of the child program under names of their own).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "sysinfo/process_snapshot.h"
#include "sysinfo_test_support.h"
#include "utilvex/process32_info.h"

namespace {

// Linear search by process id through a whole snapshot.
bool ContainsPid(const std::vector<PROCESSENTRY32W>& list, DWORD pid) {
    for (const PROCESSENTRY32W& entry : list)
        if (entry.th32ProcessID == pid) return true;
    return false;
}

std::wstring WindowTitle(HWND window) {
    // The buffer is zeroed, so a failed read gives an empty title. At most 255 characters fit,
    // plus the terminator.
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return title;
}

TEST(ProcessFind, ListInfoAndNamesOfAChild) {
    // A file name of its own means lookups by name can match only this child.
    std::wstring exe = CopyOfChild(L"find", L"FindChild.exe");
    spine_test::Process child;
    ASSERT_TRUE(StartChild(child, exe, L"sleep"));

    // The three starting entries have id 0, so the checks below can only pass on entries that
    // GetList wrote.
    std::vector<PROCESSENTRY32W> list(3);  // replaced, not appended to
    EXPECT_EQ(CProcess32Info::GetList(list), 1);
    EXPECT_TRUE(ContainsPid(list, child.Pid()));
    EXPECT_TRUE(ContainsPid(list, GetCurrentProcessId()));

    PROCESSENTRY32W entry = {};
    ASSERT_EQ(CProcess32Info::GetInfo(child.Pid(), entry), 1);
    EXPECT_STREQ(entry.szExeFile, L"FindChild.exe");
    EXPECT_EQ(entry.th32ParentProcessID, GetCurrentProcessId());
    EXPECT_EQ(CProcess32Info::GetInfo(0xFFFFFFF0, entry), 0);

    EXPECT_EQ(CProcess32Info::IsStartedProcess(L"FindChild.exe"), child.Pid());
    EXPECT_EQ(CProcess32Info::IsStartedProcess(L"findchild.exe"), 0u);  // the name form is case-sensitive
    // IsStartedProcessEx ignores case, unlike IsStartedProcess on the line above.
    EXPECT_EQ(CProcess32Info::IsStartedProcessEx(L"findchild.EXE"), child.Pid());
    EXPECT_EQ(CProcess32Info::IsStartedProcess(child.Pid()), child.Pid());
    EXPECT_EQ(CProcess32Info::GetParentProcessID(child.Pid()), GetCurrentProcessId());

    CString path;
    ASSERT_EQ(CProcess32Info::GetProcessFilePathByPId(child.Pid(), path), 1);
    // Compared without case, since the returned path's letter case may differ from the one the
    // test built.
    EXPECT_EQ(_wcsicmp(path.GetString(), exe.c_str()), 0);

    child.Kill();
    // Both lookups must report 0 straight after Kill, with no waiting.
    EXPECT_EQ(CProcess32Info::IsStartedProcess(L"FindChild.exe"), 0u);
    EXPECT_EQ(CProcess32Info::IsStartedProcessEx(L"FindChild.exe"), 0u);
}

TEST(ProcessFind, MainWindowIsTheVisibleTitledOne) {
    std::wstring exe = CopyOfChild(L"window", L"WindowChild.exe");
    spine_test::Process shown;
    // The title mixes Chinese and ASCII, so a lossy conversion would show up in the comparison
    // below.
    ASSERT_TRUE(StartChild(shown, exe, L"window \"\u7a97\u53e3 title\""));
    HWND window = nullptr;
    // Polled because the child makes its window some time after it starts. The assignment inside
    // keeps the handle that was found.
    EXPECT_TRUE(
        WaitFor([&] { return (window = CProcess32Info::GetProcessMainWnd(shown.Pid())) != nullptr; }, 10000));
    EXPECT_EQ(WindowTitle(window), L"\u7a97\u53e3 title");

    spine_test::Process hidden;
    ASSERT_TRUE(StartChild(hidden, exe, L"hiddenwindow hidden"));
    // The hidden window exists (found among all top-level windows) but is not the main window.
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(L"SysinfoChildWindow", L"hidden") != nullptr; }, 10000));
    // A process with only a hidden window has no main window, and neither does the test process.
    EXPECT_EQ(CProcess32Info::GetProcessMainWnd(hidden.Pid()), nullptr);
    EXPECT_EQ(CProcess32Info::GetProcessMainWnd(GetCurrentProcessId()), nullptr);
}

TEST(ProcessFind, ProcessesByLoadedModule) {
    std::wstring exe = CopyOfChild(L"bydll", L"DllChild.exe");
    spine_test::Process loader, plain;
    ASSERT_TRUE(StartChild(loader, exe, L"loaddll sysinfo_probe.dll"));
    ASSERT_TRUE(StartChild(plain, exe, L"sleep"));
    std::vector<sPROCESSINFO> found;
    // Cleared before each try so entries from an earlier attempt do not stay. The name is passed
    // in upper case while the child loads it in lower case, so the match ignores case.
    auto probe = [&] {
        found.clear();
        CProcess32Info::GetProcessesByDll("SYSINFO_PROBE.DLL", found);
        return !found.empty();
    };
    ASSERT_TRUE(WaitFor(probe, 10000));
    // The plain child never loaded the module, so exactly one process matches.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].th32ProcessID, loader.Pid());
    EXPECT_STREQ(found[0].szExeFile, "DllChild.exe");

    // Closing by module must end only the loader. The plain child must still run.
    CProcess32Info::CloseProcessesByDll("sysinfo_probe.dll");
    EXPECT_TRUE(ChildEnded(loader, 5000));
    EXPECT_FALSE(ChildEnded(plain, 0));
}

TEST(ProcessFind, CloseByIdAndByName) {
    std::wstring exe = CopyOfChild(L"close", L"CloseChild.exe");
    spine_test::Process byId, byName;
    ASSERT_TRUE(StartChild(byId, exe, L"sleep"));
    EXPECT_EQ(CProcess32Info::CloseProcess(byId.Pid()), 1);
    EXPECT_TRUE(ChildEnded(byId, 5000));
    DWORD code = 99;
    GetExitCodeProcess(byId.Handle(), &code);
    // A child ended by id is expected to exit with code 0.
    EXPECT_EQ(code, 0u);

    ASSERT_TRUE(StartChild(byName, exe, L"sleep"));
    EXPECT_EQ(CProcess32Info::CloseProcess(L"CloseChild.exe"), 1);
    EXPECT_TRUE(ChildEnded(byName, 5000));
    EXPECT_EQ(CProcess32Info::CloseProcess(L"CloseChild.exe"), 1);  // none runs: nothing to do
}

TEST(ProcessFind, CloseByPathPartKeepsTheExcludedEndings) {
    std::wstring a = CopyOfChild(L"tree", L"keepA.exe");
    // The folder with its trailing backslash. b and c are copies next to a, and the outside copy
    // has c's name in another folder.
    std::wstring folder = a.substr(0, a.rfind(L'\\') + 1);
    std::wstring b = folder + L"keepB.exe", c = folder + L"endC.exe";
    CopyFileW(a.c_str(), b.c_str(), FALSE);
    CopyFileW(a.c_str(), c.c_str(), FALSE);
    std::wstring outside = CopyOfChild(L"elsewhere", L"endC.exe");
    spine_test::Process pa, pb, pc, pOutside;
    ASSERT_TRUE(StartChild(pa, a, L"sleep"));
    ASSERT_TRUE(StartChild(pb, b, L"sleep"));
    ASSERT_TRUE(StartChild(pc, c, L"sleep"));
    ASSERT_TRUE(StartChild(pOutside, outside, L"sleep"));

    // Only the folder's own name, without its parent path, is passed as the path part.
    std::wstring folderName = FileNameOf(folder.substr(0, folder.size() - 1));
    // Exclusions are separated by '|' and compared without case, so KEEPA.exe keeps keepA.exe.
    // Only endC.exe inside the folder ends. Its outside namesake stays, because its path lacks the
    // folder name.
    EXPECT_EQ(CProcess32Info::CloseProcessByPath(folderName.c_str(), L"KEEPA.exe|keepB.exe"), 1);
    EXPECT_TRUE(ChildEnded(pc, 5000));
    EXPECT_FALSE(ChildEnded(pa, 0));
    EXPECT_FALSE(ChildEnded(pb, 0));
    EXPECT_FALSE(ChildEnded(pOutside, 0));
    EXPECT_EQ(CProcess32Info::CloseProcessByPath(folderName.c_str(), L"KEEPA.exe|keepB.exe"),
              0);  // none left
    // An empty name and an empty folder end nothing.
    EXPECT_EQ(CProcess32Info::CloseProcess(L"", L"", nullptr), 0);

    // With a name: only that program in the folder.
    EXPECT_EQ(CProcess32Info::CloseProcess(L"KEEPB.EXE", folderName.c_str(), nullptr), 1);
    EXPECT_TRUE(ChildEnded(pb, 5000));
    EXPECT_FALSE(ChildEnded(pa, 0));

    // Every program whose name is found in the folder tree, through the command interpreter.
    EXPECT_EQ(CProcess32Info::CloseProcessByPathCmd(folder.substr(0, folder.size() - 1).c_str()), 1);
    EXPECT_TRUE(ChildEnded(pa, 10000));
    EXPECT_TRUE(ChildEnded(pOutside, 10000));  // same name as endC.exe in the tree
}

TEST(ProcessFind, ManyThreadsShareTheListSafely) {
    std::wstring exe = CopyOfChild(L"threads", L"ThreadsChild.exe");
    spine_test::Process child;
    ASSERT_TRUE(StartChild(child, exe, L"sleep"));
    // The threads start only once the child appears in lookups, so a miss during the run counts as
    // bad rather than as a late start.
    ASSERT_TRUE(WaitFor([&] { return CProcess32Info::IsStartedProcess(L"ThreadsChild.exe") != 0; }, 5000));
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    // 8 threads make 40 calls each, rotating by (t + i) % 3 so that different lookups run at the
    // same time. bad counts every wrong result across all threads.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                std::vector<PROCESSENTRY32W> list;
                PROCESSENTRY32W entry = {};
                switch ((t + i) % 3) {
                    case 0:
                        if (!CProcess32Info::GetList(list) || !ContainsPid(list, child.Pid()) ||
                            !ContainsPid(list, GetCurrentProcessId()))
                            ++bad;
                        for (const PROCESSENTRY32W& e : list)
                            if (e.dwSize != sizeof(e) || wcsnlen(e.szExeFile, MAX_PATH) == MAX_PATH) ++bad;
                        break;
                    case 1:
                        if (CProcess32Info::IsStartedProcess(L"ThreadsChild.exe") != child.Pid()) ++bad;
                        break;
                    default:
                        if (!CProcess32Info::GetInfo(child.Pid(), entry) ||
                            wcscmp(entry.szExeFile, L"ThreadsChild.exe"))
                            ++bad;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(ProcessFind, HolderThreadStopsOnRequest) {
    StopProcess32CheckThead();  // never started: returns at once

    // The holder's own refresh loop, on a holder of this test (the library never starts its own).
    CThreadGetProcessInfo holder;
    // The first Start returns 0. A second one, while the thread runs, returns 1.
    EXPECT_EQ(holder.Start(), 0);
    EXPECT_EQ(holder.Start(), 1);
    bool listed = false;
    EXPECT_TRUE(WaitFor(
        [&] {
            // Polled because the list may not yet hold this process when the thread has just
            // started.
            holder.WithFreshList([&](const std::vector<PROCESSENTRY32W>& list) {
                listed = ContainsPid(list, GetCurrentProcessId());
            });
            return listed;
        },
        5000));
    // StopAndWait returns 1 when it stops the running thread, and again when called on a stopped
    // one.
    EXPECT_EQ(holder.StopAndWait(), 1);
    EXPECT_FALSE(holder.IsRunning());
    EXPECT_EQ(holder.StopAndWait(), 1);
}

}  // namespace
