/*
 * Bridges the control tree and a native Unicode EDIT child window that does the typing.
 * CreateEditWindow, called from DoInit once the window has a handle, makes the entry, tags it with
 * a window property pointing back to the control and subclasses it with EditProc. Until then, text
 * and options live in fields, with pendingText_ holding the text. SetPos, the visibility setters
 * and SetEnabled keep the native window on the control's rectangle and in its state. The owning
 * window reports EN_CHANGE and colour requests through FromWindow, OnTextChanged and OnCtlColor.
 * The control itself paints only the background, the border and the prompt.
 */
#include "ui/edit.h"

#include <cstdlib>
#include <cstring>

#include "ui/code_page.h"
#include "ui/skin_window.h"
#include "ui/text.h"

namespace ui {
namespace {

// Property name under which the native entry stores its CEditUI pointer, read by EditProc and
// FromWindow.
const char kEditProperty[] = "UiEditControl";

// Argb is 0xAARRGGBB; GDI wants a COLORREF with the alpha dropped. For example, 0xFF3B83E1 gives
// RGB(0x3B, 0x83, 0xE1).
COLORREF ToColorRef(Argb color) {
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

}  // namespace

CEditUI::CEditUI() {
    textStyle_ = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    textPadding_ = RECT{6, 0, 6, 0};
    bkColor_ = 0xFFFFFFFF;
    borderSize_ = 1;
    borderColor_ = 0xFFD3D7DE;
    focusBorderColor_ = 0xFF3B83E1;
}

// The property is removed before destruction, so messages sent while the window is destroyed find
// no control in EditProc and go to DefWindowProcW.
CEditUI::~CEditUI() {
    if (edit_) {
        RemovePropA(edit_, kEditProperty);
        DestroyWindow(edit_);
    }
    if (bkBrush_) DeleteObject(bkBrush_);
}

const char* CEditUI::GetClass() const {
    return "EditUI";
}

void* CEditUI::GetInterface(const char* name) {
    return std::strcmp(name, "Edit") == 0 ? this : CLabelUI::GetInterface(name);
}

void CEditUI::DoInit() {
    CreateEditWindow();
}

void CEditUI::CreateEditWindow() {
    // Runs once: it does nothing when the entry already exists or the window has no handle yet, so
    // DoInit may be called again safely.
    if (edit_ || !window_ || !window_->GetHWND()) return;
    DWORD style = WS_CHILD | ES_AUTOHSCROLL;
    // Multi-line replaces the style instead of adding to it, so ES_AUTOHSCROLL is dropped and text
    // wraps.
    if (multiLine_) style = WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL;
    if (password_) style |= ES_PASSWORD;
    if (numberOnly_) style |= ES_NUMBER;
    if (readOnly_) style |= ES_READONLY;
    // A Unicode entry: the conversion from and to the ANSI code page happens in Get/SetText.
    edit_ = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 0, 0, window_->GetHWND(), nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    if (!edit_) return;
    SetPropA(edit_, kEditProperty, this);
    // The class procedure is saved before the swap; EditProc forwards every message to it.
    editProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CEditUI::EditProc)));
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    // Zero margins, because the text padding is already applied by PlaceEditWindow through the
    // window's rectangle.
    SendMessageW(edit_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    if (maxChar_ > 0) SendMessageW(edit_, EM_LIMITTEXT, static_cast<WPARAM>(maxChar_), 0);
    // The flag keeps the EN_CHANGE caused by this SetWindowTextW from being reported as a user
    // edit by OnTextChanged.
    settingText_ = true;
    SetWindowTextW(edit_, code_page::AnsiToWide(pendingText_).c_str());
    settingText_ = false;
    EnableWindow(edit_, IsEnabled());
    PlaceEditWindow();
}

void CEditUI::PlaceEditWindow() {
    if (!edit_) return;
    // The inner rectangle is the control minus text padding and border. For example, a position of
    // 0,0,100,30 with padding 6,0,6,0 and border 1 gives 7,1,93,29.
    RECT rc{pos_.left + textPadding_.left + borderSize_, pos_.top + textPadding_.top + borderSize_,
            pos_.right - textPadding_.right - borderSize_, pos_.bottom - textPadding_.bottom - borderSize_};
    if (!multiLine_) {
        // A single-line entry draws at its top: centre a box of one text line in the control.
        HDC dc = window_->GetMeasureDC();
        HGDIOBJ old = SelectObject(dc, FontHandle());
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        // Continuing the example: with tmHeight 16 the box is 18 high, and top moves by (28-18)/2
        // = 5, giving 6..24.
        int height = metrics.tmHeight + 2;
        if (height < rc.bottom - rc.top) {
            rc.top += (rc.bottom - rc.top - height) / 2;
            rc.bottom = rc.top + height;
        }
    }
    // Clamping keeps the width and height non-negative when padding exceeds a small control; a
    // zero width also hides the entry below.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    SetWindowPos(edit_, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    bool show = IsVisible() && rc.right > rc.left;
    // ShowWindow is called only when the state differs. SW_SHOWNA shows the entry without taking
    // activation.
    if ((IsWindowVisible(edit_) != FALSE) != show) ShowWindow(edit_, show ? SW_SHOWNA : SW_HIDE);
}

