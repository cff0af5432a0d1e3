#include "app/command_line.h"

#include <cjson/cJSON.h>

#include <cstdio>

#include "app/launch_params.h"

std::string ArgumentPart(const std::string& commandLine) {
    size_t i = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        const size_t close = commandLine.find('"', 1);
        i = (close == std::string::npos) ? commandLine.size() : close + 1;
    } else {
        while (i < commandLine.size() && commandLine[i] != ' ' && commandLine[i] != '\t') ++i;
    }
    while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
    return commandLine.substr(i);
}

int ReadWinIdEarly(const std::string& argumentText) {
    cJSON* root = cJSON_ParseWithOpts(argumentText.c_str(), nullptr, 1);
    if (root == nullptr) return 0;
    int winId = 0;
    const cJSON* item = cJSON_IsObject(root) ? cJSON_GetObjectItem(root, "nWinID") : nullptr;
    if (cJSON_IsNumber(item)) winId = JsonNumberToInt(item->valuedouble);
    cJSON_Delete(root);
    return winId;
}

std::string InstanceMutexName(int nWinID) {
    char name[64];
    snprintf(name, sizeof(name), "%s_%d", "tavlo_video_exe", nWinID);
    return name;
}
