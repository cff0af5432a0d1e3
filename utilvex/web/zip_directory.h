// The central directory of a zip archive held in memory (inside utilvex only).
//
// Reads the end record (and its 64-bit form), then every central directory entry. Nothing in the
// archive is trusted: every offset and length is checked against the bytes that are there, and
// a directory that does not fit gives an error instead of entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipEntry {
    std::string nameBytes;    // as stored
    bool nameIsUtf8 = false;  // general purpose flag bit 11
    uint16_t flags = 0;
    uint16_t method = 0;  // 0 stored, 8 deflated
    uint32_t crc32 = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t localHeaderOffset = 0;
};

// Parses the central directory of `size` bytes at `data`. False when the archive has no end
// record, or its directory does not lie inside the bytes, or an entry is cut short.
bool ReadZipDirectory(const unsigned char* data, uint64_t size, std::vector<ZipEntry>& entries);

// Where the entry's data starts (after its local header), checked against the archive's size and
// the entry's compressed size. False when the local header is missing or does not fit.
bool LocateZipEntryData(const unsigned char* data, uint64_t size, const ZipEntry& entry,
                        uint64_t& dataOffset);
