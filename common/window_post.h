// How the program's other threads hand work to a window's thread: they post a message to the
// window, and only the window's thread acts on it. A message either carries a number that the
// window handles itself (the screen window's numbers are in interfaces/parent_messages.h), with a
// text in wParam when it needs one (PostTextMessage), or a closure (PostWindowTask) that the
// window runs when it receives kWindowTaskMessage (RunPostedTask).
//
// The receiving window takes a text or a task only when this process posted it: the same message
// number sent by another program carries a value that is no text or task of ours, and reading,
// running or freeing it would bring the program down.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

// Copies the text and posts `message` with the copy in wParam; the copy is dropped again when
// the message cannot be posted. False in that case.
bool PostTextMessage(HWND window, UINT message, const std::string& text);

// The text posted with PostTextMessage as this wParam, now owned by the caller; nullptr when the
// value is not such a text (or was taken already).
std::unique_ptr<char[]> TakePostedText(WPARAM wParam);

// The message that carries a task (lParam).
constexpr UINT kWindowTaskMessage = WM_APP + 0x120;

// Posts `task` to run on the window's thread. False (the task dropped unrun) when there is no
// window or the message cannot be posted. A task still queued when the window goes is never run;
// its closure is not freed either (the process is ending then).
bool PostWindowTask(HWND window, std::function<void()> task);

// For the window's handling of kWindowTaskMessage: runs the task posted with this lParam and
// frees it. False (nothing run) when the value is no task this process posted.
bool RunPostedTask(LPARAM lParam);
