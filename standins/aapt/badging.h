// The badging dump of a package: the lines a packaging tool prints for "dump badging".
#pragma once

#include <string>

namespace aapt {

// `manifest` and `table` are the package's AndroidManifest.xml and resources.arsc (the table may
// be empty). On success returns true with the dump in `out` (UTF-8); otherwise false with the
// error line in `out`.
bool DumpBadging(const std::string& manifest, const std::string& table, std::string& out);

}  // namespace aapt
