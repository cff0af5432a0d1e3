/*
 * Holds the state every control shares (text, position, fixed, relative and float sizes,
 * visibility, colours, images) and passes repaint, layout, focus and notification requests on to
 * the owning CSkinWindow when one is attached; without a window those requests are dropped.
 * Setters that change size call NeedUpdate, while setters that change only looks call Invalidate.
 * Painting runs a fixed sequence of layers. Markup reaches the control through ApplyAttributeList,
 * which splits name="value" pairs and hands each one to SetAttribute, which in turn calls the
 * matching setter.
 */
#include "ui/control.h"

#include <cstdlib>
#include <cstring>

#include "ui/skin_window.h"
#include "ui/text.h"

namespace ui {

// The size check lets names of different lengths fail without building two lowercase copies.
bool NameEquals(const std::string& a, const std::string& b) {
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

CControlUI::CControlUI() = default;

// A control that was never attached skips the ReapControl report.
CControlUI::~CControlUI() {
    if (window_) window_->ReapControl(this);
}

const char* CControlUI::GetClass() const {
    return "ControlUI";
}

void* CControlUI::GetInterface(const char* name) {
    return std::strcmp(name, "Control") == 0 ? this : nullptr;
}

void CControlUI::SetText(const std::string& text) {
    if (text_ == text) return;
    text_ = text;
    Invalidate();
}

// DoInit runs only when init is requested and the window already has an HWND, so attaching before
// the window is created defers init.
void CControlUI::SetWindow(CSkinWindow* window, CControlUI* parent, bool init) {
    window_ = window;
    parent_ = parent;
    if (init && window_ && window_->GetHWND()) DoInit();
}

// An inverted rectangle collapses to zero size rather than going negative, e.g. {10,0,5,8} becomes
// {10,0,10,8}.
void CControlUI::SetPos(RECT rc) {
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    pos_ = rc;
}

void CControlUI::SetPadding(RECT rc) {
    padding_ = rc;
    NeedUpdate();
}

void CControlUI::SetFixedWidth(int cx) {
    // Negative widths are ignored silently. For a float control the float rectangle follows the
    // new width, e.g. left 20 with cx 50 gives right 70.
    if (cx < 0) return;
    fixedWidth_ = cx;
    if (float_) floatPos_.right = floatPos_.left + cx;
    NeedUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0) return;
    fixedHeight_ = cy;
    if (float_) floatPos_.bottom = floatPos_.top + cy;
    NeedUpdate();
}

void CControlUI::SetRelativeWidth(int percent) {
    relativeWidth_ = percent;
    NeedUpdate();
}

void CControlUI::SetRelativeHeight(int percent) {
    relativeHeight_ = percent;
    NeedUpdate();
}

// The fixed sizes are taken from the rectangle, so {10,10,110,40} also sets a fixed width of 100
// and a fixed height of 30.
void CControlUI::SetFloatPos(RECT rc) {
    floatPos_ = rc;
    fixedWidth_ = rc.right - rc.left;
    fixedHeight_ = rc.bottom - rc.top;
    NeedUpdate();
}

// A fixed length wins; a percentage applies only when the fixed length is 0. With 400 available
// and 25%, cx is 100, and a result of 0 still means "no size of its own".
SIZE CControlUI::EstimateSize(SIZE available) {
    SIZE size{fixedWidth_, fixedHeight_};
    if (size.cx == 0 && relativeWidth_ > 0) size.cx = available.cx * relativeWidth_ / 100;
    if (size.cy == 0 && relativeHeight_ > 0) size.cy = available.cy * relativeHeight_ / 100;
    return size;
}

void CControlUI::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    // ReapControl is called with destroyed false only when the change leaves the control not
    // visible.
    if (!IsVisible() && window_) window_->ReapControl(this, /*destroyed=*/false);
    NeedUpdate();
}

// No layout or repaint is requested here.
void CControlUI::SetInternVisible(bool visible) {
    internVisible_ = visible;
}

void CControlUI::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Invalidate();
}

void CControlUI::SetFocus() {
    if (window_) window_->SetFocusControl(this);
}

void CControlUI::SetBkImage(const std::string& desc) {
    bkImageText_ = desc;
    bkImage_ = ParseImageDesc(desc);
    Invalidate();
}

void CControlUI::Invalidate() {
    if (window_ && IsVisible()) window_->InvalidateRect(pos_);
}

void CControlUI::NeedUpdate() {
    if (window_) window_->NeedLayout();
}

CControlUI* CControlUI::FindControl(const std::string& name) {
    return name_ == name ? this : nullptr;
}

CControlUI* CControlUI::FindControlAt(POINT pt) {
    if (!IsVisible() || !mouseEnabled_ || !PtInRect(&pos_, pt)) return nullptr;
    return this;
}

void CControlUI::DoEvent(TEventUI& event) {
    // A control that does not act on presses and wheel turns passes them up: a label inside a
    // list row selects the row, a wheel turn scrolls the nearest container that scrolls.
    switch (event.type) {
        case EventType::ButtonDown:
        case EventType::ButtonUp:
        case EventType::DblClick:
        case EventType::RButtonDown:
        case EventType::ScrollWheel:
            // The same event object goes up the parent chain, so a parent sees the original
            // sender's data. Other event types are dropped here.
            if (parent_) parent_->DoEvent(event);
            break;
        default:
            break;
    }
}

void CControlUI::DoPaint(CRender& render, const RECT& paint) {
    // Layers go from bottom to top, with the border last so it lies over the image and text; a
    // control outside the paint rectangle draws nothing.
    RECT overlap;
    if (!IntersectRect(&overlap, &paint, &pos_)) return;
    PaintBkColor(render);
    PaintBkImage(render);
    PaintStatusImage(render);
    PaintText(render);
    PaintBorder(render);
}

