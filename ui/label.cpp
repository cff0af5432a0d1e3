/*
 * Implements text-drawing controls. CLabelUI draws text_ inside textPadding_ with DrawText flags
 * in textStyle_, or as markup when showHtml_ is set, and its layout attributes edit those flags.
 * With autoCalcWidth_ its estimated width follows the measured single-line text, so a text change
 * asks for a new layout. CTextUI is a label whose defaults are top-aligned, word-wrapped text.
 */
#include "ui/label.h"

#include <cstring>

#include "ui/skin_window.h"
#include "ui/text.h"

namespace ui {

CLabelUI::CLabelUI() : textStyle_(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS) {}

const char* CLabelUI::GetClass() const {
    return "LabelUI";
}

void* CLabelUI::GetInterface(const char* name) {
    return std::strcmp(name, "Label") == 0 ? this : CControlUI::GetInterface(name);
}

void CLabelUI::SetText(const std::string& text) {
    // Same text: no repaint and no relayout.
    if (text_ == text) return;
    CControlUI::SetText(text);
    // With auto width, the control's size depends on the text, so the window must lay out again.
    if (autoCalcWidth_) NeedUpdate();
}

SIZE CLabelUI::EstimateSize(SIZE available) {
    SIZE size = CControlUI::EstimateSize(available);
    if (autoCalcWidth_ && window_) {
        HDC dc = window_->GetMeasureDC();
        SIZE text = showHtml_ ? MeasureMarkup(dc, text_, FontHandle(), 0, DT_SINGLELINE)
                              : MeasureText(dc, text_, FontHandle(), 0, DT_SINGLELINE);
        // Only the width is replaced; the height stays as computed by CControlUI. The width is the
        // single-line text width plus the left and right padding.
        size.cx = text.cx + textPadding_.left + textPadding_.right;
    }
    return size;
}

Argb CLabelUI::CurrentTextColor() const {
    return IsEnabled() ? textColor_ : disabledTextColor_;
}

void CLabelUI::PaintText(CRender& render) {
    if (text_.empty()) return;
    RECT rc{pos_.left + textPadding_.left, pos_.top + textPadding_.top, pos_.right - textPadding_.right,
            pos_.bottom - textPadding_.bottom};
    if (showHtml_)
        render.DrawMarkup(rc, text_, CurrentTextColor(), FontHandle(), textStyle_);
    else
        render.DrawText(rc, text_, CurrentTextColor(), FontHandle(), textStyle_);
}

bool CLabelUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "align") {
        // Alignment flags are cleared before one is set; any value other than "center" or "right"
        // means left.
        textStyle_ &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
        if (value == "center")
            textStyle_ |= DT_CENTER;
        else if (value == "right")
            textStyle_ |= DT_RIGHT;
        else
            textStyle_ |= DT_LEFT;
    } else if (name == "valign") {
        textStyle_ &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
        if (value == "top")
            textStyle_ |= DT_TOP;
        else if (value == "bottom")
            textStyle_ |= DT_BOTTOM;
        else
            textStyle_ |= DT_VCENTER;
    } else if (name == "textpadding") {
        int n[4];
        // A malformed padding is rejected with false and leaves the padding as it was.
        if (!ParseInts(value.c_str(), n, 4)) return false;
        SetTextPadding(RECT{n[0], n[1], n[2], n[3]});
    } else if (name == "showhtml") {
        SetShowHtml(ParseBool(value.c_str()));
    } else if (name == "endellipsis") {
        if (ParseBool(value.c_str()))
            textStyle_ |= DT_END_ELLIPSIS;
        else
            textStyle_ &= ~DT_END_ELLIPSIS;
    } else if (name == "multiline" || name == "wordbreak") {
        // Multi-line and single-line are exclusive: one flag is removed when the other is added.
        if (ParseBool(value.c_str())) {
            textStyle_ &= ~DT_SINGLELINE;
            textStyle_ |= DT_WORDBREAK;
        } else {
            textStyle_ &= ~DT_WORDBREAK;
            textStyle_ |= DT_SINGLELINE;
        }
    } else if (name == "autocalcwidth") {
        SetAutoCalcWidth(ParseBool(value.c_str()));
    } else {
        return CControlUI::SetAttribute(name, value);
    }
    // Every attribute handled here requests a repaint; those passed to CControlUI do not.
    Invalidate();
    return true;
}

CTextUI::CTextUI() {
    // Wrapped text starting at the top-left, without DT_SINGLELINE or the end ellipsis of a label.
    textStyle_ = DT_LEFT | DT_TOP | DT_WORDBREAK;
}

const char* CTextUI::GetClass() const {
    return "TextUI";
}

void* CTextUI::GetInterface(const char* name) {
    return std::strcmp(name, "Text") == 0 ? this : CLabelUI::GetInterface(name);
}

}  // namespace ui
