// What the controller needs of the screen window, the one visible window of the program.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "common/launch_params.h"
#include "common/parent_link.h"

class IScreenWindow {
public:
    virtual ~IScreenWindow() = default;

    // Creates the window (no parent, caption "szDevName"), shows it and gives it the focus.
    // False when the window cannot be created.
    virtual bool CreateAndShow() = 0;
    // Starts the live video, or in preview mode the media library's control channel.
    virtual void StartVideoOrPreview() = 0;
    // The window, or nullptr before CreateAndShow and after it was destroyed.
    virtual HWND Handle() const = 0;
    // "nWinID" and "nOrderID" of the window's live launch parameters. Any thread may call.
    virtual void CurrentIds(int& nWinID, int& nOrderID) const = 0;

    // The recording actions bound to F4, F5 and F6; each checks the window mode itself.
    virtual void RecordingStartAction() = 0;
    virtual void RecordingPauseAction() = 0;
    virtual void RecordingStopAction() = 0;

    // The system clipboard changed (the controller is the clipboard viewer).
    virtual void OnClipboardChanged() = 0;
};

// Makes the screen window object for the parsed launch parameters and the launch text as received.
// `parent` is borrowed: the controller's outbound queue, which outlives the screen window.
std::unique_ptr<IScreenWindow> CreateScreenWindow(const LaunchParams& params, const std::string& launchText,
                                                  IParentLink& parent);
