// A text entry: a native EDIT child window on the control's rectangle, so that typing, the input
// method, selection and the clipboard behave as everywhere in the system. The control draws the
// frame (border, focused border colour) and the grey prompt text while the entry is empty.
// Events: "textchanged" on every change, "return" on the Enter key, "setfocus"/"killfocus".
#pragma once

#include "ui/label.h"

namespace ui {

class CEditUI : public CLabelUI {
public:
    CEditUI();
    ~CEditUI() override;
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
    bool IsFocusable() const override { return true; }
    bool IsCaptionClickable() const override { return true; }

    std::string GetText() const override;
    void SetText(const std::string& text) override;
    void SetPromptText(const std::string& text);
    const std::string& GetPromptText() const { return prompt_; }
    void SetMaxChar(int count);
    int GetMaxChar() const { return maxChar_; }
    void SetNumberOnly(bool value);
    bool IsNumberOnly() const { return numberOnly_; }
    void SetPasswordMode(bool value);
    void SetReadOnly(bool value);
    bool IsReadOnly() const { return readOnly_; }
    void SetMultiLine(bool value);
    void SetSel(int start, int end);
    HWND GetEditWindow() const { return edit_; }

    void DoInit() override;
    void SetPos(RECT rc) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void SetFocus() override;
    bool SetAttribute(const std::string& name, const std::string& value) override;
    void DoEvent(TEventUI& event) override;

    // The control of a native entry window, or nullptr.
    static CEditUI* FromWindow(HWND hwnd);
    // From the window: the entry's text changed (EN_CHANGE) / its colours are asked.
    void OnTextChanged();
    HBRUSH OnCtlColor(HDC dc);

protected:
    void PaintText(CRender& render) override;
    void PaintBorder(CRender& render) override;

private:
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void CreateEditWindow();
    void PlaceEditWindow();
    void UpdateStyle();

    HWND edit_ = nullptr;         // owned native child
    WNDPROC editProc_ = nullptr;  // the class procedure, called for what we do not handle
    HBRUSH bkBrush_ = nullptr;    // owned
    std::string prompt_;
    std::string pendingText_;  // text set before the native window exists
    Argb promptColor_ = 0xFFAAAAAA;
    int maxChar_ = 0;
    bool numberOnly_ = false;
    bool password_ = false;
    bool readOnly_ = false;
    bool multiLine_ = false;
    bool hasFocus_ = false;
    bool settingText_ = false;
};

}  // namespace ui
