/*
 * Writes zip archives entry by entry through minizip and reads them back whole. MakeZip and
 * MakeZeroBomb both open a new archive and add the ordinary entries through AddEntries. They close
 * the archive even after a failed entry, and report success only when both adding and closing
 * worked. Each entry goes through OpenEntry, then an optional data write, then zipCloseFileInZip.
 * ReadZip walks the archive's entries in order and inflates each into memory.
 */
#include "zip_maker.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace zip_test {
namespace {

bool OpenEntry(zipFile zip, const ZipEntry& entry, int level) {
    zip_fileinfo info = {};
    info.dosDate = 0x5A8C6000;  // 2025-04-12 12:00:00
    // Method 0 with level 0 stores the data, and bit 11 in the flags marks the name as UTF-8.
    // -MAX_WBITS asks for raw deflate data. The CRC of the whole content is passed up front
    // because minizip uses it for the encryption header when a password is set.
    return zipOpenNewFileInZip4_64(zip, entry.rawName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   entry.deflate ? Z_DEFLATED : 0, entry.deflate ? level : 0, 0, -MAX_WBITS,
                                   DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                   entry.password.empty() ? nullptr : entry.password.c_str(),
                                   crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                         static_cast<uInt>(entry.content.size())),
                                   0,
                                   entry.utf8Flag ? (1u << 11) : 0, 0) == ZIP_OK;
}

// Stops at the first entry minizip refuses and leaves closing the archive to the caller. Empty
// content skips the write call, giving an entry with no data.
bool AddEntries(zipFile zip, const std::vector<ZipEntry>& entries) {
    for (const ZipEntry& entry : entries) {
        if (!OpenEntry(zip, entry, Z_DEFAULT_COMPRESSION)) return false;
        if (!entry.content.empty() &&
            zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())) != ZIP_OK)
            return false;
        if (zipCloseFileInZip(zip) != ZIP_OK) return false;
    }
    return true;
}

}  // namespace

// Only name, content and flag are set; deflate stays on and the password stays empty, per the
// ZipEntry defaults.
ZipEntry Entry(const std::string& name, const std::string& content, bool utf8Flag) {
    ZipEntry entry;
    entry.rawName = name;
    entry.content = content;
    entry.utf8Flag = utf8Flag;
    return entry;
}

// zipClose runs even when adding failed, so the file is closed either way; the result is true only
// if both steps succeeded.
bool MakeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) return false;
    const bool ok = AddEntries(zip, entries);
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

bool MakeZeroBomb(const std::string& path, const std::string& rawName, uint64_t bytes,
                  const std::vector<ZipEntry>& others) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) return false;
    bool ok = AddEntries(zip, others);
    ZipEntry bomb;
    bomb.rawName = rawName;
    // The bomb entry has empty content and no password, so the CRC OpenEntry computes for it
    // covers no bytes and is not used for encryption.
    ok = ok && OpenEntry(zip, bomb, Z_BEST_COMPRESSION);
    // One 1 MiB buffer of zeros is reused for every piece. For example, 2.5 MiB goes out as two
    // full pieces and one of 512 KiB, so memory stays at one buffer whatever bytes is.
    const std::string zeros(1 << 20, '\0');
    for (uint64_t left = bytes; ok && left > 0;) {
        const unsigned piece = static_cast<unsigned>(left < zeros.size() ? left : zeros.size());
        ok = zipWriteInFileInZip(zip, zeros.data(), piece) == ZIP_OK;
        left -= piece;
    }
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// entries is cleared first. On failure it keeps the entries read before the error, including a
// partly read last one.
bool ReadZip(const std::string& path, std::vector<ReadEntry>* entries) {
    entries->clear();
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr) return false;
    bool ok = true;
    // The loop ends when unzGoToNextFile stops returning UNZ_OK, which after the last entry means
    // the end of the list rather than a failure.
    for (int status = unzGoToFirstFile(zip); ok && status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        char name[1024];
        ok = unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) == UNZ_OK;
        if (!ok) break;
        ReadEntry entry;
        // The length comes from info.size_filename, so a name containing zero bytes keeps all of
        // its stored bytes.
        entry.rawName.assign(name, info.size_filename);
        entry.flags = info.flag;
        entry.method = static_cast<int>(info.compression_method);
        ok = unzOpenCurrentFile(zip) == UNZ_OK;
        char buffer[65536];
        int read = 0;
        while (ok && (read = unzReadCurrentFile(zip, buffer, sizeof(buffer))) > 0) entry.content.append(buffer, read);
        // A read returns 0 only at the end of the entry and a negative value on error.
        // unzCloseCurrentFile reports a checksum mismatch, so either one makes the result false.
        ok = ok && read == 0 && unzCloseCurrentFile(zip) == UNZ_OK;
        entries->push_back(std::move(entry));
    }
    unzClose(zip);
    return ok;
}

}  // namespace zip_test
