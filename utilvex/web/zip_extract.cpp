// UnzipFile: the library's own zip reader, on zlib's raw inflate and CRC-32.
//
// Archives come from anywhere, so nothing in them is trusted:
// - an entry's name must be a plain relative path (no drive, no leading separator, no "..", no
//   characters Windows refuses in names, no device names); other entries are refused;
// - declared sizes only bound the work: inflating stops as soon as an entry gives more than it
//   declared, and the result must have exactly the declared size and CRC;
// - each file is written under a temporary name beside its place and renamed only once it is
//   whole and checked, so a failed entry leaves neither a half-written file nor a damaged
//   previous copy.
// Folders that already exist inside the target and are links elsewhere are not followed.
#include <windows.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "frame/file_io.h"
#include "utilvex/common_functions.h"
#include "web/zip_directory.h"

namespace {

const size_t kOutputChunk = 1 << 20;
const uInt kInputChunk = 1u << 30;

bool IsDeviceName(const std::wstring& component) {
    std::wstring base = component.substr(0, component.find(L'.'));
    for (auto& c : base) c = static_cast<wchar_t>(towupper(c));
    static const wchar_t* const kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* name : kNames)
        if (base == name) return true;
    return base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
           base[3] >= L'0' && base[3] <= L'9';
}

// Splits the stored name into folder components and a file name. False for any name that could
// leave the target folder or that Windows would read differently from what it says.
bool SplitEntryName(const std::wstring& name, std::vector<std::wstring>& components, bool& isFolder) {
    components.clear();
    if (name.empty() || name[0] == L'/' || name[0] == L'\\') return false;
    isFolder = name.back() == L'/' || name.back() == L'\\';
    std::wstring part;
    auto finish = [&]() {
        if (part.empty() || part == L".") return true;  // "a//b" and "a/./b" mean "a/b"
        if (part == L".." || part.back() == L'.' || part.back() == L' ' || IsDeviceName(part)) return false;
        components.push_back(part);
        part.clear();
        return true;
    };
    for (wchar_t c : name) {
        if (c == L'/' || c == L'\\') {
            if (!finish()) return false;
            part.clear();
            continue;
        }
        if (c < 32 || wcschr(L"<>:\"|?*", c) != nullptr) return false;
        part += c;
    }
    if (!finish()) return false;
    return !components.empty();
}

std::wstring EntryName(const ZipEntry& entry) {
    const std::string& bytes = entry.nameBytes;
    if (bytes.empty()) return std::wstring();
    const UINT codePage = entry.nameIsUtf8 ? CP_UTF8 : CP_OEMCP;
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    return text;
}

// Creates the folders below `base` (a long-path form ending in a backslash); false when one of
// them cannot be made, is a file, or is a link.
bool MakeFolders(std::wstring path, const std::vector<std::wstring>& components, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        path += components[i];
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
        } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            return false;
        }
        path += L'\\';
    }
    return true;
}

// Writes the entry's content into `file`, checking its size and CRC on the way.
bool WriteEntryContent(HANDLE file, const unsigned char* input, const ZipEntry& entry,
                       std::vector<unsigned char>& buffer) {
    uLong crc = crc32(0L, Z_NULL, 0);
    if (entry.method == 0) {
        if (entry.compressedSize != entry.uncompressedSize) return false;
        uint64_t left = entry.compressedSize;
        while (left > 0) {
            const uInt piece = left > kInputChunk ? kInputChunk : static_cast<uInt>(left);
            crc = crc32(crc, input, piece);
            if (!utilvex::WriteWholeBuffer(file, input, piece)) return false;
            input += piece;
            left -= piece;
        }
        return crc == entry.crc32;
    }
    if (entry.method != Z_DEFLATED) return false;

    z_stream stream = {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    uint64_t inputLeft = entry.compressedSize, produced = 0;
    bool ok = false;
    for (;;) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            stream.next_in = const_cast<Bytef*>(input);
            stream.avail_in = inputLeft > kInputChunk ? kInputChunk : static_cast<uInt>(inputLeft);
            input += stream.avail_in;
            inputLeft -= stream.avail_in;
        }
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        const size_t got = buffer.size() - stream.avail_out;
        produced += got;
        // More than the entry declared: whatever it says, it is not what it claims to be.
        if (produced > entry.uncompressedSize) break;
        crc = crc32(crc, buffer.data(), static_cast<uInt>(got));
        if (got > 0 && !utilvex::WriteWholeBuffer(file, buffer.data(), got)) break;
        if (status == Z_STREAM_END) {
            ok = produced == entry.uncompressedSize && crc == entry.crc32;
            break;
        }
        // Z_BUF_ERROR: no progress possible, the stream ended before its end mark.
        if (status != Z_OK) break;
    }
    inflateEnd(&stream);
    return ok;
}