void CControlUI::PaintBkColor(CRender& render) {
    render.FillRect(pos_, bkColor_, borderRound_);
}

void CControlUI::PaintBkImage(CRender& render) {
    if (!bkImage_.file.empty()) render.DrawImage(pos_, bkImage_);
}

void CControlUI::PaintBorder(CRender& render) {
    // The focus colour applies only while the control is focused and that colour is non-zero.
    Argb color = (focused_ && focusBorderColor_) ? focusBorderColor_ : borderColor_;
    render.DrawBorder(pos_, borderSize_, color, borderRound_);
}

bool CControlUI::DrawImage(CRender& render, const std::string& desc) {
    if (desc.empty()) return false;
    return render.DrawImage(pos_, ParseImageDesc(desc));
}

HFONT CControlUI::FontHandle() const {
    // Without a window the stock GUI font is used, so text can still be measured.
    return window_ ? window_->GetFontHandle(font_) : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Returns true only for enter and leave events, setting hot and repainting; every other event
// leaves hot untouched.
bool CControlUI::TrackHot(const TEventUI& event, bool& hot) {
    if (event.type != EventType::MouseEnter && event.type != EventType::MouseLeave) return false;
    hot = event.type == EventType::MouseEnter;
    Invalidate();
    return true;
}

void CControlUI::Notify(const char* type, WPARAM wParam, LPARAM lParam) {
    // Without a window the notification is dropped.
    if (!window_) return;
    TNotifyUI notify;
    notify.type = type;
    notify.sender = this;
    notify.wParam = wParam;
    notify.lParam = lParam;
    window_->SendNotify(notify);
}

// For `width="40" text='a b'` it calls SetAttribute("width","40") and then ("text","a b"). The
// closing quote must match the opening one, so a value may hold the other quote character. Parsing
// stops at the first pair lacking an '=' or a quote, and a false result from SetAttribute does not
// stop it.
void CControlUI::ApplyAttributeList(const std::string& list) {
    size_t pos = 0;
    while (pos < list.size()) {
        size_t eq = list.find('=', pos);
        if (eq == std::string::npos) break;
        std::string name = list.substr(pos, eq - pos);
        // Whitespace around the name is trimmed; the value is kept exactly as written between the
        // quotes.
        name.erase(0, name.find_first_not_of(" \t\r\n"));
        name.erase(name.find_last_not_of(" \t\r\n") + 1);
        size_t open = list.find_first_of("\"'", eq);
        if (open == std::string::npos) break;
        size_t close = list.find(list[open], open + 1);
        if (close == std::string::npos) break;
        SetAttribute(name, list.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
}

// Returns false for an unknown name or for an unparsable pos, padding or colour; numeric values
// read with atoi are not checked, so "abc" becomes 0.
bool CControlUI::SetAttribute(const std::string& name, const std::string& value) {
    const char* v = value.c_str();
    int n[4] = {0, 0, 0, 0};
    Argb color = 0;
    if (name == "name")
        SetName(value);
    else if (name == "text")
        SetText(value);
    else if (name == "tooltip")
        SetToolTip(value);
    else if (name == "userdata")
        SetUserData(value);
    else if (name == "tag")
        SetTag(static_cast<UINT_PTR>(std::strtoull(v, nullptr, 10)));
    else if (name == "pos") {
        if (!ParseInts(v, n, 4)) return false;
        SetFloatPos(RECT{n[0], n[1], n[2], n[3]});
    } else if (name == "padding") {
        if (!ParseInts(v, n, 4)) return false;
        SetPadding(RECT{n[0], n[1], n[2], n[3]});
    } else if (name == "width") {
        // A trailing '%' makes the value relative, and atoi stops at the '%', so "50%" gives 50.
        if (!value.empty() && value.back() == '%')
            SetRelativeWidth(std::atoi(v));
        else
            SetFixedWidth(std::atoi(v));
    } else if (name == "height") {
        if (!value.empty() && value.back() == '%')
            SetRelativeHeight(std::atoi(v));
        else
            SetFixedHeight(std::atoi(v));
    } else if (name == "minwidth")
        SetMinWidth(std::atoi(v));
    else if (name == "maxwidth")
        SetMaxWidth(std::atoi(v));
    else if (name == "minheight")
        SetMinHeight(std::atoi(v));
    else if (name == "maxheight")
        SetMaxHeight(std::atoi(v));
    else if (name == "float")
        SetFloat(ParseBool(v));
    else if (name == "visible")
        SetVisible(ParseBool(v));
    else if (name == "enabled")
        SetEnabled(ParseBool(v));
    else if (name == "mouse")
        SetMouseEnabled(ParseBool(v));
    else if (name == "bkcolor") {
        if (!ParseColor(v, &color)) return false;
        SetBkColor(color);
    } else if (name == "bordercolor") {
        if (!ParseColor(v, &color)) return false;
        SetBorderColor(color);
    } else if (name == "focusbordercolor") {
        if (!ParseColor(v, &color)) return false;
        SetFocusBorderColor(color);
    } else if (name == "bordersize")
        SetBorderSize(std::atoi(v));
    else if (name == "borderround")
        SetBorderRound(std::atoi(v));
    else if (name == "bkimage")
        SetBkImage(value);
    else if (name == "font")
        SetFont(std::atoi(v));
    else if (name == "textcolor") {
        if (!ParseColor(v, &color)) return false;
        SetTextColor(color);
    } else if (name == "disabledtextcolor") {
        if (!ParseColor(v, &color)) return false;
        SetDisabledTextColor(color);
    } else
        return false;
    return true;
}

}  // namespace ui
