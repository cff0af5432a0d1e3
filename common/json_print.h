// Compact printing of cJSON trees: every JSON text the program sends is printed without white
// space.
#pragma once

#include <string>

struct cJSON;

// The item printed compactly; empty when it is null or cannot be printed.
std::string PrintCompact(const cJSON* item);
// The same, then deletes the tree.
std::string PrintCompactAndDelete(cJSON* item);
