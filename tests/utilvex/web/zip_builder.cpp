/*
 * Builds zip archives in memory. Each entry's local header and data go straight into the archive,
 * while its central directory record collects in a separate string. The two are joined at the end,
 * followed by the end record. Crc32Of and RawDeflate wrap zlib and serve both the builder and
 * tests that compute expected values. Header values come from the entry unless its declared size
 * or CRC overrides them, so tests can build archives whose headers disagree with their data.
 */
#include "zip_builder.h"

#include <zlib.h>

namespace {

// Writes little-endian, as zip fields are: Put16(out, 0x1234) appends 0x34 then 0x12. Put32 writes
// the low half first.
void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

uint32_t Crc32Of(const std::string& bytes) {
    // crc32 called with a null buffer returns the start value, so this is the CRC of the whole
    // string in one pass.
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                                       static_cast<uInt>(bytes.size())));
}

std::string RawDeflate(const std::string& bytes) {
    z_stream s = {};
    // Negative window bits give raw deflate without the zlib wrapper, which is the form zip stores
    // for method 8.
    deflateInit2(&s, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus some slack lets a single Z_FINISH call finish the stream. total_out then
    // gives the real length.
    std::string out(deflateBound(&s, static_cast<uLong>(bytes.size())) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    s.avail_in = static_cast<uInt>(bytes.size());
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::string BuildZip(const std::vector<HandZipEntry>& entries) {
    std::string archive, central;
    for (const HandZipEntry& e : entries) {
        const std::string data = e.deflate ? RawDeflate(e.content) : e.content;
        // The CRC and the size describe the uncompressed content, even when the stored data is
        // deflated.
        const uint32_t crc = e.declaredCrc >= 0 ? static_cast<uint32_t>(e.declaredCrc) : Crc32Of(e.content);
        const uint32_t size = e.declaredSize >= 0 ? static_cast<uint32_t>(e.declaredSize)
                                                  : static_cast<uint32_t>(e.content.size());
        // For a stored entry, the compressed size follows the declared size, so overriding
        // declaredSize changes both header fields.
        const uint32_t packed = e.deflate ? static_cast<uint32_t>(data.size()) : size;
        // Bit 11 of the general purpose flags marks the name as UTF-8.
        const uint16_t flags = e.utf8Flag ? 0x0800 : 0;
        // Taken before the local header is written, this is the position the central record will
        // point to.
        const uint32_t offset = static_cast<uint32_t>(archive.size());
        Put32(archive, 0x04034b50);
        Put16(archive, 20);
        Put16(archive, flags);
        Put16(archive, e.deflate ? 8 : 0);
        Put16(archive, 0);
        // The time and date fields hold fixed values, the same in both headers.
        Put16(archive, 0x21);
        Put32(archive, crc);
        Put32(archive, packed);
        Put32(archive, size);
        Put16(archive, static_cast<uint32_t>(e.name.size()));
        Put16(archive, 0);
        archive += e.name;
        archive += data;

        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, flags);
        Put16(central, e.deflate ? 8 : 0);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, crc);
        Put32(central, packed);
        Put32(central, size);
        Put16(central, static_cast<uint32_t>(e.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += e.name;
    }
    // The central directory starts right after the last entry's data. The end record gives its
    // offset and size and the entry count twice (this disk and total), with disk numbers and
    // comment length zero.
    const uint32_t centralOffset = static_cast<uint32_t>(archive.size());
    archive += central;
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<uint32_t>(entries.size()));
    Put16(archive, static_cast<uint32_t>(entries.size()));
    Put32(archive, static_cast<uint32_t>(central.size()));
    Put32(archive, centralOffset);
    Put16(archive, 0);
    return archive;
}
