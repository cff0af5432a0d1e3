// A toolkit window: a native top-level window without system frame whose content is a tree of
// controls built from an XML layout of the skin. It drags by its caption area, resizes by its
// borders within minimum and maximum sizes, draws an optional drop shadow, feeds mouse and
// keyboard input to the controls, shows their tooltips and delivers their notify events to
// Notify. Derive from it, name the window class and the layout, and override what you need.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/control.h"

namespace Gdiplus {
class Bitmap;
class Graphics;
}  // namespace Gdiplus

namespace ui {

class COptionUI;
class CShadowWindow;

class CSkinWindow {
public:
    CSkinWindow();
    virtual ~CSkinWindow();
    CSkinWindow(const CSkinWindow&) = delete;
    CSkinWindow& operator=(const CSkinWindow&) = delete;

    // ---- what a window declares ----
    virtual const char* GetWindowClassName() const = 0;
    // Layout file in the skin ("MessageBox.xml"); empty: the window builds its tree in code
    // (SetRoot) inside InitWindow.
    virtual std::string GetSkinFile() = 0;
    // Builder callback: a control for a layout type the toolkit does not know, or nullptr.
    virtual CControlUI* CreateControl(const std::string& type);
    // Called once the layout is built and attached (the window exists, not yet shown).
    virtual void InitWindow() {}
    // Named events of the controls. The default handles "click" on "closebtn" (close),
    // "minbtn" (minimise), "maxbtn" and "restorebtn".
    virtual void Notify(TNotifyUI& msg);
    // Sees every message first; set handled to skip the toolkit's own handling.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    // Called after the native window is gone (WM_NCDESTROY); the object may delete itself here.
    virtual void OnFinalMessage(HWND hwnd);

    // ---- native window ----
    // Creates the window; a zero size takes the layout's size. Returns nullptr on failure.
    HWND Create(HWND owner, const char* windowText, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = 0, int cy = 0);
    HWND GetHWND() const { return hwnd_; }
    static CSkinWindow* FromHandle(HWND hwnd);
    // Shows the window and runs a message loop until it is destroyed; the owner is disabled
    // meanwhile. Returns the value given to Close. A WM_QUIT ends the loop and is posted again.
    UINT ShowModal();
    // Runs the message loop of this thread until the window is destroyed, without showing it or
    // disabling its owner (a hidden main window). Each message passes PreTranslateMessage first.
    UINT RunMessageLoop();
    bool IsModal() const { return modal_; }
    // Asks the window to close (posts WM_CLOSE with the result as its first parameter).
    void Close(UINT result = IDOK);
    void ShowWindow(bool show = true, bool activate = true);
    // Centres the window over its owner (or the work area when there is none or it is hidden).
    void CenterWindow();
    void SetIcon(UINT resourceId);
    void ResizeClient(int cx, int cy);

    // ---- the control tree ----
    CControlUI* GetRoot() const { return root_.get(); }
    // Takes ownership of a tree built in code.
    void SetRoot(CControlUI* root);
    CControlUI* FindControl(const std::string& name) const;
    CControlUI* FindControlAt(POINT pt) const;
    // True while the control belongs to this window's tree (for callbacks that may outlive it).
    bool ContainsControl(const CControlUI* control) const;
    template <class T>
    T* Find(const std::string& name) const {
        return dynamic_cast<T*>(FindControl(name));
    }

    // ---- window attributes (from the layout's Window element, or code) ----
    SIZE GetInitSize() const { return initSize_; }
    void SetInitSize(SIZE size) { initSize_ = size; }
    SIZE GetMinInfo() const { return minInfo_; }
    SIZE GetMaxInfo() const { return maxInfo_; }
    void SetMinInfo(int cx, int cy);
    void SetMaxInfo(int cx, int cy);
    RECT GetCaptionRect() const { return caption_; }
    void SetCaptionRect(RECT rc) { caption_ = rc; }  // left, top, right inset; bottom = height
    RECT GetSizeBox() const { return sizeBox_; }
    void SetSizeBox(RECT rc) { sizeBox_ = rc; }
    void SetShadow(bool enabled);
    // Rounds the window's corners (radius in pixels; 0: square).
    void SetRoundCorner(int radius);
    bool HasShadow() const { return shadowWanted_; }
    // A window attribute by its layout name; false when unknown.
    virtual bool SetWindowAttribute(const std::string& name, const std::string& value);