bool ExtractFile(const unsigned char* archive, uint64_t archiveSize, const ZipEntry& entry,
                 const std::wstring& finalPath, std::vector<unsigned char>& buffer) {
    uint64_t dataOffset = 0;
    if (entry.flags & 0x0001) return false;  // enciphered entries are not read
    if (!LocateZipEntryData(archive, archiveSize, entry, dataOffset)) return false;
    const DWORD existing = GetFileAttributesW(finalPath.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY)) return false;

    const std::wstring partPath = finalPath + L".unzip-part";
    bool ok = false;
    {
        utilvex::ScopedHandle file(CreateFileW(partPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid()) return false;
        ok = WriteEntryContent(file.Get(), archive + dataOffset, entry, buffer);
    }
    if (ok) {
        // A read-only copy from before is replaced like any other, and the new file is writable.
        if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(finalPath.c_str(), existing & ~FILE_ATTRIBUTE_READONLY);
        ok = MoveFileExW(partPath.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    if (!ok) DeleteFileW(partPath.c_str());
    return ok;
}

// The target folder in the long-path form, ending with a backslash; empty when it is not an
// existing folder.
std::wstring TargetFolder(const wchar_t* folder) {
    if (!folder || !*folder) return std::wstring();
    DWORD n = GetFullPathNameW(folder, 0, nullptr, nullptr);
    if (n == 0) return std::wstring();
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(folder, n, &full[0], nullptr);
    full.resize(n);
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::wstring();
    if (full.back() != L'\\') full += L'\\';
    if (full.compare(0, 4, L"\\\\?\\") == 0) return full;
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace

int UnzipFile(const CString& archivePath, const CString& targetFolder) {
    const std::wstring target = TargetFolder(targetFolder);
    if (target.empty()) return 0;
    utilvex::ScopedHandle file(CreateFileW(archivePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) return 0;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0) return 0;
    utilvex::ScopedHandle mapping(CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping.Valid()) return 0;
    const auto* archive =
        static_cast<const unsigned char*>(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
    if (!archive) return 0;

    int result = 0;
    std::vector<ZipEntry> entries;
    if (ReadZipDirectory(archive, static_cast<uint64_t>(size.QuadPart), entries)) {
        result = 1;
        std::vector<unsigned char> buffer(kOutputChunk);
        std::vector<std::wstring> components;
        for (const ZipEntry& entry : entries) {
            bool isFolder = false;
            if (!SplitEntryName(EntryName(entry), components, isFolder)) {
                result = 0;
                continue;
            }
            const size_t folders = isFolder ? components.size() : components.size() - 1;
            if (!MakeFolders(target, components, folders)) {
                result = 0;
                continue;
            }
            if (isFolder) continue;
            std::wstring path = target;
            for (const std::wstring& component : components) path += component + L'\\';
            path.pop_back();
            if (!ExtractFile(archive, static_cast<uint64_t>(size.QuadPart), entry, path, buffer)) result = 0;
        }
    }
    UnmapViewOfFile(archive);
    return result;
}
