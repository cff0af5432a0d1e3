// Writing side of package archives: a new archive from files on disk.
#include <windows.h>

#include <minizip/zip.h>
// after zip.h: it needs zlib's declarations
#include <minizip/iowin32.h>

#include <vector>

#include "common/handle.h"
#include "scripts/package_archive.h"
#include "scripts/package_entry_name.h"
#include "ui/code_page.h"

namespace package_archive {
namespace {

constexpr size_t kCopyBufferBytes = 256 * 1024;
// A source file of this size or larger is opened with the zip64 flag, the last argument of
// OpenEntry's call.
constexpr uint64_t kZip64Threshold = 0xFFFFFFFFull;

// The entry's time in the zip's local-time form, from the file's last write.
void FillEntryTime(const WIN32_FILE_ATTRIBUTE_DATA& data, zip_fileinfo* info) {
    FILETIME local;
    WORD date = 0, time = 0;
    // If conversion fails, dosDate keeps the zero from OpenEntry's initialisation.
    if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && FileTimeToDosDateTime(&local, &date, &time))
        info->dosDate = (static_cast<unsigned long>(date) << 16) | time;
}

bool OpenEntry(zipFile archive, const Member& member, const WIN32_FILE_ATTRIBUTE_DATA& data, uint64_t size) {
    zip_fileinfo info = {};
    FillEntryTime(data, &info);
    // Only the read-only and directory bits of the file's attributes are stored.
    info.external_fa = data.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
    std::wstring name = member.entryName;
    if (member.isFolder && !IsFolderName(name)) name += L'/';
    unsigned long flags = 0;
    const std::string raw = EncodeEntryName(name, &flags);
    // Folders are stored with method 0 and level 0. For files, -MAX_WBITS asks for raw deflate
    // data, and `flags` carries the UTF-8 name bit from EncodeEntryName.
    return zipOpenNewFileInZip4_64(archive, raw.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   member.isFolder ? 0 : Z_DEFLATED, member.isFolder ? 0 : Z_DEFAULT_COMPRESSION,
                                   0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags,
                                   size >= kZip64Threshold ? 1 : 0) == ZIP_OK;
}

bool CopyFileInto(zipFile archive, const std::wstring& path, std::vector<char>* buffer) {
    CHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.IsOpen()) return false;
    while (true) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), buffer->data(), static_cast<DWORD>(buffer->size()), &read, nullptr)) return false;
        if (read == 0) return true;
        if (zipWriteInFileInZip(archive, buffer->data(), read) != ZIP_OK) return false;
    }
}

bool AddMember(zipFile archive, const Member& member, std::vector<char>* buffer) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(member.sourcePath.c_str(), GetFileExInfoStandard, &data)) return false;
    const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A member whose kind on disk differs from its isFolder flag is refused.
    if (isFolder != member.isFolder) return false;
    const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (!OpenEntry(archive, member, data, size)) return false;
    const bool copied = member.isFolder || CopyFileInto(archive, member.sourcePath, buffer);
    // The entry is closed even after a failed copy, so the archive can still be closed by
    // WriteArchive.
    const bool closed = zipCloseFileInZip(archive) == ZIP_OK;
    return copied && closed;
}

}  // namespace

bool WriteArchive(const std::string& zipPath, const std::vector<Member>& members) {
    const std::wstring path = code_page::AnsiToWide(zipPath);
    zlib_filefunc64_def functions;
    // The wide-character file functions let any path open. APPEND_STATUS_CREATE creates the file
    // or replaces an existing one.
    fill_win32_filefunc64W(&functions);
    zipFile archive = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
    if (archive == nullptr) return false;
    std::vector<char> buffer(kCopyBufferBytes);
    bool ok = true;
    for (const Member& member : members) {
        // The first member that fails ends the loop; later members are not tried.
        if (!AddMember(archive, member, &buffer)) {
            ok = false;
            break;
        }
    }
    // The archive is always closed before a failed file is deleted, so no handle stays open on it.
    if (zipClose(archive, nullptr) != ZIP_OK) ok = false;
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

}  // namespace package_archive
