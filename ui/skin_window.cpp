/*
 * Implements the frameless toolkit window: it registers one window class per name, routes every
 * native message through a static procedure to the object, and builds the control tree from the
 * skin layout when WM_CREATE arrives. WindowProc passes each message first to HandleMessage, then
 * to HandleInput, and only then to its own frame, painting, sizing and shutdown handling. Controls
 * reach back into the window for fonts, timers, focus, option groups and deferred deletion. A
 * control removed during a message is only queued. It is deleted once the outermost nested message
 * returns, which messageDepth_ tracks.
 */
#include "ui/skin_window.h"

#include <algorithm>
#include <cstdlib>

#include "ui/button.h"
#include "ui/code_page.h"
#include "ui/container.h"
#include "ui/gdiplus_include.h"
#include "ui/edit.h"
#include "ui/layout_builder.h"
#include "ui/log.h"
#include "ui/shadow.h"
#include "ui/text.h"

namespace ui {

CSkinWindow::CSkinWindow() = default;

CSkinWindow::~CSkinWindow() {
    // User data is cleared before DestroyWindow. Messages sent during destruction then reach
    // DefWindowProcA only, so the WM_DESTROY and WM_NCDESTROY branches and OnFinalMessage do not
    // run for this object.
    if (hwnd_ && IsWindow(hwnd_)) {
        // The object goes first: detach so that late messages do not reach a dead object.
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    hwnd_ = nullptr;
    // The tree and the queued controls are destroyed before the fonts, the back buffer and the
    // measure DC are released.
    root_.reset();
    pendingDeletes_.clear();
    for (Font& font : fonts_) DeleteObject(font.handle);
    if (defaultFont_) DeleteObject(defaultFont_);
    ReleaseBuffer();
    if (measureDc_) DeleteDC(measureDc_);
}

CControlUI* CSkinWindow::CreateControl(const std::string& /*type*/) {
    return nullptr;
}

void CSkinWindow::Notify(TNotifyUI& msg) {
    if (msg.type != "click" || !msg.sender) return;
    const std::string& name = msg.sender->GetName();
    if (name == "closebtn")
        Close(IDCANCEL);
    else if (name == "minbtn")
        ::ShowWindow(hwnd_, SW_MINIMIZE);
    else if (name == "maxbtn")
        ::ShowWindow(hwnd_, SW_MAXIMIZE);
    else if (name == "restorebtn")
        ::ShowWindow(hwnd_, SW_RESTORE);
}

LRESULT CSkinWindow::HandleMessage(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

void CSkinWindow::OnFinalMessage(HWND) {}

CSkinWindow* CSkinWindow::FromHandle(HWND hwnd) {
    // Gives nullptr before WM_NCCREATE has stored the pointer, and after WM_NCDESTROY or the
    // destructor has cleared it.
    return hwnd ? reinterpret_cast<CSkinWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)) : nullptr;
}

bool CSkinWindow::RegisterWindowClass() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof(existing);
    // A class already registered in this process under the same name is reused as it is.
    if (GetClassInfoExA(instance, GetWindowClassName(), &existing)) return true;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &CSkinWindow::StaticWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = GetWindowClassName();
    // ERROR_CLASS_ALREADY_EXISTS is accepted in case another registration came in between the
    // lookup and this call.
    if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        Log("ui: window class %s cannot be registered (%lu)", GetWindowClassName(), GetLastError());
        return false;
    }
    return true;
}

HWND CSkinWindow::Create(HWND owner, const char* windowText, DWORD style, DWORD exStyle, int x, int y, int cx,
                         int cy) {
    // A second Create on a live window fails. A window recreated after destruction starts with
    // destroyed_ cleared, so RunMessageLoop can run again.
    if (hwnd_ || !RegisterWindowClass()) return nullptr;
    destroyed_ = false;
    // Child windows (edits, video) must not be painted over by the window's own drawing.
    style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    // Example: Create with cx=0 and cy=0 makes a 0x0 window. If the layout gives size "400,300",
    // OnCreate then resizes it to 400x300.
    sizeGiven_ = cx > 0 && cy > 0;
    HWND hwnd =
        CreateWindowExA(exStyle, GetWindowClassName(), windowText ? windowText : "", style, x, y,
                        cx > 0 ? cx : 0, cy > 0 ? cy : 0, owner, nullptr, GetModuleHandleA(nullptr), this);
    if (!hwnd) {
        Log("ui: window %s cannot be created (%lu)", GetWindowClassName(), GetLastError());
        return nullptr;
    }
    return hwnd;
}

