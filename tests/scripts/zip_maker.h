// Zip archives made in the tests with minizip's own writer: entries with exactly the name bytes
// and flags a test wants (GBK names without the UTF-8 flag as a Windows tool writes them, UTF-8
// names with it, hostile names no sound writer would produce), and a reader that lists what an
// archive holds, raw, for checking archives the program wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zip_test {

struct ZipEntry {
    std::string rawName;      // the name bytes as stored
    std::string content;      // ignored for folders
    bool utf8Flag = false;    // general-purpose flag bit 11
    bool deflate = true;      // deflated, else stored
    std::string password;     // enciphered with it when not empty
};

// An entry with the name bytes `name`, deflated.
ZipEntry Entry(const std::string& name, const std::string& content = "x", bool utf8Flag = false);

// Writes the archive; false when minizip refused.
bool MakeZip(const std::string& path, const std::vector<ZipEntry>& entries);

// An entry whose content is `bytes` zero bytes, deflated at the best level (a bomb's payload),
// written in pieces so the test never holds it in memory.
bool MakeZeroBomb(const std::string& path, const std::string& rawName, uint64_t bytes,
                  const std::vector<ZipEntry>& others);

struct ReadEntry {
    std::string rawName;
    unsigned long flags = 0;
    int method = 0;
    std::string content;
};

// Every entry of an archive with its raw name, flags and inflated content; false when the file is
// not an archive minizip reads whole (checksums included).
bool ReadZip(const std::string& path, std::vector<ReadEntry>* entries);

}  // namespace zip_test
