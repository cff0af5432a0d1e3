// A list: a header row of columns and a scrolling body of rows built in code (or in the layout).
// Row children line up with the header's columns. Events: "headerclick" (header item),
// "itemclick" and "itemactivate" (row), "itemselect" (list, wParam = new index, lParam = old).
#pragma once

#include <functional>

#include "ui/button.h"
#include "ui/container.h"

namespace ui {

class CListUI;

class CListHeaderItemUI : public CButtonUI {
public:
    CListHeaderItemUI();
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
    void Activate() override;  // raises "headerclick"
    bool SetAttribute(const std::string& name, const std::string& value) override;

protected:
    void PaintBorder(CRender& render) override;

private:
    Argb separatorColor_ = 0xFFE3E6EA;
};

class CListHeaderUI : public CHorizontalLayoutUI {
public:
    CListHeaderUI();
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
};

// A row: a horizontal layout whose children take the header's column rectangles.
class CListContainerElementUI : public CHorizontalLayoutUI {
public:
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

    CListUI* GetOwner() const { return owner_; }
    void SetOwner(CListUI* owner) { owner_ = owner; }
    int GetIndex() const { return index_; }
    void SetIndex(int index) { index_ = index; }
    bool IsSelected() const { return selected_; }
    void SetSelectedState(bool selected);  // used by the list; does not notify

    void DoEvent(TEventUI& event) override;

protected:
    SIZE LayoutChildren(const RECT& inner) override;
    void PaintBkColor(CRender& render) override;

private:
    CListUI* owner_ = nullptr;  // borrowed: the list's body owns the row
    int index_ = -1;
    bool selected_ = false;
    bool hot_ = false;
};

class CListUI : public CVerticalLayoutUI {
public:
    CListUI();
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

    CListHeaderUI* GetHeader() const { return header_; }
    CVerticalLayoutUI* GetBody() const { return body_; }

    // Rows (the body's children). Add takes ownership; a ListHeader given to Add becomes the header.
    int GetCount() const;
    CControlUI* GetItemAt(int index) const;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    void RemoveAll() override;
    // Sorts the rows with a "less" predicate (stable); the selection is cleared.
    void SortItems(const std::function<bool(CControlUI*, CControlUI*)>& less);

    int GetCurSel() const { return current_; }
    // Selects a row (-1: none); with notify, raises "itemselect" when the selection changed.
    bool SelectItem(int index, bool notify = true);

    Argb GetItemSelectedBkColor() const { return selectedBkColor_; }
    Argb GetItemHotBkColor() const { return hotBkColor_; }
    Argb GetItemLineColor() const { return lineColor_; }
    bool SetAttribute(const std::string& name, const std::string& value) override;

private:
    // Numbers the rows from `from` on and marks the current one; the rows before keep theirs.
    void Reindex(int from = 0);

    CListHeaderUI* header_;    // borrowed: item 0 of this container
    CVerticalLayoutUI* body_;  // borrowed: item 1 of this container
    int current_ = -1;
    Argb selectedBkColor_ = 0xFFE8F1FC;
    Argb hotBkColor_ = 0xFFF4F7FB;
    Argb lineColor_ = 0xFFF0F1F3;
};

}  // namespace ui
