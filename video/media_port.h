// The one way from the libraries' threads to the phone window. The media library's callbacks,
// the stream player's error reports and the preview requests run on threads of their own and may
// come while the window is being made or after it went; they reach the window only through this
// port, and only while the window is attached to it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "common/launch_params.h"

// What those threads need of the window. Every member may be called from any thread.
class IMediaWindow {
public:
    virtual ~IMediaWindow() = default;
    // Copies of the window's live launch values and launch text.
    virtual LaunchParams Params() const = 0;
    virtual std::string LaunchText() const = 0;
    // The native window: where the hand-overs are posted (interfaces/parent_messages.h).
    virtual HWND Window() const = 0;
    // The video surface exists.
    virtual bool HasSurface() const = 0;
    // The shell console's window, or nullptr; a console that was started is handed in here.
    virtual HWND ConsoleWindow() const = 0;
    virtual void SetConsoleWindow(HWND console) = 0;
    // The controller window: the sender named in the texts to the console.
    virtual HWND ControllerWindow() const = 0;
    // Queues a text for the parent client (kinds: ParentPost of common/parent_link.h).
    virtual void PostToParent(int kind, const std::string& text) = 0;
    // Shows a preview picture file; called on the window's thread (through a posted task).
    virtual void ShowPreviewPicture(const std::string& path) = 0;
};

namespace media_port {

// The window attaches itself once its native window exists and detaches before it goes (window
// thread). Detach waits for a call that is using the window.
void Attach(IMediaWindow* window);
void Detach(IMediaWindow* window);

// Calls `use` with the attached window, holding the port for the call: `use` must be short and
// must not wait for the window's thread. False (nothing called) when no window is attached.
bool With(const std::function<void(IMediaWindow& window)>& use);

}  // namespace media_port
