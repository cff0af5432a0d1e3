/*
 * A text control that adds a "valign" attribute and draws its text inside the control rectangle
 * less its padding, as mark-up or as plain text. Message boxes get it through CreateFor for the
 * "MulText" layout tag.
 */
#include "common/multext_ui.h"

#include <cstring>

CMulTextUI::CMulTextUI() = default;

const char* CMulTextUI::GetClass() const {
    return "MulTextUI";
}

void* CMulTextUI::GetInterface(const char* name) {
    return std::strcmp(name, "MulText") == 0 ? this : ui::CTextUI::GetInterface(name);
}

bool CMulTextUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "valign") {
        UINT vertical = 0;
        // Any other value returns false before the style is touched.
        if (value == "top")
            vertical = DT_TOP;
        else if (value == "center" || value == "vcenter")
            vertical = DT_VCENTER;
        else if (value == "bottom")
            vertical = DT_BOTTOM;
        else
            return false;
        // Clearing DT_SINGLELINE along with the old alignment lets the text wrap; "bottom", for
        // example, leaves DT_BOTTOM | DT_WORDBREAK beside the untouched style bits.
        textStyle_ &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM | DT_SINGLELINE);
        textStyle_ |= vertical | DT_WORDBREAK;
        Invalidate();
        return true;
    }
    return ui::CTextUI::SetAttribute(name, value);
}

ui::CControlUI* CMulTextUI::CreateFor(const std::string& type) {
    return type == "MulText" ? new CMulTextUI() : nullptr;
}

void CMulTextUI::PaintText(ui::CRender& render) {
    if (text_.empty()) return;
    RECT rc{pos_.left + textPadding_.left, pos_.top + textPadding_.top, pos_.right - textPadding_.right,
            pos_.bottom - textPadding_.bottom};
    ui::Argb color = IsEnabled() ? textColor_ : disabledTextColor_;
    if (showHtml_)
        render.DrawMarkup(rc, text_, color, FontHandle(), textStyle_);
    else
        render.DrawText(rc, text_, color, FontHandle(), textStyle_);
}
