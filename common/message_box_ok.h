// The question box behind ShowMessageBoxOK (layout MessageBox.xml).
#pragma once

#include <string>

#include "ui/skin_window.h"

class CMessageBoxOK : public ui::CSkinWindow {
public:
    CMessageBoxOK(const std::string& text, const std::string& title, bool singleButton, int countdown,
                  UINT tickPeriod = 1000);
    // The class name and skin file are fixed, unlike CMessageBoxOKCancel, whose layout the caller
    // chooses.
    const char* GetWindowClassName() const override { return "MessageBoxOKWnd"; }
    std::string GetSkinFile() override { return "MessageBox.xml"; }
    ui::CControlUI* CreateControl(const std::string& type) override;
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    // result_ starts false, so a box closed before it is set reports false.
    bool GetResult() const { return result_; }

    // A compile-time constant shared by every instance; tickPeriod_ is kept per instance and only
    // defaults to the same number.
    static constexpr UINT kCountdownTimer = 1000;

private:
    void CountdownStep();

    std::string text_;
    std::string title_;
    bool singleButton_;
    int countdown_;  // seconds left; 0: none
    UINT tickPeriod_;
    bool result_ = false;
};