LRESULT CALLBACK CSkinWindow::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CSkinWindow* window = nullptr;
    // WM_NCCREATE is the first message that carries lpCreateParams. Any message before it finds no
    // user data and goes to DefWindowProcA.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        window = static_cast<CSkinWindow*>(create->lpCreateParams);
        window->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    } else {
        window = FromHandle(hwnd);
    }
    if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
    // The default handling runs before the object is detached. destroyed_ ends RunMessageLoop.
    // OnFinalMessage comes last because the object may not exist after it.
    if (message == WM_NCDESTROY) {
        LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        window->hwnd_ = nullptr;
        window->destroyed_ = true;
        window->ReleaseBuffer();
        window->OnFinalMessage(hwnd);  // may delete the object
        return result;
    }
    // Nested messages, such as a SendMessage from inside a handler, raise the depth. Queued
    // deletes run only when the outermost call returns, so no control is freed while a handler
    // below it on the stack still uses it.
    ++window->messageDepth_;
    LRESULT result = window->WindowProc(message, wParam, lParam);
    if (--window->messageDepth_ == 0 && !window->pendingDeletes_.empty()) window->FlushDelayedDeletes();
    return result;
}

void CSkinWindow::OnCreate() {
    if (!GetSkinFile().empty()) {
        LayoutStatus status;
        CControlUI* root = BuildLayout(GetSkinFile(), this, &status);
        // A missing layout is logged, but creation goes on with an empty tree.
        if (!root) Log("ui: window %s has no layout (%s)", GetWindowClassName(), GetSkinFile().c_str());
        if (root) SetRoot(root);
    }
    // The layout's size when the caller gave none; InitWindow may still change it.
    if (!sizeGiven_ && initSize_.cx > 0 && initSize_.cy > 0) {
        SetWindowPos(hwnd_, nullptr, 0, 0, initSize_.cx, initSize_.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // SetShadow called before the window existed only set shadowWanted_; the shadow is created
    // here.
    if (shadowWanted_ && !shadow_) shadow_ = std::make_unique<CShadowWindow>(hwnd_);
    InitWindow();
}

void CSkinWindow::SetRoot(CControlUI* root) {
    // Clears hover, press, focus, tooltip and timer references into the old tree before reset
    // deletes it.
    if (root_) ReapControl(root_.get());
    root_.reset(root);
    if (root_) root_->SetWindow(this, nullptr);
    NeedLayout();
}

CControlUI* CSkinWindow::FindControl(const std::string& name) const {
    return root_ ? root_->FindControl(name) : nullptr;
}

CControlUI* CSkinWindow::FindControlAt(POINT pt) const {
    return root_ ? root_->FindControlAt(pt) : nullptr;
}

namespace {
// Depth-first search of the tree. The qualified calls use the CContainerUI versions of GetCount
// and GetItemAt rather than any override in a derived container.
bool TreeContains(CControlUI* node, const CControlUI* control) {
    if (node == control) return true;
    auto* container = dynamic_cast<CContainerUI*>(node);
    if (!container) return false;
    for (int i = 0; i < container->CContainerUI::GetCount(); ++i) {
        if (TreeContains(container->CContainerUI::GetItemAt(i), control)) return true;
    }
    return false;
}
}  // namespace

bool CSkinWindow::ContainsControl(const CControlUI* control) const {
    return control && root_ && TreeContains(root_.get(), control);
}

LRESULT CSkinWindow::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

LRESULT CSkinWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    // WM_CREATE reaches HandleMessage only after OnCreate, so an override there sees the built
    // tree.
    if (message != WM_CREATE) {
        LRESULT custom = HandleMessage(message, wParam, lParam, handled);
        if (handled) return custom;
    }
    LRESULT result = 0;
    if (HandleInput(message, wParam, lParam, &result)) return result;
    switch (message) {
        case WM_CREATE: {
            OnCreate();
            LRESULT custom = HandleMessage(message, wParam, lParam, handled);
            return handled ? custom : 0;
        }
        case WM_NCCALCSIZE:
            // No system frame: the client area is the whole window.
            if (wParam) return 0;
            break;
        case WM_NCACTIVATE:
            if (IsIconic(hwnd_)) break;
            // Returning TRUE without DefWindowProcA keeps the system from drawing an active or
            // inactive frame. A minimised window takes the default path.
            return TRUE;
        case WM_NCPAINT:
            return 0;
        case WM_NCHITTEST:
            return OnNcHitTest(lParam);
        case WM_GETMINMAXINFO:
            OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
            return 0;
        case WM_SIZE:
            NeedLayout();
            ApplyRoundCorner();
            if (shadow_) shadow_->Update();
            break;
        case WM_MOVE:
        case WM_WINDOWPOSCHANGED:
        case WM_SHOWWINDOW:
        case WM_ACTIVATE:
            if (shadow_) shadow_->Update();
            break;
        case WM_ERASEBKGND:
            // The back-buffered paint covers the whole client area, so the background is never
            // erased.
            return 1;
        case WM_COMMAND:
            if (HIWORD(wParam) == EN_CHANGE) {
                if (CEditUI* edit = CEditUI::FromWindow(reinterpret_cast<HWND>(lParam))) {
                    edit->OnTextChanged();
                    return 0;
                }
            }
            break;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            if (CEditUI* edit = CEditUI::FromWindow(reinterpret_cast<HWND>(lParam))) {
                return reinterpret_cast<LRESULT>(edit->OnCtlColor(reinterpret_cast<HDC>(wParam)));
            }
            break;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_PRINTCLIENT:
            PaintTo(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_CLOSE:
            // The first parameter becomes the result of ShowModal. Close posts it. A WM_CLOSE from
            // the system menu or Alt+F4 carries 0.
            modalResult_ = static_cast<UINT>(wParam);
            if (modal_) {
                // Re-enable the owner before this window goes, so that it gets the activation back.
                HWND owner = GetWindow(hwnd_, GW_OWNER);
                if (owner) EnableWindow(owner, TRUE);
            }
            DestroyWindow(hwnd_);
            return 0;
        case WM_DESTROY:
            shadow_.reset();
            if (tooltip_) {
                DestroyWindow(tooltip_);
                tooltip_ = nullptr;
            }
            // The window's timers are killed and the table emptied while hwnd_ is still valid.
            for (auto& timer : timers_) ::KillTimer(hwnd_, timer.first);
            timers_.clear();
            break;
        default:
            break;
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

LRESULT CSkinWindow::OnNcHitTest(LPARAM lParam) {
    // The short casts keep negative screen coordinates, which occur on monitors left of or above
    // the primary one.
    POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ScreenToClient(hwnd_, &pt);
    RECT rc;
    GetClientRect(hwnd_, &rc);
    // Example: sizeBox 4,4,4,4 on a 400x300 window. Point (2,2) gives HTTOPLEFT. Point (200,298)
    // gives HTBOTTOM, since 298 >= 296. A maximised window skips this test.
    if (!IsZoomed(hwnd_) && (sizeBox_.left || sizeBox_.top || sizeBox_.right || sizeBox_.bottom)) {
        bool top = pt.y < rc.top + sizeBox_.top;
        bool bottom = pt.y >= rc.bottom - sizeBox_.bottom;
        bool left = pt.x < rc.left + sizeBox_.left;
        bool right = pt.x >= rc.right - sizeBox_.right;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
    }
    // caption_ holds insets for left, top and right, but bottom is a height from the top. Example:
    // 0,0,0,32 covers the full width and the top 32 pixels.
    RECT caption{rc.left + caption_.left, rc.top + caption_.top, rc.right - caption_.right,
                 rc.top + caption_.bottom};
    if (PtInRect(&caption, pt)) {
        CControlUI* control = FindControlAt(pt);
        bool clickable = false;
        // If the control or any of its ancestors is caption-clickable, the point stays client, so
        // buttons in the title bar receive clicks instead of starting a drag.
        for (CControlUI* c = control; c && !clickable; c = c->GetParent())
            clickable = c->IsCaptionClickable();
        if (!clickable) return HTCAPTION;
    }
    return HTCLIENT;
}

void CSkinWindow::OnGetMinMaxInfo(MINMAXINFO* info) {
    // A maximised window without frame covers the work area, not the taskbar.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoA(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor)) {
        // The maximum position is relative to the monitor origin. Example: a 1920x1080 monitor
        // with a 40-pixel bar at the top gives position (0,40) and size 1920x1040.
        info->ptMaxPosition.x = monitor.rcWork.left - monitor.rcMonitor.left;
        info->ptMaxPosition.y = monitor.rcWork.top - monitor.rcMonitor.top;
        info->ptMaxSize.x = monitor.rcWork.right - monitor.rcWork.left;
        info->ptMaxSize.y = monitor.rcWork.bottom - monitor.rcWork.top;
    }
    // A zero or negative value keeps the system's limit.
    if (minInfo_.cx > 0) info->ptMinTrackSize.x = minInfo_.cx;
    if (minInfo_.cy > 0) info->ptMinTrackSize.y = minInfo_.cy;
    if (maxInfo_.cx > 0) info->ptMaxTrackSize.x = maxInfo_.cx;
    if (maxInfo_.cy > 0) info->ptMaxTrackSize.y = maxInfo_.cy;
}

UINT CSkinWindow::ShowModal() {
    if (!hwnd_) return 0;
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    modal_ = true;
    ::ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_);
    // The owner is re-enabled afterwards only if it was enabled before, so an owner that was
    // already disabled stays disabled.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner) EnableWindow(owner, FALSE);
    // Returns once this window is destroyed or a WM_QUIT arrives.
    UINT result = RunMessageLoop();
    if (owner && ownerWasEnabled) EnableWindow(owner, TRUE);
    if (owner && IsWindow(owner)) SetFocus(owner);
    modal_ = false;
    return result;
}

UINT CSkinWindow::RunMessageLoop() {
    MSG msg;
    // destroyed_ and the cleared hwnd_ are both set by WM_NCDESTROY. Messages of every window on
    // the thread pass through this loop, not only this window's.
    while (!destroyed_ && hwnd_) {
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            // The window stays when the loop ends by WM_QUIT; an outer loop gets the quit as well.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // This is the value last stored by WM_CLOSE.
    return modalResult_;
}

void CSkinWindow::Close(UINT result) {
    if (hwnd_) PostMessageA(hwnd_, WM_CLOSE, result, 0);
}

void CSkinWindow::ShowWindow(bool show, bool activate) {
    if (hwnd_) ::ShowWindow(hwnd_, show ? (activate ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void CSkinWindow::CenterWindow() {
    if (!hwnd_) return;
    RECT rc;
    GetWindowRect(hwnd_, &rc);
    int width = rc.right - rc.left;
    int height = rc.bottom - rc.top;
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoA(
        MonitorFromWindow(owner && IsWindowVisible(owner) ? owner : hwnd_, MONITOR_DEFAULTTONEAREST),
        &monitor);
    RECT area = monitor.rcWork;
    // Centres over the owner only if the owner is visible and not minimised. Otherwise it centres
    // on the work area of the window's monitor.
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &area);
    // Example: a 400-pixel window over an owner spanning x=100..900 gives x = 100 + (800 - 400) /
    // 2 = 300.
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    // Keep the window on the work area.
    x = std::max(static_cast<int>(monitor.rcWork.left),
                 std::min(x, static_cast<int>(monitor.rcWork.right) - width));
    y = std::max(static_cast<int>(monitor.rcWork.top),
                 std::min(y, static_cast<int>(monitor.rcWork.bottom) - height));
    SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSkinWindow::SetIcon(UINT resourceId) {
    if (!hwnd_) return;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // Both sizes are loaded from the same icon resource at the system metrics. A size that fails
    // to load is simply not set.
    HICON big = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(resourceId), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                                              LR_DEFAULTCOLOR));
    HICON small = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(resourceId), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                LR_DEFAULTCOLOR));
    if (big) SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (small) SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void CSkinWindow::ResizeClient(int cx, int cy) {
    // Because WM_NCCALCSIZE removes the frame, the window size is the client size.
    if (hwnd_) SetWindowPos(hwnd_, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSkinWindow::SetMinInfo(int cx, int cy) {
    minInfo_ = SIZE{cx, cy};
}
void CSkinWindow::SetMaxInfo(int cx, int cy) {
    maxInfo_ = SIZE{cx, cy};
}

void CSkinWindow::SetShadow(bool enabled) {
    shadowWanted_ = enabled;
    // Before the window exists, only the wish is stored, for OnCreate to act on.
    if (!hwnd_) return;
    if (enabled && !shadow_) {
        shadow_ = std::make_unique<CShadowWindow>(hwnd_);
        shadow_->Update();
    } else if (!enabled) {
        shadow_.reset();
    }
}

void CSkinWindow::SetRoundCorner(int radius) {
    // A negative radius is treated as 0. A radius of 0 removes any region already set.
    roundCorner_ = radius > 0 ? radius : 0;
    if (hwnd_ && roundCorner_ == 0) SetWindowRgn(hwnd_, nullptr, TRUE);
    ApplyRoundCorner();
}

void CSkinWindow::ApplyRoundCorner() {
    if (!hwnd_) return;
    if (roundCorner_ == 0) return;
    // A maximised window gets no region, so its corners fill the work area. WM_SIZE calls this
    // again after a restore.
    if (IsZoomed(hwnd_)) {
        SetWindowRgn(hwnd_, nullptr, TRUE);
        return;
    }
    RECT rc;
    GetWindowRect(hwnd_, &rc);
    // The window owns the region once it is set.
    HRGN region = CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1, roundCorner_ * 2,
                                     roundCorner_ * 2);
    // On success the system owns the region. It is deleted here only if SetWindowRgn fails.
    if (!SetWindowRgn(hwnd_, region, TRUE)) DeleteObject(region);
}

bool CSkinWindow::SetWindowAttribute(const std::string& name, const std::string& value) {
    int n[4] = {0, 0, 0, 0};
    const char* v = value.c_str();
    if (name == "size") {
        // A value that ParseInts rejects leaves the attribute unchanged and reports false.
        if (!ParseInts(v, n, 2)) return false;
        // Only stored here. The size takes effect in OnCreate.
        initSize_ = SIZE{n[0], n[1]};
    } else if (name == "mininfo") {
        if (!ParseInts(v, n, 2)) return false;
        SetMinInfo(n[0], n[1]);
    } else if (name == "maxinfo") {
        if (!ParseInts(v, n, 2)) return false;
        SetMaxInfo(n[0], n[1]);
    } else if (name == "caption") {
        if (!ParseInts(v, n, 4)) return false;
        caption_ = RECT{n[0], n[1], n[2], n[3]};
    } else if (name == "sizebox") {
        if (!ParseInts(v, n, 4)) return false;
        sizeBox_ = RECT{n[0], n[1], n[2], n[3]};
    } else if (name == "roundcorner") {
        // atoi gives 0 for text that is not a number, which means square corners.
        SetRoundCorner(std::atoi(v));
    } else if (name == "shadow" || name == "showshadow") {
        SetShadow(ParseBool(v));
    } else {
        return false;
    }
    return true;
}

bool CSkinWindow::HasLatinGlyphs(HFONT font) {
    HDC dc = GetMeasureDC();
    HGDIOBJ old = SelectObject(dc, font);
    WORD glyphs[3] = {0, 0, 0};
    // With GGI_MARK_NONEXISTING_GLYPHS, any of "0", "A" and "a" the font lacks is reported as
    // 0xFFFF.
    DWORD count = GetGlyphIndicesW(dc, L"0Aa", 3, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    // If the query itself fails, the font is kept.
    if (count == GDI_ERROR) return true;
    return glyphs[0] != 0xFFFF && glyphs[1] != 0xFFFF && glyphs[2] != 0xFFFF;
}

void CSkinWindow::AddFont(int id, const std::string& name, int size, bool bold, bool underline, bool italic,
                          bool isDefault) {
    LOGFONTW lf{};
    std::wstring face = code_page::AnsiToWide(name);
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    // A negative height asks for the character height in pixels rather than the cell height.
    lf.lfHeight = -size;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfItalic = italic ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return;
    if (!HasLatinGlyphs(font)) {
        // A face that only holds CJK glyphs is a fallback font (a system without the requested face
        // substitutes it); digits and Latin letters would show as boxes. The system UI face draws
        // Latin itself and links CJK glyphs in.
        static bool logged = false;  // once per process is enough
        if (!logged) Log("ui: font %s has no Latin glyphs here, Tahoma used instead", name.c_str());
        logged = true;
        DeleteObject(font);
        lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
        font = CreateFontIndirectW(&lf);
        if (!font) return;
    }
    if (isDefault) {
        if (defaultFont_) DeleteObject(defaultFont_);
        // The default font is a separate handle created from the same LOGFONT, so fonts_ and
        // defaultFont_ each own and delete their own handle.
        defaultFont_ = CreateFontIndirectW(&lf);
    }
    for (Font& existing : fonts_) {
        // Adding an id that already exists replaces its handle and deletes the previous one.
        if (existing.id == id) {
            DeleteObject(existing.handle);
            existing.handle = font;
            return;
        }
    }
    fonts_.push_back(Font{id, font});
}

HFONT CSkinWindow::GetFontHandle(int id) const {
    for (const Font& font : fonts_) {
        // The id >= 0 test means id -1 never matches the list; it always resolves through the
        // default font.
        if (font.id == id && id >= 0) return font.handle;
    }
    if (defaultFont_) return defaultFont_;
    // Without a default font, the first font in the list serves every unknown id.
    if (!fonts_.empty()) return fonts_.front().handle;
    // No font list: a 12-pixel YaHei (the test bed maps it to an installed family).
    auto* self = const_cast<CSkinWindow*>(this);
    // This is created lazily even though the method is const. It stores id -1 and sets
    // defaultFont_, so later calls return at the default-font check.
    self->AddFont(-1, "微软雅黑", 12, false, false, false, true);
    return defaultFont_;
}

void CSkinWindow::SendNotify(TNotifyUI& msg) {
    if (hwnd_) {
        // The notification carries the cursor position in client coordinates at the moment it is
        // sent.
        GetCursorPos(&msg.ptMouse);
        ScreenToClient(hwnd_, &msg.ptMouse);
    }
    Notify(msg);
}

void CSkinWindow::InvalidateRect(const RECT& rc) {
    if (hwnd_) ::InvalidateRect(hwnd_, &rc, FALSE);
}

void CSkinWindow::NeedLayout() {
    // Layout is only flagged here, and the whole window is invalidated so that the next paint can
    // lay it out.
    needLayout_ = true;
    if (hwnd_) ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void CSkinWindow::LayoutNow() {
    needLayout_ = false;
    if (!root_ || !hwnd_) return;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    // The root always gets the whole client rectangle.
    root_->SetPos(rc);
}

void CSkinWindow::SetFocusControl(CControlUI* control) {
    if (focus_ == control) return;
    CControlUI* old = focus_;
    // focus_ is updated before KillFocus is sent, so handlers of the old control already see the
    // new focus.
    focus_ = control;
    if (old) {
        TEventUI event;
        event.type = EventType::KillFocus;
        event.sender = old;
        old->DoEvent(event);
    }
    if (focus_) {
        TEventUI event;
        event.type = EventType::SetFocus;
        event.sender = focus_;
        focus_->DoEvent(event);
    } else if (hwnd_ && GetFocus() != hwnd_ && IsChild(hwnd_, GetFocus())) {
        // Take the keyboard focus back from a native child (an edit).
        ::SetFocus(hwnd_);
    }
}

bool CSkinWindow::SetTimer(CControlUI* control, UINT id, UINT elapse) {
    if (!hwnd_ || !control) return false;
    for (auto& timer : timers_) {
        // A second SetTimer for the same control and id re-arms the same native timer with the new
        // interval instead of adding another.
        if (timer.second.control == control && timer.second.id == id) {
            return ::SetTimer(hwnd_, timer.first, elapse, nullptr) != 0;
        }
    }
    // Native ids count up from the start value given in the header. The table maps each one back
    // to its control and the control's own id.
    UINT_PTR native = nextTimerId_++;
    if (!::SetTimer(hwnd_, native, elapse, nullptr)) return false;
    timers_[native] = Timer{control, id};
    return true;
}

void CSkinWindow::KillTimer(CControlUI* control, UINT id) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        // An unknown control and id pair is ignored.
        if (it->second.control == control && it->second.id == id) {
            if (hwnd_) ::KillTimer(hwnd_, it->first);
            timers_.erase(it);
            return;
        }
    }
}

bool CSkinWindow::IsInside(CControlUI* control, CControlUI* subtree) {
    // Walks up from control through its parents. A null control is never inside.
    for (CControlUI* c = control; c; c = c->GetParent()) {
        if (c == subtree) return true;
    }
    return false;
}

void CSkinWindow::ReapControl(CControlUI* control, bool destroyed) {
    if (IsInside(hot_, control)) hot_ = nullptr;
    if (IsInside(pushed_, control)) {
        pushed_ = nullptr;
        // The pressed control holds the mouse capture, so capture is released together with the
        // pointer.
        if (hwnd_ && GetCapture() == hwnd_) ReleaseCapture();
    }
    if (IsInside(focus_, control)) focus_ = nullptr;
    if (IsInside(tooltipControl_, control)) {
        tooltipControl_ = nullptr;
        UpdateToolTip(false);
    }
    // With destroyed false, the control only leaves the screen and keeps its timers.
    if (!destroyed) return;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (IsInside(it->second.control, control)) {
            if (hwnd_) ::KillTimer(hwnd_, it->first);
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

void CSkinWindow::DelayedDelete(CControlUI* control) {
    if (!control) return;
    // References into the control are cleared at once. Only the memory release waits.
    ReapControl(control);
    control->SetInternVisible(false);  // hides native child windows at once
    pendingDeletes_.emplace_back(control);
    // With no message being handled, no handler can still hold the control, so it is deleted now.
    if (messageDepth_ == 0) FlushDelayedDeletes();
}

void CSkinWindow::FlushDelayedDeletes() {
    std::vector<std::unique_ptr<CControlUI>> doomed;
    // The swap leaves pendingDeletes_ empty while the controls are destroyed, so a delete queued
    // during their destruction goes into the fresh vector.
    doomed.swap(pendingDeletes_);
    doomed.clear();
}

HDC CSkinWindow::GetMeasureDC() {
    // A memory DC compatible with the screen, created on first use and deleted in the destructor.
    if (!measureDc_) measureDc_ = CreateCompatibleDC(nullptr);
    return measureDc_;
}

void CSkinWindow::AddOptionToGroup(const std::string& group, COptionUI* option) {
    auto& members = optionGroups_[group];
    // An option is added to a group at most once.
    if (std::find(members.begin(), members.end(), option) == members.end()) members.push_back(option);
}

void CSkinWindow::RemoveOptionFromGroup(const std::string& group, COptionUI* option) {
    auto it = optionGroups_.find(group);
    if (it == optionGroups_.end()) return;
    auto& members = it->second;
    // A group that becomes empty keeps its map entry.
    members.erase(std::remove(members.begin(), members.end(), option), members.end());
}

std::vector<COptionUI*> CSkinWindow::GetOptionGroup(const std::string& group) const {
    auto it = optionGroups_.find(group);
    // Returns a copy, so the caller may iterate while options join or leave the group.
    return it == optionGroups_.end() ? std::vector<COptionUI*>() : it->second;
}

}  // namespace ui
