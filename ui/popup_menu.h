// Pop-up menus: a small borderless window listing texts, opened at a screen point, closed when an
// item is chosen, when it loses the activation or on Escape. Its look comes from a layout file
// (a <Window> whose container named "menu" — or the root — holds <MenuElement text="..."/>
// items); items can be added in code. A chosen item reaches the owner window as message
// kMenuCommandMessage (1145) with lParam = a copy of the item text (new char[]); the receiver
// frees it with ReleaseMenuText. wParam is the item's index.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/button.h"
#include "ui/container.h"
#include "ui/skin_window.h"

namespace ui {

constexpr UINT kMenuCommandMessage = WM_USER + 121;  // 1145

// Frees the text of a kMenuCommandMessage.
void ReleaseMenuText(LPARAM lParam);

class CMenuElementUI : public CButtonUI {
public:
    CMenuElementUI();
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
};

class CMenuWnd : public CSkinWindow {
public:
    using Chosen = std::function<void(int index, const std::string& text)>;

    // layout: a menu layout in the skin, or empty for the built-in look.
    explicit CMenuWnd(const std::string& layout);
    const char* GetWindowClassName() const override { return "UiMenuWnd"; }
    std::string GetSkinFile() override { return layout_; }
    CControlUI* CreateControl(const std::string& type) override;
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    void OnFinalMessage(HWND hwnd) override;

    // Opens the menu (the object deletes itself when the window closes). Items of the layout come
    // first, then `items`. The menu is kept on the work area.
    static CMenuWnd* Show(HWND owner, POINT screenPoint, const std::string& layout,
                          const std::vector<std::string>& items, Chosen chosen = nullptr, int minWidth = 0);

    int GetItemCount() const;

private:
    CContainerUI* ItemContainer() const;

    std::string layout_;
    std::vector<std::string> extraItems_;
    Chosen chosen_;
    HWND owner_ = nullptr;  // borrowed
    int minWidth_ = 0;
    bool closing_ = false;
};

}  // namespace ui
