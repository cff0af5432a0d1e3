/*
 * Builds the tool buttons' JSON texts with cJSON, each as one object printed compactly; when an
 * object cannot be created the text is empty.
 */
#include "screen/tool_messages.h"

#include "common/launch_params.h"
#include "common/json.h"

namespace {

// Every screenshot request uses this fixed size, whatever size the phone's picture has.
constexpr int kScreenshotWidth = 720;
constexpr int kScreenshotHeight = 1280;

}  // namespace

std::string BuildScreenshotRequest(int nOrderID, const std::string& szDeviceTcpHost) {
    cJSON* root = cJSON_CreateObject();
    if (root == nullptr) return std::string();
    cJSON_AddNumberToObject(root, "nOrderID", OrderIdForJson(nOrderID));
    cJSON_AddNumberToObject(root, "nWidth", kScreenshotWidth);
    cJSON_AddNumberToObject(root, "nHeight", kScreenshotHeight);
    cJSON_AddStringToObject(root, "szDeviceTcpHost", szDeviceTcpHost.c_str());
    // The function hands root over here, and nothing else in it frees root.
    return PrintCompactAndDelete(root);
}

std::string BuildShakeMessage(int nOrderID, const std::string& szDevName) {
    cJSON* root = cJSON_CreateObject();
    if (root == nullptr) return std::string();
    cJSON_AddStringToObject(root, "szFun", "FunShack");
    cJSON_AddNumberToObject(root, "nOrderID", OrderIdForJson(nOrderID));
    cJSON_AddStringToObject(root, "szDeviceTcpHost", "longtcp");
    cJSON_AddStringToObject(root, "szDevName", szDevName.c_str());
    return PrintCompactAndDelete(root);
}

std::string BuildServiceRequest(int nOrderID, const std::string& serviceCode) {
    cJSON* code = cJSON_CreateObject();
    if (code == nullptr) return std::string();
    cJSON_AddStringToObject(code, "ServiceCode", serviceCode.c_str());
    // The inner object is printed and handed over before root is created, so "data" holds the
    // escaped inner text.
    const std::string data = PrintCompactAndDelete(code);
    cJSON* root = cJSON_CreateObject();
    // A failure here returns empty even though the inner text was already built.
    if (root == nullptr) return std::string();
    cJSON_AddNumberToObject(root, "nOrderID", OrderIdForJson(nOrderID));
    cJSON_AddStringToObject(root, "data", data.c_str());
    return PrintCompactAndDelete(root);
}
