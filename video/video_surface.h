// CVedioUI: the phone's live screen inside the screen window. The control owns a native child
// window ("BUTTON" class, name "vedio") into which the stream player draws the decoded video;
// while no video plays, the child shows a status text on black and, after a failure, the failure
// picture with the retry button.
//
// Threads: everything here runs on the window thread except the start of the stream
// (CStartVedioThread) and what the player calls back. The player handle and its socket are the
// only fields the start thread writes; they are single atomics, there is no lock.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "ui/control.h"

class CVedioUI;
class CStartVedioThread;
struct StartVideoLink;

// What the surface needs of the window that holds it (the screen window in the program).
class IVideoHost {
public:
    virtual ~IVideoHost() = default;
    // The stream was opened and plays from now on (start thread): open the control channel.
    virtual void OnVideoOpened() = 0;
    // The retry button was pressed (window thread).
    virtual void OnRetryPressed() = 0;
    // Every message of the child window comes here first (window thread), before the surface's
    // own handling: the mouse becomes touches, keys go on to the window. True means handled, and
    // `result` is then returned. A left press on the retry button is acted on first and then
    // handed here like any press.
    virtual bool OnChildMessage(CVedioUI& surface, HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT* result) = 0;
};

class CVedioUI : public ui::CControlUI {
public:
    // Texts drawn while no video plays (ANSI code page).
    static const char* const kLoadingText;        // "设备画面加载中..."
    static const char* const kUnsupportedText;    // "投屏开启失败\n环境暂不支持"
    static const char* const kConnectFailedText;  // "连接失败"
    static const char* const kIdleCutText;        // "您长时间未操作，已断开视频连接"
    static const char* const kFailImage;          // "screen\videofail.png"
    static const char* const kRetryImage;         // "screen\videoretry.png"

    // `host` is owned by the surface.
    explicit CVedioUI(std::unique_ptr<IVideoHost> host);
    ~CVedioUI() override;

    const char* GetClass() const override { return "VedioUI"; }
    void* GetInterface(const char* name) override;

    // ---- the stream ----
    // Stores host and first message; starts the stream only while the status is Live, no start
    // thread runs and no player is open.
    void StartVideo(const std::string& host, const std::string& firstMsg);
    // Changes the status (SurfaceStatus); false when it already was `status` and not `force`.
    bool SetStatus(int status, bool force);
    int GetStatus() const { return status_.load(); }
    const std::string& GetStatusText() const { return statusText_; }
    // Orientation value 0..3 handed to the player (0: no turn).
    void SetRotation(int value);
    int GetRotation() const { return rotation_.load(); }
    // Gives the player the child's client size and the rotation (any thread).
    void ApplyPlayerRect();
    // Closes an open player.
    void ClosePlayer();
    bool IsPlayerOpen() const { return player_.load() != nullptr; }
    bool IsStartRunning() const;
    const std::string& GetHost() const { return host_; }
    const std::string& GetFirstMsg() const { return firstMsg_; }

    // ---- for the input forwarding ----
    HWND GetChildWindow() const { return child_; }
    // Rectangle of the drawn picture in the child's client area; false while no picture is drawn.
    bool GetPictureRect(RECT* rect) const;
    // Size of the stream's pictures; false while unknown.
    bool GetVideoSize(int* width, int* height) const;
    // True when a press at this point of the child's client area hits the retry button while it
    // is shown.
    bool HitsRetryButton(POINT childPoint) const;

    // ---- toolkit ----
    void DoInit() override;
    void SetPos(RECT rc) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void DoPaint(ui::CRender& render, const RECT& paint) override;

    // The surface of a child window, or nullptr.
    static CVedioUI* FromChildWindow(HWND child);

private:
    friend class CStartVedioThread;
    // What the child window's user data points to.
    struct ChildContext {
        CVedioUI* surface;  // borrowed: the surface owns the context
    };

    void CreateChildWindow();
    void DestroyChildWindow();
    void UpdateChildVisibility();
    void RepaintAll();
    void PaintChild(HWND hwnd);
    void OnStartFinished(bool opened);
    void OnRetryPress(POINT childPoint);
    static LRESULT CALLBACK ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleChildMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    std::unique_ptr<IVideoHost> host_ptr_;       // owned
    std::string host_;                           // video address given last to StartVideo
    std::string firstMsg_;                       // first message given last to StartVideo
    std::atomic<void*> player_{nullptr};         // player handle; written by the start thread
    std::atomic<int> playerSocket_{0};           // socket the player stored
    std::shared_ptr<StartVideoLink> startLink_;  // shared with a running start thread
    std::atomic<int> status_{0};
    std::string statusText_;
    std::atomic<int> rotation_{3};
    HWND child_ = nullptr;  // owned native child
    WNDPROC childPrevProc_ = nullptr;
    std::unique_ptr<ChildContext> childContext_;  // owned; its address is in GWLP_USERDATA
};
