// Text controls: a label (one line by default, optional mark-up) and a text (word-wrapped).
#pragma once

#include "ui/control.h"

namespace ui {

class CLabelUI : public CControlUI {
public:
    CLabelUI();
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

    UINT GetTextStyle() const { return textStyle_; }
    void SetTextStyle(UINT style) { SetAndRepaint(textStyle_, style); }
    RECT GetTextPadding() const { return textPadding_; }
    void SetTextPadding(RECT rc) { SetAndRelayout(textPadding_, rc); }
    bool IsShowHtml() const { return showHtml_; }
    void SetShowHtml(bool show) { SetAndRepaint(showHtml_, show); }
    // The width follows the text (plus text padding) instead of a fixed or shared width.
    void SetAutoCalcWidth(bool value) { SetAndRelayout(autoCalcWidth_, value); }
    void SetText(const std::string& text) override;

    SIZE EstimateSize(SIZE available) override;
    bool SetAttribute(const std::string& name, const std::string& value) override;

protected:
    void PaintText(CRender& render) override;
    // Text colour for the current state.
    virtual Argb CurrentTextColor() const;

    UINT textStyle_;
    RECT textPadding_{0, 0, 0, 0};
    bool showHtml_ = false;
    bool autoCalcWidth_ = false;
};

// Multi-line, word-wrapped text, top-left by default.
class CTextUI : public CLabelUI {
public:
    CTextUI();
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
};

}  // namespace ui
