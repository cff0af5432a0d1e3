// Connects the window's input forwarding to its sources: the video surface's child window (touches)
// and the media library's clipboard callback (the phone's copied text).
#pragma once

#include <windows.h>

#include <string>

// Called once the screen window exists (window thread).
void InstallInputForwarding();

// Reads the committed result of the input method; the default asks the window's input context.
// Tests replace it: the input method does not compose without a real one.
using ImeResultReader = bool (*)(HWND window, std::string* result);
void SetImeResultReader(ImeResultReader reader);