    // ---- fonts (the layout's font list) ----
    // Adds font `id`; name in the ANSI code page, size in pixels. The default font serves -1 and
    // unknown ids.
    void AddFont(int id, const std::string& name, int size, bool bold, bool underline, bool italic,
                 bool isDefault);
    HFONT GetFontHandle(int id) const;
    // True when the font draws digits and Latin letters itself.
    bool HasLatinGlyphs(HFONT font);

    // ---- services for controls ----
    void SendNotify(TNotifyUI& msg);
    void InvalidateRect(const RECT& rc);
    void NeedLayout();
    void LayoutNow();
    void SetFocusControl(CControlUI* control);
    CControlUI* GetFocusControl() const { return focus_; }
    CControlUI* GetHotControl() const { return hot_; }
    // Control timers: WM_TIMER reaches the control as EventType::Timer with the id in wParam.
    bool SetTimer(CControlUI* control, UINT id, UINT elapse);
    void KillTimer(CControlUI* control, UINT id);
    // Forget a control (and everything below it) that leaves the tree or the screen.
    void ReapControl(CControlUI* control, bool destroyed = true);
    // Deletes a removed control after the current message.
    void DelayedDelete(CControlUI* control);
    HDC GetMeasureDC();
    void AddOptionToGroup(const std::string& group, COptionUI* option);
    void RemoveOptionFromGroup(const std::string& group, COptionUI* option);
    std::vector<COptionUI*> GetOptionGroup(const std::string& group) const;

    // Draws the whole window content into a DC (printing, pictures in tests).
    void PaintTo(HDC dc);

    // For the program's message loop: lets toolkit windows see keyboard messages first.
    // True when the message was consumed.
    static bool PreTranslateMessage(const MSG* msg);

protected:
    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    bool RegisterWindowClass();
    void OnCreate();
    LRESULT OnNcHitTest(LPARAM lParam);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnPaint();
    void ApplyRoundCorner();
    void PaintBuffer(const RECT& rc);
    bool EnsureBuffer(int cx, int cy);
    void ReleaseBuffer();
    // Mouse and keyboard (skin_window_input.cpp).
    bool HandleInput(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void SetHot(CControlUI* control, POINT pt);
    void UpdateToolTip(bool show);
    void DispatchEvent(CControlUI* control, EventType type, POINT pt, WPARAM wParam = 0, LPARAM lParam = 0);
    void FlushDelayedDeletes();
    static bool IsInside(CControlUI* control, CControlUI* subtree);

    HWND hwnd_ = nullptr;
    std::unique_ptr<CControlUI> root_;
    std::vector<std::unique_ptr<CControlUI>> pendingDeletes_;
    SIZE initSize_{0, 0};
    SIZE minInfo_{0, 0};
    SIZE maxInfo_{0, 0};
    RECT caption_{0, 0, 0, 0};
    RECT sizeBox_{0, 0, 0, 0};
    bool shadowWanted_ = false;
    int roundCorner_ = 0;
    std::unique_ptr<CShadowWindow> shadow_;
    bool needLayout_ = true;
    bool modal_ = false;
    bool destroyed_ = false;
    bool sizeGiven_ = false;  // Create got a size; else the layout's size applies
    UINT modalResult_ = 0;
    int messageDepth_ = 0;

    struct Font {
        int id;
        HFONT handle;  // owned
    };
    std::vector<Font> fonts_;
    HFONT defaultFont_ = nullptr;  // owned

    // Input state: borrowed pointers into the tree, cleared by ReapControl.
    CControlUI* hot_ = nullptr;
    CControlUI* pushed_ = nullptr;
    CControlUI* focus_ = nullptr;
    CControlUI* tooltipControl_ = nullptr;
    bool trackingMouse_ = false;
    HWND tooltip_ = nullptr;  // owned tooltip window

    struct Timer {
        CControlUI* control;  // borrowed
        UINT id;
    };
    std::map<UINT_PTR, Timer> timers_;  // native id -> control timer
    UINT_PTR nextTimerId_ = 0x7F000000;
    std::map<std::string, std::vector<COptionUI*>> optionGroups_;  // borrowed options

    // Back buffer (owned GDI objects).
    HDC bufferDc_ = nullptr;
    HBITMAP bufferBitmap_ = nullptr;
    HGDIOBJ bufferOld_ = nullptr;
    void* bufferBits_ = nullptr;
    SIZE bufferSize_{0, 0};
    std::unique_ptr<Gdiplus::Bitmap> surface_;     // GDI+ view of the back buffer
    std::unique_ptr<Gdiplus::Graphics> graphics_;  // drawing on surface_
    HDC measureDc_ = nullptr;
};

}  // namespace ui
