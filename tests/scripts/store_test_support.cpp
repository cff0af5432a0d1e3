/*
 * Gives the store tests their file and text helpers. Folders and whole-file reads and writes go
 * through the spine_test process helpers. Store texts are enciphered and deciphered with the
 * reference cipher under a given key. Script lists are built as formatted JSON by plain string
 * concatenation.
 */
#include "store_test_support.h"

#include <windows.h>

#include <cstdio>
#include <map>

#include "process_support.h"

namespace store_test {

std::string ScratchFolder(const std::string& name) {
    return spine_test::FreshFolder(name);
}

std::string ScratchProgramFolder(const std::string& name) {
    const std::string folder = ScratchFolder(name);
    // The scratch folder already ends in a backslash, so this makes the config folder inside it,
    // where the tests write Script.cfg and Task.cfg.
    CreateDirectoryA((folder + "config").c_str(), nullptr);
    return folder;
}

std::string ReadBytes(const std::string& path) {
    return spine_test::ReadWholeFile(path);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    spine_test::WriteWholeFile(path, bytes);
}

bool Exists(const std::string& path) {
    // Any attributes at all, whether of a file or a folder, count as existing; only a failed
    // lookup gives false.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string StoreHexOf(const std::string& key, const std::string& json) {
    // One key schedule per key is enough for a whole test run.
    static std::map<std::string, ReferenceBlowfish> ciphers;
    auto cipher = ciphers.find(key);
    if (cipher == ciphers.end()) cipher = ciphers.emplace(key, ReferenceBlowfish(key)).first;
    return cipher->second.StoreHex(json);
}

std::string PlainOf(const std::string& key, const std::string& storeHex) {
    // Unlike StoreHexOf, this builds a new key schedule on every call.
    return ReferenceBlowfish(key).FromStoreHex(storeHex);
}

std::string HandScriptList(const std::vector<HandScript>& scripts) {
    // Names and texts go in as they stand, with no escaping, so a quotation mark in a field would
    // break the JSON.
    std::string text = "[";
    for (size_t i = 0; i < scripts.size(); ++i) {
        const HandScript& s = scripts[i];
        if (i > 0) text += ", ";
        text += "{\n";
        text += "\t\t\"ScriptName\":\t\"" + s.name + "\",\n";
        text += "\t\t\"FileName\":\t\"" + s.fileName + "\",\n";
        text += "\t\t\"UUID\":\t\"" + s.uuid + "\",\n";
        text += "\t\t\"Type\":\t" + std::to_string(s.type) + ",\n";
        text += "\t\t\"Version\":\t\"" + s.version + "\",\n";
        text += "\t\t\"WebID\":\t" + std::to_string(s.webId) + "\n";
        text += "\t}";
    }
    return text + "]";
}

std::vector<HandScript> ManyScripts(int count, int seed) {
    std::vector<HandScript> scripts;
    scripts.reserve(count);
    for (int i = 0; i < count; ++i) {
        HandScript script;
        char uuid[40];
        // The seed and index fill the first and last groups, e.g. seed 1 and i 5 give
        // "00000001-0000-4000-8000-000000000005", which is 36 characters and fits the 40-byte
        // buffer.
        std::snprintf(uuid, sizeof(uuid), "%08X-0000-4000-8000-%012d", seed, i);
        script.uuid = uuid;
        script.fileName = uuid;
        script.name = "\xBD\xC5\xB1\xBE " + std::to_string(seed) + "-" + std::to_string(i);  // "脚本" in GBK
        // The type cycles through 0 to 3, and webId is -1 only for type 1, e.g. i 5 gives type 1
        // and webId -1, while i 6 gives type 2 and webId 1006.
        script.type = i % 4;
        script.version = "1." + std::to_string(i % 10) + "." + std::to_string(seed);
        script.webId = script.type == 1 ? -1 : 1000 + i;
        scripts.push_back(script);
    }
    return scripts;
}

}  // namespace store_test
