// Drives the real open-file dialog: the code under test opens it on a thread of its own (as the
// media library's callback thread would) while the test thread, which owns the owner window,
// pumps messages, finds the dialog and presses its buttons.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// What a run saw of the dialog.
struct DialogRun {
    bool finished = false;       // `work` returned within the time limit
    bool dialogSeen = false;     // a dialog titled "选择文件" of this process appeared
    HWND dialogOwner = nullptr;  // its owner window
    std::string fileTypes;       // the selected entry of its file-type list
};

// Runs `work` on a new thread and pumps this thread's messages until it returns (at most
// `timeoutMs`). When a dialog titled "选择文件" of this process shows, `drive` is called once
// with it on this thread. A dialog still open at the time limit is cancelled.
DialogRun RunWithDialog(const std::function<void()>& work, const std::function<void(HWND)>& drive,
                        DWORD timeoutMs = 20000);

// The dialog's file-name field (an edit, or the edit inside the file-name combo box).
HWND FileNameEdit(HWND dialog);
// Puts `text` into the file-name field and presses OK.
void EnterFileName(HWND dialog, const std::string& text);
// Presses Cancel.
void PressCancel(HWND dialog);
