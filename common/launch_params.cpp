#include "common/launch_params.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "common/json.h"

namespace {

struct IntKey {
    const char* key;
    int LaunchParams::*field;
};
struct TextKey {
    const char* key;
    std::string LaunchParams::*field;
};

const IntKey kIntKeys[] = {
    {"nWinID", &LaunchParams::nWinID},           {"nOrderID", &LaunchParams::nOrderID},
    {"nShowMult", &LaunchParams::nShowMult},     {"nBroadHW", &LaunchParams::nBroadHW},
    {"nShowADB", &LaunchParams::nShowADB},       {"nPngMode", &LaunchParams::nPngMode},
    {"nIsRoot", &LaunchParams::nIsRoot},         {"nRootUser", &LaunchParams::nRootUser},
    {"nShakeUser", &LaunchParams::nShakeUser},   {"nScanQRUser", &LaunchParams::nScanQRUser},
    {"nOcrUser", &LaunchParams::nOcrUser},       {"nVideoMode", &LaunchParams::nVideoMode},
    {"nRecodeTime", &LaunchParams::nRecodeTime},
};

const TextKey kTextKeys[] = {
    {"szDeviceTcpHost", &LaunchParams::szDeviceTcpHost},
    {"szDeviceVideoHost", &LaunchParams::szDeviceVideoHost},
    {"szDevName", &LaunchParams::szDevName},
    {"szUCID", &LaunchParams::szUCID},
    {"szPhoneName", &LaunchParams::szPhoneName},
    {"szDeviceSigner", &LaunchParams::szDeviceSigner},
    {"PostFolderName", &LaunchParams::PostFolderName},
    {"HDIPArg", &LaunchParams::HDIPArg},
    {"SDIPArg", &LaunchParams::SDIPArg},
};

// The phone kind whose stream address and first message are derived from further keys.
constexpr int kSecondKindPhone = 2;

}  // namespace

int JsonNumberToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MIN) && value < 4294967296.0) {
        const int64_t whole = static_cast<int64_t>(value);  // towards zero, as the JSON library does
        return static_cast<int>(static_cast<uint32_t>(whole));
    }
    return value < 0 ? INT_MIN : INT_MAX;
}

double OrderIdForJson(int nOrderID) {
    return static_cast<double>(static_cast<uint32_t>(nOrderID));
}

bool ParseLaunchParams(const std::string& text, LaunchParams& out) {
    // The object at the start of the text counts; whatever a parent appends after it is ignored.
    // The text ends at its first zero byte, as every text handed over does.
    const JsonPtr root = ParseJsonStart(text.c_str());
    if (!root || !cJSON_IsObject(root.get())) return false;

    // Presence of every key first: an object that lacks any of them is refused, used or not.
    for (const IntKey& key : kIntKeys) {
        if (!cJSON_IsNumber(cJSON_GetObjectItem(root.get(), key.key))) return false;
    }
    for (const TextKey& key : kTextKeys) {
        const cJSON* item = cJSON_GetObjectItem(root.get(), key.key);
        if (!cJSON_IsString(item) || item->valuestring == nullptr) return false;
    }

    LaunchParams parsed;
    for (const IntKey& key : kIntKeys) {
        parsed.*key.field = JsonNumberToInt(cJSON_GetObjectItem(root.get(), key.key)->valuedouble);
    }
    if (parsed.nOrderID == 0) return false;
    for (const TextKey& key : kTextKeys) {
        parsed.*key.field = cJSON_GetObjectItem(root.get(), key.key)->valuestring;
    }
    parsed.szFirstMsg.clear();
    if (parsed.nVideoMode != 0) parsed.nPngMode = 0;

    const cJSON* kind = cJSON_GetObjectItem(root.get(), "nYunDeviceType");
    if (cJSON_IsNumber(kind) && JsonNumberToInt(kind->valuedouble) == kSecondKindPhone) {
        const cJSON* streamUrl = cJSON_GetObjectItem(root.get(), "szAnboxStreamUrl");
        const cJSON* serverType = cJSON_GetObjectItem(root.get(), "nServerType");
        if (!cJSON_IsString(streamUrl) || streamUrl->valuestring == nullptr || !cJSON_IsNumber(serverType)) {
            return false;
        }
        parsed.szDeviceVideoHost = streamUrl->valuestring;
        const int server = JsonNumberToInt(serverType->valuedouble);
        if (server == 1) {
            parsed.szFirstMsg = parsed.HDIPArg;
        } else if (server == 2 || server == 3) {
            parsed.szFirstMsg = parsed.SDIPArg;
        }
        if (!parsed.szDeviceSigner.empty()) {
            // The stream server expects the signer byte for byte, without JSON escaping.
            parsed.szFirstMsg +=
                "|{\"sign\":\"" + parsed.szDeviceSigner + "\",\"videowidth\":-1,\"videoheight\":-1}";
        }
    }
    out = parsed;
    return true;
}