// The label stores the rectangle first; PlaceEditWindow reads pos_.
void CEditUI::SetPos(RECT rc) {
    CLabelUI::SetPos(rc);
    PlaceEditWindow();
}

void CEditUI::SetVisible(bool visible) {
    CLabelUI::SetVisible(visible);
    // Only hiding happens here. Showing waits for the next SetPos through PlaceEditWindow, so the
    // entry does not appear on a stale rectangle.
    if (edit_ && !IsVisible()) ShowWindow(edit_, SW_HIDE);
}

void CEditUI::SetInternVisible(bool visible) {
    CLabelUI::SetInternVisible(visible);
    if (edit_ && !IsVisible()) ShowWindow(edit_, SW_HIDE);
    // Shown again at the next layout, on its new rectangle.
    if (IsVisible()) NeedUpdate();
}

void CEditUI::SetEnabled(bool enabled) {
    CLabelUI::SetEnabled(enabled);
    if (edit_) EnableWindow(edit_, enabled);
}

void CEditUI::SetFocus() {
    if (window_) window_->SetFocusControl(this);
    if (edit_) ::SetFocus(edit_);
}

// Without a native window the stored text is the answer; otherwise the live contents are read and
// converted to the ANSI code page.
std::string CEditUI::GetText() const {
    if (!edit_) return pendingText_;
    int length = GetWindowTextLengthW(edit_);
    // One extra element for the terminator GetWindowTextW writes, trimmed off afterwards.
    std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(edit_, &wide[0], length + 1);
    wide.resize(static_cast<size_t>(length));
    return code_page::WideToAnsi(wide);
}

void CEditUI::SetText(const std::string& text) {
    // Both fields are updated so GetText before creation, and CreateEditWindow, see the new text.
    pendingText_ = text;
    text_ = text;
    if (edit_) {
        settingText_ = true;
        SetWindowTextW(edit_, code_page::AnsiToWide(text).c_str());
        settingText_ = false;
        // Typing goes on after the text, as in a renaming dialog.
        int length = GetWindowTextLengthW(edit_);
        SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(length), length);
    }
    Invalidate();
}

void CEditUI::SetPromptText(const std::string& text) {
    prompt_ = text;
    Invalidate();
}

void CEditUI::SetMaxChar(int count) {
    maxChar_ = count;
    if (edit_) SendMessageW(edit_, EM_LIMITTEXT, static_cast<WPARAM>(count > 0 ? count : 0), 0);
}

// Only the styles that an existing entry can change are applied: ES_NUMBER through the style bits,
// read-only and password through their messages.
void CEditUI::UpdateStyle() {
    if (!edit_) return;
    LONG_PTR style = GetWindowLongPtrW(edit_, GWL_STYLE);
    style = numberOnly_ ? (style | ES_NUMBER) : (style & ~static_cast<LONG_PTR>(ES_NUMBER));
    SetWindowLongPtrW(edit_, GWL_STYLE, style);
    SendMessageW(edit_, EM_SETREADONLY, readOnly_, 0);
    SendMessageW(edit_, EM_SETPASSWORDCHAR, password_ ? L'*' : 0, 0);
}

void CEditUI::SetNumberOnly(bool value) {
    numberOnly_ = value;
    UpdateStyle();
}

void CEditUI::SetPasswordMode(bool value) {
    password_ = value;
    UpdateStyle();
}

void CEditUI::SetReadOnly(bool value) {
    readOnly_ = value;
    UpdateStyle();
}

void CEditUI::SetMultiLine(bool value) {
    // The style of a native entry is fixed at creation.
    multiLine_ = value;
}

// Without a native window the selection is not stored.
void CEditUI::SetSel(int start, int end) {
    if (edit_) SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(start), end);
}

CEditUI* CEditUI::FromWindow(HWND hwnd) {
    if (hwnd == nullptr) return nullptr;
    // The handle comes with a message (WM_COMMAND, WM_CTLCOLOREDIT), which any program can send:
    // only an edit field of this process carries one of ours.
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process != GetCurrentProcessId()) return nullptr;
    return static_cast<CEditUI*>(GetPropA(hwnd, kEditProperty));
}

