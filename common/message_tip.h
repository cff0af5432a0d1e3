// The process-wide tip window behind ShowMessageTip: a non-activating pop-up over the lower
// part of its owner that hides itself after 100 ticks of 10 ms.
#pragma once

#include <string>

#include "ui/skin_window.h"

class CMessageTip : public ui::CSkinWindow {
public:
    const char* GetWindowClassName() const override { return "MessageTip"; }
    std::string GetSkinFile() override { return "Message_tip.xml"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    // Shows `text` over `owner` (which may be gone: the tip is then stored and timed only).
    void ShowTip(HWND owner, const std::string& text);
    void HideTip();
    const std::string& GetTipText() const { return text_; }
    HWND GetOwnerWindow() const { return owner_; }

    // The single instance: created on first use, deleted by Destroy (shutdown).
    static CMessageTip* Instance(bool create = true);
    static void Destroy();

    static constexpr UINT kTickTimer = 1;
    static constexpr int kTicksShown = 100;

private:
    void Place(bool raise);

    HWND owner_ = nullptr;  // borrowed
    std::string text_;
    int ticks_ = 0;
};
