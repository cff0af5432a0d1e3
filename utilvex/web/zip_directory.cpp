/*
 * Parses a zip archive held in memory without trusting any of its numbers. FindEndRecord locates
 * the end record. ReadZipDirectory takes the entry count, directory size and offset from that
 * record, or from the 64-bit end record when a 32-bit value is saturated. It then walks the
 * central entries and lets ApplyZip64Extra fill their saturated sizes and offsets. Callers use
 * LocateZipEntryData on each entry afterwards to step over the local header to the data.
 */
#include "web/zip_directory.h"

#include <algorithm>

namespace {

const uint32_t kEndSignature = 0x06054b50;
const uint32_t kEnd64LocatorSignature = 0x07064b50;
const uint32_t kEnd64Signature = 0x06064b50;
const uint32_t kCentralSignature = 0x02014b50;
const uint32_t kLocalSignature = 0x04034b50;
// These are the fixed lengths of each record before its variable-length name, extra and comment
// parts.
const size_t kEndSize = 22;
const size_t kEnd64LocatorSize = 20;
const size_t kEnd64Size = 56;
const size_t kCentralSize = 46;
const size_t kLocalSize = 30;
const uint16_t kZip64ExtraId = 0x0001;

uint16_t Read16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Read32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Read64(const unsigned char* p) {
    return Read32(p) | (static_cast<uint64_t>(Read32(p + 4)) << 32);
}

// The last end record in the archive's final 64 KiB + 22 bytes (the comment is at most 64 KiB).
bool FindEndRecord(const unsigned char* data, uint64_t size, uint64_t& at) {
    if (size < kEndSize) return false;
    // For a 100-byte archive the scan covers offsets 78 down to 0; for a large one it stops 65535
    // + 22 bytes before the end.
    const uint64_t lowest = size > kEndSize + 0xFFFF ? size - kEndSize - 0xFFFF : 0;
    // Scanning downward returns the match nearest the end. A candidate counts only if its comment
    // length, at offset 20, fits in the bytes left.
    for (uint64_t pos = size - kEndSize + 1; pos-- > lowest;) {
        if (Read32(data + pos) == kEndSignature && pos + kEndSize + Read16(data + pos + 20) <= size) {
            at = pos;
            return true;
        }
    }
    return false;
}

// Replaces the 32-bit fields that are all ones by the values of the entry's 64-bit extra field.
bool ApplyZip64Extra(const unsigned char* extra, size_t length, bool wantUncompressed, bool wantCompressed,
                     bool wantOffset, ZipEntry& entry) {
    size_t at = 0;
    while (at + 4 <= length) {
        const uint16_t id = Read16(extra + at);
        const uint16_t fieldSize = Read16(extra + at + 2);
        // Each extra block is a 2-byte id and a 2-byte size; a block claiming more bytes than
        // remain fails the entry.
        if (at + 4 + fieldSize > length) return false;
        if (id == kZip64ExtraId) {
            const unsigned char* field = extra + at + 4;
            size_t used = 0;
            auto take = [&](uint64_t& value) {
                if (used + 8 > fieldSize) return false;
                value = Read64(field + used);
                used += 8;
                return true;
            };
            // The 64-bit values come in this fixed order and only for saturated fields, so a lone
            // saturated offset is read from the block's first 8 bytes.
            if (wantUncompressed && !take(entry.uncompressedSize)) return false;
            if (wantCompressed && !take(entry.compressedSize)) return false;
            if (wantOffset && !take(entry.localHeaderOffset)) return false;
            return true;
        }
        at += 4 + fieldSize;
    }
    // Fields marked as 64-bit without their extra field.
    return !(wantUncompressed || wantCompressed || wantOffset);
}

}  // namespace

bool ReadZipDirectory(const unsigned char* data, uint64_t size, std::vector<ZipEntry>& entries) {
    entries.clear();
    uint64_t end = 0;
    if (!FindEndRecord(data, size, end)) return false;
    uint64_t count = Read16(data + end + 10);
    uint64_t directorySize = Read32(data + end + 12);
    uint64_t directoryOffset = Read32(data + end + 16);
    // A 32-bit field of all ones points to the 64-bit end record. Without a locator right before
    // the end record, the saturated values are used as they are.
    const bool wants64 = count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF;
    if (wants64 && end >= kEnd64LocatorSize &&
        Read32(data + end - kEnd64LocatorSize) == kEnd64LocatorSignature) {
        // Offset 8 of the locator holds the position of the 64-bit end record.
        const uint64_t end64 = Read64(data + end - kEnd64LocatorSize + 8);
        if (end64 > size || size - end64 < kEnd64Size || Read32(data + end64) != kEnd64Signature)
            return false;
        count = Read64(data + end64 + 32);
        directorySize = Read64(data + end64 + 40);
        directoryOffset = Read64(data + end64 + 48);
    }
    // The check is written as a subtraction so that offset plus size cannot overflow.
    if (directoryOffset > size || directorySize > size - directoryOffset) return false;
    // Every entry takes at least 46 bytes: a count beyond that is a lie, not a reason to reserve.
    if (count > directorySize / kCentralSize) return false;
    // With a 460-byte directory the count is at most 10, so the reservation stays bounded by the
    // archive's size.
    entries.reserve(static_cast<size_t>(count));

    const unsigned char* at = data + directoryOffset;
    const unsigned char* const limit = at + directorySize;
    // Only count entries are read, and any directory bytes after them are ignored. On failure,
    // entries keeps the entries already read.
    for (uint64_t i = 0; i < count; ++i) {
        if (static_cast<size_t>(limit - at) < kCentralSize || Read32(at) != kCentralSignature) return false;
        const size_t nameLength = Read16(at + 28), extraLength = Read16(at + 30),
                     commentLength = Read16(at + 32);
        // The name, extra and comment lengths must all fit before any of them is read.
        if (static_cast<size_t>(limit - at) < kCentralSize + nameLength + extraLength + commentLength)
            return false;
        ZipEntry entry;
        entry.flags = Read16(at + 8);
        entry.nameIsUtf8 = (entry.flags & 0x0800) != 0;
        entry.method = Read16(at + 10);
        entry.crc32 = Read32(at + 16);
        entry.compressedSize = Read32(at + 20);
        entry.uncompressedSize = Read32(at + 24);
        entry.localHeaderOffset = Read32(at + 42);
        entry.nameBytes.assign(reinterpret_cast<const char*>(at + kCentralSize), nameLength);
        if (!ApplyZip64Extra(at + kCentralSize + nameLength, extraLength,
                             entry.uncompressedSize == 0xFFFFFFFF, entry.compressedSize == 0xFFFFFFFF,
                             entry.localHeaderOffset == 0xFFFFFFFF, entry))
            return false;
        entries.push_back(std::move(entry));
        at += kCentralSize + nameLength + extraLength + commentLength;
    }
    return true;
}

bool LocateZipEntryData(const unsigned char* data, uint64_t size, const ZipEntry& entry,
                        uint64_t& dataOffset) {
    const uint64_t local = entry.localHeaderOffset;
    if (local > size || size - local < kLocalSize || Read32(data + local) != kLocalSignature) return false;
    // The local header's own name and extra lengths, at offsets 26 and 28, decide where the data
    // starts, since they may differ from the central entry's; the compressed size still comes from
    // the central entry.
    const uint64_t start = local + kLocalSize + Read16(data + local + 26) + Read16(data + local + 28);
    if (start > size || entry.compressedSize > size - start) return false;
    dataOffset = start;
    return true;
}
