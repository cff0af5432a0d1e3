// How the program's other threads hand work to a window's thread: they post a message to the
// window, and only the window's thread acts on it. A message either carries a number that the
// window handles itself (the screen window's numbers are in interfaces/parent_messages.h), with a
// text in wParam when it needs one (PostTextMessage) or a result object of a worker in wParam or
// lParam (PostObjectInWParam, PostObjectInLParam), or a closure (PostWindowTask) that the window
// runs when it receives kWindowTaskMessage (RunPostedTask).
//
// The receiving window takes a text, a task or an object only when this process posted it: the
// same message number sent by another program carries a value that is no text or task of ours,
// and reading, running or freeing it would bring the program down.
//
// Whatever was posted belongs to the receiver once it takes it. A window that goes before it took
// its messages never will: each post first frees what earlier posts left for windows that no longer
// exist (FreeOrphanedPosts), so a result that arrives after its dialog closed is not kept forever.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace window_post_detail {
// The core of the posts below: registers `value` (freed with `free`) as posted to `window` under
// `typeKey` and posts `message` with it in wParam (inLParam false; lParam = `other`) or in lParam
// (wParam = `other`); when the post fails, frees it again.
bool PostOwned(HWND window, UINT message, void* value, const void* typeKey, void (*free)(void*), bool inLParam,
               uintptr_t other);
// The value posted under `typeKey` as this parameter, now the caller's; nullptr when it is none.
void* TakeOwned(uintptr_t param, const void* typeKey);
// One address per type, to tell posted objects of different types apart.
template <class T>
const void* TypeKey() {
    static const char key = 0;
    return &key;
}
template <class T>
void Free(void* value) {
    delete static_cast<T*>(value);
}
}  // namespace window_post_detail

// Posts `message` with `object` in wParam and `lParam` as given. The receiver takes the object with
// TakePostedObject<T>(wParam). False (the object freed here) when there is no window or the message
// cannot be posted.
template <class T>
bool PostObjectInWParam(HWND window, UINT message, std::unique_ptr<T> object, LPARAM lParam = 0) {
    return window_post_detail::PostOwned(window, message, object.release(), window_post_detail::TypeKey<T>(),
                                         &window_post_detail::Free<T>, false, static_cast<uintptr_t>(lParam));
}
// The same with `wParam` as given and the object in lParam (TakePostedObject<T>(lParam)).
template <class T>
bool PostObjectInLParam(HWND window, UINT message, WPARAM wParam, std::unique_ptr<T> object) {
    return window_post_detail::PostOwned(window, message, object.release(), window_post_detail::TypeKey<T>(),
                                         &window_post_detail::Free<T>, true, static_cast<uintptr_t>(wParam));
}

// The object of type T posted with one of the above as this parameter (wParam or lParam), now
// owned by the caller; nullptr when the value is no such object of this process (or was taken or
// freed already).
template <class T>
std::unique_ptr<T> TakePostedObject(uintptr_t param) {
    return std::unique_ptr<T>(static_cast<T*>(window_post_detail::TakeOwned(param, window_post_detail::TypeKey<T>())));
}

// Frees every text and object posted to a window that no longer exists and not taken (its
// messages went with it). Returns how many were freed. Each post calls it; shutdown calls it once
// more after the windows went.
size_t FreeOrphanedPosts();
// How many texts, tasks and objects wait to be taken.
size_t OutstandingPosts();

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
