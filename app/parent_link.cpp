#include "app/parent_link.h"

#include <cjson/cJSON.h>

#include "common/json_print.h"

namespace parent_link {

const char* const kWindowClass = "WebViewWindowClass";
const char* const kWindowTitle = "塔沃云手机";

HWND FindParentWindow() {
    HWND parent = FindWindowA(kWindowClass, kWindowTitle);
    return (parent != nullptr && IsWindow(parent)) ? parent : nullptr;
}

std::string BuildDirectReportText(const std::string& launchText, int actionCode) {
    cJSON* root = cJSON_Parse(launchText.c_str());
    if (root == nullptr) return std::string();
    if (!cJSON_IsObject(root)) {
        cJSON_Delete(root);
        return std::string();
    }
    cJSON_AddNumberToObject(root, "inActionCode", actionCode);
    return PrintCompactAndDelete(root);
}

bool SendDirectReport(const std::string& launchText, int actionCode) {
    const std::string text = BuildDirectReportText(launchText, actionCode);
    if (text.empty()) return false;
    HWND parent = FindParentWindow();
    if (parent == nullptr) return false;
    COPYDATASTRUCT block = {};
    block.dwData = kDataErrorReport;
    block.cbData = static_cast<DWORD>(text.size() + 1);  // the terminating zero byte is part of it
    block.lpData = const_cast<char*>(text.c_str());
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(parent, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block), SMTO_ABORTIFHUNG,
                               kDirectReportTimeoutMs, &result) != 0;
}

}  // namespace parent_link
