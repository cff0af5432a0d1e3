// CScreenVideo: the phone window's video. It makes the surface control for the layout type
// "Vedio" and is the surface's host (IVideoHost); it starts the video, or in preview mode the
// media library's control channel, stops it, and carries out the error display (message 3055).
#pragma once

#include <atomic>
#include <memory>

#include "ui/control.h"

class CScreenDlg;
class CVedioUI;

class CScreenVideo {
public:
    // `screen` is borrowed: the window that owns this object.
    explicit CScreenVideo(CScreenDlg& screen) : screen_(screen) {}
    CScreenVideo(const CScreenVideo&) = delete;
    CScreenVideo& operator=(const CScreenVideo&) = delete;

    // Makes the surface for the window's "Vedio" control; the control tree owns it.
    ui::CControlUI* CreateSurface();
    // The layout's "Vedio" control has been built.
    bool SurfaceMade() const { return surfaceMade_; }
    // The surface, or nullptr (before the layout and once the window went). Any thread.
    CVedioUI* Surface() const { return surface_.load(); }
    // The window's control tree is gone with its native window.
    void ForgetSurface() { surface_ = nullptr; }

    // Starts the live video, or in preview mode the media library's control channel.
    void StartVideoOrPreview();
    // Closes the control channel and the player; the surface shows `status` (SurfaceStatus).
    void StopVideo(int status);
    // Error display of a JSON note posted as message 3055.
    void ShowErrorNote(std::unique_ptr<char[]> text);
    // Status of the surface; Stopped when there is none. Any thread.
    int StatusNow() const;
    // Hands the orientation to the surface (and so to the player).
    void SetRotation(int value);

private:
    CScreenDlg& screen_;                       // borrowed
    std::atomic<CVedioUI*> surface_{nullptr};  // owned by the control tree
    bool surfaceMade_ = false;
};
