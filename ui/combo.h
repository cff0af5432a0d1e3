// A drop-down list: shows the selected item's text; a click opens the items in a pop-up list
// under it. Choosing one selects it and raises "itemselect" (wParam = new index, lParam = old).
#pragma once

#include <string>
#include <vector>

#include "ui/button.h"

namespace ui {

class CComboUI : public CButtonUI {
public:
    CComboUI();
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

    int GetCount() const { return static_cast<int>(items_.size()); }
    void AddItem(const std::string& text, const std::string& userData = std::string());
    void RemoveAll();
    std::string GetItemText(int index) const;
    std::string GetItemUserData(int index) const;
    int GetCurSel() const { return current_; }
    // Selects an item (-1: none); with notify, raises "itemselect" when it changed.
    bool SelectItem(int index, bool notify = true);
    std::string GetText() const override { return GetItemText(current_); }

    // Opens the pop-up list (also on a click).
    void DropDown();
    void Activate() override;
    bool SetAttribute(const std::string& name, const std::string& value) override;

protected:
    void PaintText(CRender& render) override;

private:
    struct Item {
        std::string text;
        std::string userData;
    };
    std::vector<Item> items_;
    int current_ = -1;
    std::string dropLayout_;  // optional menu layout for the pop-up's look
};

}  // namespace ui
