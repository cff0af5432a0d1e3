/*
 * Builds a modal confirmation window from the caller's layout. InitWindow fills in its text,
 * optional icon and title. Notify turns a click on "ok" or "cancel" into result_ and closes the
 * box. ShowMessageBoxOKCancel creates, centres and runs the box on the calling thread, then reads
 * result_ once ShowModal returns.
 */
#include "common/message_box_okcancel.h"

#include "common/message_box.h"
#include "common/multext_ui.h"

CMessageBoxOKCancel::CMessageBoxOKCancel(const std::string& text, const std::string& title,
                                         const std::string& icon, const std::string& layout)
    : text_(text), title_(title), icon_(icon), layout_(layout) {}

ui::CControlUI* CMessageBoxOKCancel::CreateControl(const std::string& type) {
    // Only the "MulText" layout tag gets a custom control; any other type yields nullptr.
    return CMulTextUI::CreateFor(type);
}

void CMessageBoxOKCancel::InitWindow() {
    if (ui::CControlUI* text = FindControl("text")) text->SetText(text_);
    // With an empty icon the icon control keeps whatever visibility the layout gave it.
    if (!icon_.empty()) {
        if (ui::CControlUI* icon = FindControl("icon")) {
            icon->SetBkImage(icon_);
            icon->SetVisible(true);
        }
    }
    if (ui::CControlUI* title = FindControl("title")) title->SetText(title_);
}

void CMessageBoxOKCancel::Notify(ui::TNotifyUI& msg) {
    if (msg.type == "click" && msg.sender) {
        const std::string& name = msg.sender->GetName();
        if (name == "ok") {
            result_ = true;
            Close(IDOK);
            return;
        }
        if (name == "cancel") {
            result_ = false;
            Close(IDCANCEL);
            return;
        }
    }
    ui::CSkinWindow::Notify(msg);
}

bool ShowMessageBoxOKCancel(HWND owner, const std::string& text, const std::string& title,
                            const std::string& icon, const std::string& layout) {
    CMessageBoxOKCancel box(text, title, icon, layout);
    // A failed Create returns false at once, the same answer the caller gets for cancel.
    if (!box.Create(owner, "MessageBoxOKCanel", WS_POPUP, WS_EX_TOOLWINDOW)) return false;
    box.CenterWindow();
    box.ShowModal();
    return box.GetResult();
}