void CEditUI::OnTextChanged() {
    // Text changes made by SetText or CreateEditWindow are ignored; only user edits update the
    // fields and notify.
    if (settingText_) return;
    text_ = GetText();
    pendingText_ = text_;
    Invalidate();  // the prompt may come or go
    Notify("textchanged");
}

HBRUSH CEditUI::OnCtlColor(HDC dc) {
    // A zero background colour falls back to white, matching the constructor's default.
    Argb bk = bkColor_ ? bkColor_ : 0xFFFFFFFF;
    ::SetTextColor(dc, ToColorRef(IsEnabled() ? textColor_ : disabledTextColor_));
    ::SetBkColor(dc, ToColorRef(bk));
    // The brush is made on the first request and kept in bkBrush_, which the destructor deletes.
    if (!bkBrush_) bkBrush_ = CreateSolidBrush(ToColorRef(bk));
    return bkBrush_;
}

void CEditUI::PaintText(CRender& render) {
    // The native entry draws the text; the prompt shows in its place while it is empty.
    if (prompt_.empty() || hasFocus_ || !GetText().empty()) return;
    RECT rc{pos_.left + textPadding_.left + borderSize_, pos_.top + textPadding_.top,
            pos_.right - textPadding_.right, pos_.bottom - textPadding_.bottom};
    render.DrawText(rc, prompt_, promptColor_, FontHandle(), textStyle_);
}

void CEditUI::PaintBorder(CRender& render) {
    // The focus colour is used only while the native entry has focus and a non-zero focus colour
    // is set.
    Argb color = (hasFocus_ && focusBorderColor_) ? focusBorderColor_ : borderColor_;
    render.DrawBorder(pos_, borderSize_, color, borderRound_);
}

// Clicks and toolkit focus are passed on to the native window so that it gets the keyboard; any
// other event goes to the label.
void CEditUI::DoEvent(TEventUI& event) {
    switch (event.type) {
        case EventType::ButtonDown:
        case EventType::SetFocus:
            if (edit_ && GetFocus() != edit_) ::SetFocus(edit_);
            break;
        default:
            CLabelUI::DoEvent(event);
            break;
    }
}

LRESULT CALLBACK CEditUI::EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Every entry created by CreateEditWindow carries the property. A missing one means the entry
    // is being destroyed.
    auto* self = static_cast<CEditUI*>(GetPropA(hwnd, kEditProperty));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    WNDPROC next = self->editProc_;
    switch (message) {
        case WM_KEYDOWN:
            // Enter in a single-line entry becomes a "return" notification and is not passed on.
            if (wParam == VK_RETURN && !self->multiLine_) {
                self->Notify("return");
                return 0;
            }
            if (wParam == VK_TAB) {
                // Tab leaves the entry for the window (no tab stops inside toolkit windows).
                ::SetFocus(self->window_->GetHWND());
                return 0;
            }
            break;
        case WM_CHAR:
            // Enter and Tab were handled on key-down; the single-line entry would only beep.
            if ((wParam == '\r' && !self->multiLine_) || wParam == '\t') return 0;
            break;
        case WM_SETFOCUS:
            // The native focus is mirrored in both flags and in the window's focus control, so the
            // toolkit and the border colour follow keyboard focus gained by any route.
            self->hasFocus_ = true;
            self->focused_ = true;
            if (self->window_ && self->window_->GetFocusControl() != self)
                self->window_->SetFocusControl(self);
            self->Invalidate();
            self->Notify("setfocus");
            break;
        case WM_KILLFOCUS:
            self->hasFocus_ = false;
            self->focused_ = false;
            self->Invalidate();
            self->Notify("killfocus");
            break;
        default:
            break;
    }
    // Handled messages that break out of the switch still reach the class procedure, so caret and
    // focus handling in the entry keep working.
    return CallWindowProcW(next, hwnd, message, wParam, lParam);
}

bool CEditUI::SetAttribute(const std::string& name, const std::string& value) {
    const char* v = value.c_str();
    // Each option has a setter that applies it to a live entry. "multiline" takes effect only when
    // set before DoInit.
    if (name == "prompttext" || name == "tipvalue")
        SetPromptText(value);
    else if (name == "promptcolor" || name == "tipvaluecolor")
        return ParseColor(v, &promptColor_);
    else if (name == "maxchar")
        SetMaxChar(std::atoi(v));
    else if (name == "numberonly")
        SetNumberOnly(ParseBool(v));
    else if (name == "password")
        SetPasswordMode(ParseBool(v));
    else if (name == "readonly")
        SetReadOnly(ParseBool(v));
    else if (name == "multiline")
        SetMultiLine(ParseBool(v));
    else
        return CLabelUI::SetAttribute(name, value);
    // True for every recognised attribute except the colour, whose parse result is returned.
    return true;
}

}  // namespace ui
