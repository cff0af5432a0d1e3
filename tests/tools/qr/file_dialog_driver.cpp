/*
 * RunWithDialog starts the work on a worker thread and loops on the calling thread, pumping
 * messages in 20 ms slices until the worker sets a manual-reset event. While looping it looks for
 * this process's dialog by class and title; the first time the dialog is visible with a name
 * field, it records the owner and the selected file type and calls drive once. EnterFileName and
 * PressCancel post WM_COMMAND so the dialog acts on them on its own thread. At the time limit an
 * open dialog is cancelled and the worker gets two more seconds to return.
 */
#include "file_dialog_driver.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <dlgs.h>

#include <atomic>
#include <thread>

namespace {

// Enumerates top-level windows of every process, so a dialog with the same title in another
// process is skipped by the process check; the first match of this process wins.
HWND FindDialogOfThisProcess() {
    HWND found = nullptr;
    // "选择文件" as the program's title, ANSI.
    for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", "选择文件"); w != nullptr;
         w = FindWindowExA(nullptr, w, "#32770", "选择文件")) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId()) {
            found = w;
            break;
        }
    }
    return found;
}

// Returns after ms, or as soon as done is signalled; each wait covers only the time left.
void PumpFor(DWORD ms, HANDLE done) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return;
        if (done != nullptr) {
            if (MsgWaitForMultipleObjects(1, &done, FALSE, ms - elapsed, QS_ALLINPUT) == WAIT_OBJECT_0)
                return;
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
        }
    }
}

// cmb1 is the file-type list; the result is empty when the list is missing, has no selection or
// has empty text.
std::string SelectedFileType(HWND dialog) {
    HWND combo = GetDlgItem(dialog, cmb1);
    if (combo == nullptr) return std::string();
    const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return std::string();
    const LRESULT len = SendMessageA(combo, CB_GETLBTEXTLEN, index, 0);
    if (len == CB_ERR || len <= 0) return std::string();
    // One extra byte holds the terminator that CB_GETLBTEXT writes, and it is trimmed afterwards.
    std::string text(static_cast<size_t>(len) + 1, '\0');
    SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(len));
    return text;
}

// The visible edit of the file-name field: the dialog's own edt1, or the edit inside the
// file-name combo box (cmb13, an extended combo box holding a combo box holding the edit).
BOOL CALLBACK FindNameEdit(HWND w, LPARAM result) {
    char cls[16] = {};
    // A 16-character buffer cuts longer class names short, but "Edit" still compares whole.
    GetClassNameA(w, cls, sizeof cls);
    const int id = GetDlgCtrlID(w);
    if (lstrcmpiA(cls, "Edit") == 0 && (id == edt1 || id == cmb13) && IsWindowVisible(w)) {
        *reinterpret_cast<HWND*>(result) = w;
        // Returning FALSE stops the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FileNameEdit(HWND dialog) {
    HWND edit = nullptr;
    // EnumChildWindows visits every descendant, so the edit nested inside cmb13 is found too; the
    // result stays nullptr when there is none.
    EnumChildWindows(dialog, FindNameEdit, reinterpret_cast<LPARAM>(&edit));
    return edit;
}

void EnterFileName(HWND dialog, const std::string& text) {
    HWND edit = FileNameEdit(dialog);
    ASSERT_NE(edit, nullptr) << "no file-name field in the dialog";
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // OK is posted rather than sent, so this thread goes on pumping while the dialog closes and
    // the worker returns.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

void PressCancel(HWND dialog) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

DialogRun RunWithDialog(const std::function<void()>& work, const std::function<void(HWND)>& drive,
                        DWORD timeoutMs) {
    DialogRun run;
    // Manual reset keeps the event signalled, so every later check still sees it.
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] {
        work();
        SetEvent(done);
    });
    const DWORD start = GetTickCount();
    bool driven = false;
    while (WaitForSingleObject(done, 0) != WAIT_OBJECT_0) {
        // On timeout the dialog is cancelled and this thread pumps for up to 2 s so the worker can
        // return.
        if (GetTickCount() - start > timeoutMs) {
            ADD_FAILURE() << "the dialog's thread did not end within " << timeoutMs << " ms";
            if (HWND dialog = FindDialogOfThisProcess()) PressCancel(dialog);
            PumpFor(2000, done);
            break;
        }
        if (!driven) {
            HWND dialog = FindDialogOfThisProcess();
            // Driven once it shows with its file-name field in place.
            if (dialog != nullptr && IsWindowVisible(dialog) && FileNameEdit(dialog) != nullptr) {
                run.dialogSeen = true;
                run.dialogOwner = GetWindow(dialog, GW_OWNER);
                run.fileTypes = SelectedFileType(dialog);
                driven = true;
                PumpFor(100, nullptr);  // let the dialog finish its start-up messages
                if (drive) drive(dialog);
            }
        }
        PumpFor(20, done);
    }
    // Checked again because the timeout path leaves the loop without the event being set.
    run.finished = WaitForSingleObject(done, 0) == WAIT_OBJECT_0;
    if (run.finished) {
        worker.join();
    } else {
        // Joining a thread stuck in a modal dialog would never return.
        worker.detach();  // stuck in the dialog; the test has failed already
    }
    CloseHandle(done);
    return run;
}
