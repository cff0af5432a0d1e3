// The naming dialog behind ShowTextEdit (layout groupedit.xml).
#pragma once

#include <set>
#include <string>

#include "ui/skin_window.h"

class CTextEditDlg : public ui::CSkinWindow {
public:
    CTextEditDlg(const std::string& title, const std::set<std::string>& forbidden);
    const char* GetWindowClassName() const override { return "TextEditWnd"; }
    std::string GetSkinFile() override { return "groupedit.xml"; }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    // Empty until Save accepts a text, so an empty result means the dialog was not saved.
    const std::string& GetResult() const { return result_; }

private:
    void Save();

    std::string title_;
    // Held by value, so the caller's set can change or go away while the dialog runs.
    std::set<std::string> forbidden_;
    std::string result_;
};
