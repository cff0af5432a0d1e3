// CQRScriptDlg: imports a script of the public script service from a QR code picture (layout
// QRScript.xml, window class "QRScriptDlgWnd"). The picture's code names the script ("...tid=<id>");
// the service describes it (CGetScriptInfoThread, message 3108), the user downloads it
// (CImportQRScripThread, message 3109). Modal, owned by the script list window; it closes itself
// once the script is installed or found installed already.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/qr_scan.h"
#include "scripts/dialogs/file_choice.h"
#include "ui/skin_window.h"

class CScriptManager;
struct ScriptWebInfo;

class CQRScriptDlg : public ui::CSkinWindow {
public:
    explicit CQRScriptDlg(CScriptManager& store) : store_(store) {}

    const char* GetWindowClassName() const override { return "QRScriptDlgWnd"; }
    std::string GetSkinFile() override { return "QRScript.xml"; }
    void Notify(ui::TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    // Empty: the system's open-file dialog.
    void SetFileChooser(FileChooser chooser) { chooseFiles_ = std::move(chooser); }
    // The decoder (tests may replace it).
    void SetQrDetect(QrDetectFunction detect) { detect_ = detect; }
    // The window told (3082) when a script was installed.
    void SetListOwnerWindow(HWND window) { listOwner_ = window; }

    // The script id of a decoded QR text: everything after the first "tid="; false without one.
    static bool ScriptIdFromQrText(const std::string& text, std::string& id);
    // The texts of "dpi" and "dpi2": the first three resolutions, then the third to the sixth,
    // each followed by a space; dpi2 is meant only when there are more than two.
    static void ResolutionTexts(const std::vector<std::string>& resolutions, std::string& dpi, std::string& dpi2);

    const std::string& ScriptId() const { return scriptId_; }

private:
    void OnUpload();
    void OnDownload();
    void OnScriptInfo(const ScriptWebInfo* info);
    void OnImportDone(WPARAM code);
    void SetVisible(const char* name, bool visible);
    void SetText(const char* name, const std::string& text);

    CScriptManager& store_;  // borrowed
    FileChooser chooseFiles_;
    QrDetectFunction detect_ = single_detect_file;
    HWND listOwner_ = nullptr;

    std::string scriptName_;
    std::string version_;
    std::string scriptId_;
    std::string downloadUrl_;
};
