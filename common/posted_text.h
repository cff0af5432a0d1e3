// Texts handed to a window in the wParam of a posted message. The receiving window takes a text
// only when this process posted it: the same message number sent by another program carries a
// value that is no text of ours, and reading or freeing it would bring the program down.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

// Copies the text and posts `message` with the copy in wParam; the copy is dropped again when
// the message cannot be posted. False in that case.
bool PostTextMessage(HWND window, UINT message, const std::string& text);

// The text posted with PostTextMessage as this wParam, now owned by the caller; nullptr when the
// value is not such a text (or was taken already).
std::unique_ptr<char[]> TakePostedText(WPARAM wParam);
