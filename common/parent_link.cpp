/*
 * Finds the parent client's window by class and title and sends it a one-off error report. The
 * report is the launch JSON with the action code added, delivered synchronously as WM_COPYDATA.
 */
#include "common/parent_link.h"

#include "common/json.h"
#include "interfaces/parent_messages.h"

namespace parent_link {

HWND FindParentWindow() {
    HWND parent = FindWindowA(parent_messages::kWindowClass, parent_messages::kWindowTitle);
    return (parent != nullptr && IsWindow(parent)) ? parent : nullptr;
}

std::string BuildDirectReportText(const std::string& launchText, int actionCode) {
    JsonPtr root = ParseJsonStart(launchText.c_str());
    // A parse failure and non-object JSON, such as an array, both give an empty text, which
    // SendDirectReport treats as failure.
    if (!cJSON_IsObject(root.get())) return std::string();
    cJSON_AddNumberToObject(root.get(), "inActionCode", actionCode);
    return PrintCompact(root.get());
}

bool SendDirectReport(const std::string& launchText, int actionCode) {
    const std::string text = BuildDirectReportText(launchText, actionCode);
    if (text.empty()) return false;
    HWND parent = FindParentWindow();
    if (parent == nullptr) return false;
    COPYDATASTRUCT block = {};
    block.dwData = parent_messages::kDataErrorReport;
    block.cbData = static_cast<DWORD>(text.size() + 1);  // the terminating zero byte is part of it
    block.lpData = const_cast<char*>(text.c_str());
    DWORD_PTR result = 0;
    // The call returns only after the parent handled the message or the timeout passed, so the
    // text buffer stays valid while the parent reads it.
    return SendMessageTimeoutA(parent, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block), SMTO_ABORTIFHUNG,
                               kDirectReportTimeoutMs, &result) != 0;
}

}  // namespace parent_link
