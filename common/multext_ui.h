// The multi-line text control of the message boxes (layout tag "MulText"). It adds "valign"
// ("top", "center", "bottom"): any of them switches to word-wrapped drawing with that vertical
// alignment. With "showhtml" the mark-up ("<c #RRGGBB>", "<n>") is drawn.
#pragma once

#include "ui/label.h"

class CMulTextUI : public ui::CTextUI {
public:
    CMulTextUI();
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
    bool SetAttribute(const std::string& name, const std::string& value) override;

    // Builder callback helper: a new control for the layout type "MulText", else nullptr.
    static ui::CControlUI* CreateFor(const std::string& type);

protected:
    void PaintText(ui::CRender& render) override;
};
