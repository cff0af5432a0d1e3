// Shared by the store tests: scratch program folders, files written and read as bytes, and the
// store texts written out by hand in the formatted JSON style the files use (objects one member a
// line, indented with tabs, arrays on one line with ", " between elements).
#pragma once

#include <string>
#include <vector>

#include "reference_blowfish.h"

namespace store_test {

// A fresh empty folder under the working directory, ending in a backslash.
std::string ScratchFolder(const std::string& name);
// A fresh program folder with its "config\" folder made.
std::string ScratchProgramFolder(const std::string& name);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// The enciphered store text of `json` under `key`, worked out with the reference cipher.
std::string StoreHexOf(const std::string& key, const std::string& json);
// The plaintext of a whole, well-formed store file (reference cipher).
std::string PlainOf(const std::string& key, const std::string& storeHex);

// One script as the list file holds it.
struct HandScript {
    std::string name, fileName, uuid;
    int type = 1;
    std::string version;
    int webId = -1;
};
// The list file's JSON for `scripts` in the formatted style, built by string concatenation.
std::string HandScriptList(const std::vector<HandScript>& scripts);
// `count` scripts with distinct names, UUIDs and versions, seeded by `seed`.
std::vector<HandScript> ManyScripts(int count, int seed);

// The store keys, spelled out here rather than taken from the program.
constexpr const char kScriptKey[] = "velmondra";
constexpr const char kTaskKey[] = "pombrix";

}  // namespace store_test
