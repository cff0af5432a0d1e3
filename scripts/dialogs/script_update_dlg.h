// CSciptUpdateDlg: asks for a local package file and the name to install it under (layout
// scriptupdate.xml, window class "SciptUpdateWnd"). Create it owned by the list window, set the
// title, run it modally, then read ChosenFile and EnteredName: the name is meant only when Saved, and nothing is to be
// installed without a chosen file.
#pragma once

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "scripts/dialogs/file_choice.h"
#include "ui/skin_window.h"

class CSciptUpdateDlg : public ui::CSkinWindow {
public:
    // `takenNames`: names no other script may get (compared byte for byte).
    explicit CSciptUpdateDlg(std::set<std::string> takenNames) : takenNames_(std::move(takenNames)) {}

    const char* GetWindowClassName() const override { return "SciptUpdateWnd"; }
    std::string GetSkinFile() override { return "scriptupdate.xml"; }
    void Notify(ui::TNotifyUI& msg) override;

    // Empty: the system's open-file dialog.
    void SetFileChooser(FileChooser chooser) { chooseFiles_ = std::move(chooser); }

    const std::string& ChosenFile() const { return chosenFile_; }
    const std::string& EnteredName() const { return enteredName_; }
    // The dialog closed through "save" with an accepted name (a file chosen or not).
    bool Saved() const { return saved_; }

private:
    void OnChoose();
    void OnSave();

    std::set<std::string> takenNames_;
    std::string chosenFile_;
    std::string enteredName_;
    bool saved_ = false;
    FileChooser chooseFiles_;
};
