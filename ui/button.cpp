/*
 * Implements the push button, the option and the check box on top of the label. A press is tracked
 * with pushed_ (the button went down here) and inside_ (the pointer is still over it). IsPushed
 * needs both, so the paint and colour choices show the pushed look only while the pointer stays on
 * the button. A completed click runs the virtual Activate; COptionUI overrides it to change the
 * selection after raising "click". Options sharing a group name are registered with the window, so
 * selecting one clears the others.
 */
#include "ui/button.h"

#include <cstring>

#include "ui/skin_window.h"
#include "ui/text.h"

namespace ui {

CButtonUI::CButtonUI() {
    textStyle_ = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
}

const char* CButtonUI::GetClass() const {
    return "ButtonUI";
}

void* CButtonUI::GetInterface(const char* name) {
    return std::strcmp(name, "Button") == 0 ? this : CLabelUI::GetInterface(name);
}

void CButtonUI::Activate() {
    if (IsEnabled()) Notify("click");
}

void CButtonUI::DoEvent(TEventUI& event) {
    if (!IsEnabled()) {
        if (event.type == EventType::ScrollWheel) CLabelUI::DoEvent(event);
        return;
    }
    if (TrackHot(event, hot_)) return;
    switch (event.type) {
        case EventType::ButtonDown:
        case EventType::DblClick:
            // A double click starts a new press, so its button-up activates again.
            pushed_ = true;
            inside_ = true;
            Invalidate();
            break;
        case EventType::MouseMove:
            if (pushed_) {
                // Leaving the held button shows it unpushed, and coming back shows it pushed
                // again; it repaints only when that changes.
                bool inside = PtInRect(&pos_, event.ptMouse) != FALSE;
                if (inside != inside_) {
                    inside_ = inside;
                    Invalidate();
                }
            }
            break;
        case EventType::ButtonUp:
            if (pushed_) {
                // Releasing off the button cancels the click. The press state is reset and
                // repainted before Activate, because a handler may remove this control or close
                // the window.
                bool clicked = PtInRect(&pos_, event.ptMouse) != FALSE;
                pushed_ = false;
                inside_ = false;
                Invalidate();
                if (clicked) Activate();  // may delete this control (after this message) or close the window
            }
            break;
        case EventType::KeyDown:
            if (event.wParam == VK_SPACE || event.wParam == VK_RETURN) Activate();
            break;
        default:
            CLabelUI::DoEvent(event);
            break;
    }
}

void CButtonUI::PaintBkColor(CRender& render) {
    Argb color = bkColor_;
    // A state colour of 0 counts as unset and falls through to the next, ending at bkColor_. The
    // hot colour also serves a pushed button that has no pushed colour.
    if (!IsEnabled() && disabledBkColor_)
        color = disabledBkColor_;
    else if (IsPushed() && pushedBkColor_)
        color = pushedBkColor_;
    else if ((hot_ || IsPushed()) && hotBkColor_)
        color = hotBkColor_;
    render.FillRect(pos_, color, borderRound_);
}

void CButtonUI::PaintStatusImage(CRender& render) {
    bool drawn = false;
    if (!IsEnabled())
        drawn = DrawImage(render, disabledImage_);
    else if (IsPushed())
        drawn = DrawImage(render, pushedImage_) || DrawImage(render, hotImage_);
    else if (hot_)
        drawn = DrawImage(render, hotImage_);
    if (!drawn) DrawImage(render, normalImage_);
    DrawImage(render, foreImage_);
}

Argb CButtonUI::CurrentTextColor() const {
    if (!IsEnabled()) return disabledTextColor_;
    if (IsPushed() && pushedTextColor_) return pushedTextColor_;
    if ((hot_ || IsPushed()) && hotTextColor_) return hotTextColor_;
    return textColor_;
}

bool CButtonUI::SetAttribute(const std::string& name, const std::string& value) {
    const char* v = value.c_str();
    // Colour attributes return ParseColor's result, so a bad colour reports failure; unknown names
    // go on to the label.
    if (name == "normalimage")
        SetNormalImage(value);
    else if (name == "hotimage")
        SetHotImage(value);
    else if (name == "pushedimage")
        SetPushedImage(value);
    else if (name == "disabledimage")
        SetDisabledImage(value);
    else if (name == "foreimage")
        SetForeImage(value);
    else if (name == "hotbkcolor")
        return ParseColor(v, &hotBkColor_);
    else if (name == "pushedbkcolor")
        return ParseColor(v, &pushedBkColor_);
    else if (name == "disabledbkcolor")
        return ParseColor(v, &disabledBkColor_);
    else if (name == "hottextcolor")
        return ParseColor(v, &hotTextColor_);
    else if (name == "pushedtextcolor")
        return ParseColor(v, &pushedTextColor_);
    else
        return CLabelUI::SetAttribute(name, value);
    return true;
}

// ---- option ----

COptionUI::~COptionUI() {
    // The window's group list must not keep a pointer to a destroyed option, since Selected walks
    // that list.
    if (window_ && !group_.empty()) window_->RemoveOptionFromGroup(group_, this);
}

const char* COptionUI::GetClass() const {
    return "OptionUI";
}

void* COptionUI::GetInterface(const char* name) {
    return std::strcmp(name, "Option") == 0 ? this : CButtonUI::GetInterface(name);
}

void COptionUI::DoInit() {
    // Joins the group at init when the group was set earlier; SetGroup alone joins only once the
    // window has an HWND.
    if (!group_.empty()) window_->AddOptionToGroup(group_, this);
}

void COptionUI::SetGroup(const std::string& group) {
    // Leaves the old group first, so an option is never listed in two groups.
    if (window_ && !group_.empty()) window_->RemoveOptionFromGroup(group_, this);
    group_ = group;
    if (window_ && window_->GetHWND() && !group_.empty()) window_->AddOptionToGroup(group_, this);
}

void COptionUI::Selected(bool selected, bool notify) {
    if (selected_ == selected) return;
    selected_ = selected;
    if (selected_ && window_ && !group_.empty()) {
        for (COptionUI* other : window_->GetOptionGroup(group_)) {
            if (other != this) other->Selected(false, false);
        }
    }
    Invalidate();
    if (notify) Notify("selectchanged");
}

void COptionUI::Activate() {
    if (!IsEnabled()) return;
    // Handlers of "click" read the selection as it was before the click. A handler that removes
    // this option only schedules its deletion (after the current message), so it is still alive.
    Notify("click");
    if (!group_.empty()) {
        // Clicking the selected option of a group changes nothing, so a group keeps its selection;
        // an option without a group flips on every click.
        if (!selected_) Selected(true);
    } else {
        Selected(!selected_);
    }
}

void COptionUI::PaintBkColor(CRender& render) {
    if (selected_ && selectedBkColor_)
        render.FillRect(pos_, selectedBkColor_, borderRound_);
    else
        CButtonUI::PaintBkColor(render);
}

void COptionUI::PaintStatusImage(CRender& render) {
    if (selected_) {
        bool drawn = false;
        if (!IsEnabled())
            drawn = DrawImage(render, selectedDisabledImage_);
        else if (hot_ || IsPushed())
            drawn = DrawImage(render, selectedHotImage_);
        // The plain selected image stands in for a missing hot or disabled one. If no selected
        // image is drawn, the button's state images are painted instead.
        if (!drawn) drawn = DrawImage(render, selectedImage_);
        if (drawn) {
            DrawImage(render, foreImage_);
            return;
        }
    }
    CButtonUI::PaintStatusImage(render);
}

Argb COptionUI::CurrentTextColor() const {
    if (selected_ && selectedTextColor_ && IsEnabled()) return selectedTextColor_;
    return CButtonUI::CurrentTextColor();
}

bool COptionUI::SetAttribute(const std::string& name, const std::string& value) {
    const char* v = value.c_str();
    if (name == "selected")
        Selected(ParseBool(v), false);
    else if (name == "group")
        SetGroup(value);
    else if (name == "selectedimage")
        selectedImage_ = value;
    else if (name == "selectedhotimage")
        selectedHotImage_ = value;
    else if (name == "selecteddisabledimage")
        selectedDisabledImage_ = value;
    else if (name == "selectedbkcolor")
        return ParseColor(v, &selectedBkColor_);
    else if (name == "selectedtextcolor")
        return ParseColor(v, &selectedTextColor_);
    else
        return CButtonUI::SetAttribute(name, value);
    // Reached by the selection, group and selected-image attributes, whose fields are written
    // directly and so need this repaint.
    Invalidate();
    return true;
}

const char* CCheckBoxUI::GetClass() const {
    return "CheckBoxUI";
}

void* CCheckBoxUI::GetInterface(const char* name) {
    return std::strcmp(name, "CheckBox") == 0 ? this : COptionUI::GetInterface(name);
}

}  // namespace ui
