// The confirmation box behind ShowMessageBoxOKCancel; its layout file is the caller's choice.
#pragma once

#include <string>

#include "ui/skin_window.h"

class CMessageBoxOKCancel : public ui::CSkinWindow {
public:
    CMessageBoxOKCancel(const std::string& text, const std::string& title, const std::string& icon,
                        const std::string& layout);
    const char* GetWindowClassName() const override { return "MessageBoxOKCancelWnd"; }
    std::string GetSkinFile() override { return layout_; }
    ui::CControlUI* CreateControl(const std::string& type) override;
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;

    bool GetResult() const { return result_; }

private:
    std::string text_;
    std::string title_;
    std::string icon_;  // image description, may be empty
    std::string layout_;
    bool result_ = false;
};
