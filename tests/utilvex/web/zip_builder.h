// Zip archives written byte by byte for the zip reader's tests, with every field under the
// test's control (names, methods, declared sizes and CRCs), independent of the reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HandZipEntry {
    std::string name;     // stored bytes
    std::string content;  // the entry's real content
    bool deflate = false;
    bool utf8Flag = false;
    // Overrides of what the headers declare (-1: the true value).
    int64_t declaredSize = -1;
    int64_t declaredCrc = -1;
};

// The whole archive: local headers with their data, the central directory and its end record.
std::string BuildZip(const std::vector<HandZipEntry>& entries);
// zlib's CRC-32 and raw deflate, for expected values.
uint32_t Crc32Of(const std::string& bytes);
std::string RawDeflate(const std::string& bytes);
