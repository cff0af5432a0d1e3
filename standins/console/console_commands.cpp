#include "console_commands.h"

#include <cjson/cJSON.h>

#include <vector>

namespace console {

const char kUsage[] =
    "用法: shell 命令 | push 本地文件 手机路径 | install 本地文件 | pull 手机路径 本地文件 | cancel | raw "
    "JSON";

namespace {

// Words split at blanks; "..." keeps blanks inside a word.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, started = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            started = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (started) words.push_back(word);
            word.clear();
            started = false;
        } else {
            word += c;
            started = true;
        }
    }
    if (started) words.push_back(word);
    return words;
}

std::string Print(cJSON* j) {
    char* text = cJSON_PrintUnformatted(j);
    std::string out = text ? text : "";
    cJSON_free(text);
    cJSON_Delete(j);
    return out;
}

}  // namespace

bool CommandJson(const std::string& line, std::string* json) {
    const size_t start = line.find_first_not_of(" \t");
    const std::string text = start == std::string::npos ? std::string() : line.substr(start);
    const std::string verb = text.substr(0, text.find_first_of(" \t"));
    const std::string rest = text.size() > verb.size() ? text.substr(verb.size() + 1) : std::string();
    const std::vector<std::string> args = Words(rest);
    cJSON* j = cJSON_CreateObject();
    if (verb == "shell" && rest.find_first_not_of(" \t") != std::string::npos) {
        cJSON_AddStringToObject(j, "adbCmd", "shell");
        cJSON_AddStringToObject(j, "shellCmd", rest.substr(rest.find_first_not_of(" \t")).c_str());
    } else if (verb == "push" && args.size() == 2) {
        cJSON_AddStringToObject(j, "adbCmd", "push");
        cJSON_AddStringToObject(j, "srcPath", args[0].c_str());
        cJSON_AddStringToObject(j, "desPath", args[1].c_str());
    } else if (verb == "install" && args.size() == 1) {
        cJSON_AddStringToObject(j, "adbCmd", "install");
        cJSON_AddStringToObject(j, "srcPath", args[0].c_str());
    } else if (verb == "pull" && args.size() == 2) {
        cJSON_AddStringToObject(j, "adbCmd", "pull");
        cJSON_AddStringToObject(j, "srcPath", args[1].c_str());
        cJSON_AddStringToObject(j, "desPath", args[0].c_str());
    } else if (verb == "cancel" && args.empty()) {
        cJSON_AddStringToObject(j, "adbCmd", "cancel");
    } else if (verb == "raw" && !rest.empty()) {
        cJSON_Delete(j);
        *json = rest;
        return true;
    } else {
        cJSON_Delete(j);
        *json = kUsage;
        return false;
    }
    *json = Print(j);
    return true;
}

}  // namespace console
