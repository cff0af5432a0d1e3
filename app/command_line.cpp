#include "app/command_line.h"

#include <cstdio>

#include "common/launch_params.h"
#include "common/json.h"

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
    const JsonPtr root = ParseJsonStart(argumentText.c_str());
    const cJSON* item = JsonMember(root.get(), "nWinID");
    return cJSON_IsNumber(item) ? JsonNumberToInt(item->valuedouble) : 0;
}

std::string InstanceMutexName(int nWinID) {
    char name[64];
    snprintf(name, sizeof(name), "%s_%d", "tavlo_video_exe", nWinID);
    return name;
}
