// Reading side of package archives: listing and extraction.
#include "scripts/package_archive.h"

#include <windows.h>

#include <minizip/unzip.h>

#include <memory>
#include <set>

#include "common/handle.h"
#include "scripts/archive_read_file.h"
#include "scripts/package_entry_name.h"
#include "ui/code_page.h"

namespace package_archive {
namespace {

// One buffer of this size is allocated per ExtractAll and reused for every entry.
constexpr size_t kCopyBufferBytes = 256 * 1024;

// The deleter makes unzClose run on every return path of ListEntries and ExtractAll.
struct UnzCloser {
    void operator()(void* file) const { unzClose(file); }
};
using UnzHandle = std::unique_ptr<void, UnzCloser>;

// Opens the archive through the system's wide-character file calls, so that any path works.
UnzHandle OpenArchive(const std::wstring& path) {
    zlib_filefunc64_def functions;
    FillBufferedReadFunctions(&functions);
    return UnzHandle(unzOpen2_64(path.c_str(), &functions));
}

// One entry as the central directory describes it.
struct EntryInfo {
    std::wstring name;
    bool isFolder = false;
    bool encrypted = false;
    uint64_t declaredSize = 0;
    unsigned long dosDate = 0;
};

// The first call passes no name buffer and only learns the name's length; the second call fills
// `raw`. An entry with an empty name skips the second call and is later refused by
// IsSafeEntryName.
bool ReadCurrentEntry(unzFile archive, EntryInfo* entry) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    std::string raw(info.size_filename, '\0');
    if (info.size_filename > 0 &&
        unzGetCurrentFileInfo64(archive, &info, &raw[0], info.size_filename, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    entry->name = DecodeEntryName(raw, info.flag);
    entry->isFolder = IsFolderName(entry->name);
    // Bit 0 of the general-purpose flag marks an encrypted entry in the zip format.
    entry->encrypted = (info.flag & 1u) != 0;
    entry->declaredSize = info.uncompressed_size;
    entry->dosDate = info.dosDate;
    return true;
}

// Calls `visit` for each entry in archive order until it returns false. False when the archive
// cannot be read to its end (or `visit` stopped it).
template <typename Visit>
bool ForEachEntry(unzFile archive, Visit visit) {
    // An archive without entries yields UNZ_END_OF_LIST_OF_FILE at once, so the walk returns true
    // with no visits. Any other status ends it as false.
    int status = unzGoToFirstFile(archive);
    while (status == UNZ_OK) {
        EntryInfo entry;
        if (!ReadCurrentEntry(archive, &entry) || !visit(entry)) return false;
        status = unzGoToNextFile(archive);
    }
    return status == UNZ_END_OF_LIST_OF_FILE;
}

std::wstring FullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 2];
    // A return value at or above the buffer size is the length the system would need, so such a
    // path is treated as too long.
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buffer, nullptr);
    if (length == 0 || length >= MAX_PATH * 2) return std::wstring();
    return std::wstring(buffer, length);
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    // Compares only the first prefix.size() characters, ordinally and without regard to case.
    return text.size() >= prefix.size() &&
           CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

// Where an entry goes: `root` (a full path with a final backslash) + the name with backslashes.
// Empty when the result would not lie below `root` or would be too long for the file calls.
std::wstring TargetPath(const std::wstring& root, const std::wstring& name) {
    // Example: root "C:\w\" and name "a/b/" give "C:\w\a\b". The resolved path must be strictly
    // longer than root, so a name that resolves to the root itself is refused.
    std::wstring relative = name;
    for (wchar_t& c : relative) {
        if (c == L'/') c = L'\\';
    }
    if (!relative.empty() && relative.back() == L'\\') relative.pop_back();
    const std::wstring target = root + relative;
    if (target.size() >= MAX_PATH) return std::wstring();
    // The name checks already keep every name below the root; the system's own reading of the
    // path confirms it.
    const std::wstring resolved = FullPath(target);
    if (resolved.size() <= root.size() || !StartsWithNoCase(resolved, root)) return std::wstring();
    return target;
}

// Creates the folders from `root` down to `path` (excluded when it is a file) that this
// extraction has not made yet.
bool MakeFoldersFor(const std::wstring& root, const std::wstring& path, bool includeLast,
                    std::set<std::wstring>* made) {
    // Searching starts after the root, so the root itself is never created. For "C:\w\a\b\f.lc"
    // with includeLast false, this creates "C:\w\a" and "C:\w\a\b" and stops before the file name.
    size_t position = root.size();
    while (true) {
        size_t separator = path.find(L'\\', position);
        if (separator == std::wstring::npos) {
            if (!includeLast) return true;
            separator = path.size();
        }
        const std::wstring folder = path.substr(0, separator);
        // The set keeps later entries from calling CreateDirectoryW again for the same folder.
        if (made->insert(folder).second) {
            if (!CreateDirectoryW(folder.c_str(), nullptr)) {
                const DWORD attributes = GetFileAttributesW(folder.c_str());
                // A failed create is accepted when the folder already exists as a directory. A
                // file of that name ends the extraction.
                if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                    return false;
            }
        }
        if (separator >= path.size()) return true;
        position = separator + 1;
    }
}

void SetWriteTime(HANDLE file, unsigned long dosDate) {
    FILETIME local, utc;
    // The date sits in the high word of dosDate and the time in the low word. Zip times are local,
    // so they are converted to UTC; if conversion fails, the time is left as the system set it.
    if (DosDateTimeToFileTime(HIWORD(dosDate), LOWORD(dosDate), &local) && LocalFileTimeToFileTime(&local, &utc))
        SetFileTime(file, nullptr, nullptr, &utc);
}

// Running count of inflated bytes against the limits.
class ByteBudget {
public:
    // `limits` is held by reference and must outlive the budget; ExtractAll's argument does.
    ByteBudget(const ExtractLimits& limits, uint64_t archiveBytes) : limits_(limits), archiveBytes_(archiveBytes) {}
    // Adds `bytes`; false once the total passes a bound.
    bool Add(uint64_t bytes) {
        total_ += bytes;
        if (total_ > limits_.maxTotalBytes) return false;
        // With the defaults and a 1 MiB archive, no ratio check applies up to 64 MiB. Past that,
        // 200 MiB passes (200 MiB / 200 = 1 MiB) and one more byte fails. If FileBytes returned 0,
        // the first byte past the floor fails.
        return total_ <= limits_.ratioFloor || total_ / limits_.maxRatio <= archiveBytes_;
    }

private:
    const ExtractLimits& limits_;
    uint64_t archiveBytes_;
    uint64_t total_ = 0;
};

// Inflates the current entry into `path`.
ExtractStatus ExtractCurrent(unzFile archive, const std::wstring& path, unsigned long dosDate, ByteBudget* budget,
                             std::vector<char>* buffer) {
    if (unzOpenCurrentFile(archive) != UNZ_OK) return ExtractStatus::Damaged;
    // CREATE_ALWAYS replaces an existing file, and a share mode of 0 keeps others from opening it
    // while it is written.
    CHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) {
        unzCloseCurrentFile(archive);
        return ExtractStatus::WriteFailed;
    }
    ExtractStatus status = ExtractStatus::Ok;
    while (true) {
        const int read = unzReadCurrentFile(archive, buffer->data(), static_cast<unsigned>(buffer->size()));
        if (read < 0) {
            status = ExtractStatus::Damaged;
            break;
        }
        if (read == 0) break;
        // The budget is checked before the chunk is written, so a chunk that crosses a bound never
        // reaches the file.
        if (!budget->Add(static_cast<uint64_t>(read))) {
            status = ExtractStatus::TooLarge;
            break;
        }
        DWORD written = 0;
        if (!WriteFile(file.Get(), buffer->data(), static_cast<DWORD>(read), &written, nullptr) ||
            written != static_cast<DWORD>(read)) {
            status = ExtractStatus::WriteFailed;
            break;
        }
    }
    // Closing checks the entry's checksum once all of it was read.
    const int closed = unzCloseCurrentFile(archive);
    // An earlier failure keeps its own status rather than the checksum result.
    if (status == ExtractStatus::Ok && closed != UNZ_OK) status = ExtractStatus::Damaged;
    if (status == ExtractStatus::Ok) SetWriteTime(file.Get(), dosDate);
    return status;
}

// Returns 0 when the attributes cannot be read.
uint64_t FileBytes(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

const char* ExtractStatusText(ExtractStatus status) {
    switch (status) {
        case ExtractStatus::Ok: return "ok";
        case ExtractStatus::NotAnArchive: return "not a zip archive";
        case ExtractStatus::UnsafeName: return "unsafe entry name";
        case ExtractStatus::TooManyEntries: return "too many entries";
        case ExtractStatus::TooLarge: return "inflates beyond the bounds";
        case ExtractStatus::Encrypted: return "entry needs a password";
        case ExtractStatus::Damaged: return "damaged entry";
        case ExtractStatus::WriteFailed: return "cannot write into the folder";
    }
    // Reached only for a value outside the enum.
    return "?";
}

bool ListEntries(const std::string& zipPath, std::vector<EntryName>* names) {
    names->clear();
    UnzHandle archive = OpenArchive(code_page::AnsiToWide(zipPath));
    if (!archive) return false;
    const bool complete = ForEachEntry(archive.get(), [&](const EntryInfo& entry) {
        EntryName name;
        name.wide = entry.name;
        name.ansi = code_page::WideToAnsi(entry.name);
        name.isFolder = entry.isFolder;
        names->push_back(std::move(name));
        return true;
    });
    // A walk that stops early empties the list, so callers never see only part of it.
    if (!complete) names->clear();
    return complete;
}

ExtractStatus ExtractAll(const std::string& zipPath, const std::string& folder, const ExtractLimits& limits) {
    const std::wstring archivePath = code_page::AnsiToWide(zipPath);
    UnzHandle archive = OpenArchive(archivePath);
    if (!archive) return ExtractStatus::NotAnArchive;

    std::wstring root = FullPath(code_page::AnsiToWide(folder));
    if (root.empty()) return ExtractStatus::WriteFailed;
    // TargetPath and MakeFoldersFor rely on a full root that ends in a backslash.
    if (root.back() != L'\\') root += L'\\';

    // First pass over the central directory: every name, count and claimed size is checked
    // before anything is written.
    ExtractStatus refusal = ExtractStatus::Ok;
    uint64_t entries = 0;
    uint64_t declared = 0;
    const bool readable = ForEachEntry(archive.get(), [&](const EntryInfo& entry) {
        // Checks run in order: count, name, password, claimed sizes. The first check that fails
        // sets the reason and stops the walk.
        if (++entries > limits.maxEntries) refusal = ExtractStatus::TooManyEntries;
        else if (!IsSafeEntryName(entry.name) || TargetPath(root, entry.name).empty())
            refusal = ExtractStatus::UnsafeName;
        else if (entry.encrypted) refusal = ExtractStatus::Encrypted;
        else if ((declared += entry.declaredSize) > limits.maxTotalBytes) refusal = ExtractStatus::TooLarge;
        return refusal == ExtractStatus::Ok;
    });
    // `refusal` is tested before `readable` because a walk stopped by a refusal also returns false
    // and must report its own reason.
    if (refusal != ExtractStatus::Ok) return refusal;
    if (!readable) return ExtractStatus::NotAnArchive;

    // The second pass rewinds the same handle through ForEachEntry and bounds the bytes actually
    // inflated, not what the headers claim.
    ByteBudget budget(limits, FileBytes(archivePath));
    std::vector<char> buffer(kCopyBufferBytes);
    std::set<std::wstring> madeFolders;
    ExtractStatus status = ExtractStatus::Ok;
    const bool complete = ForEachEntry(archive.get(), [&](const EntryInfo& entry) {
        const std::wstring target = TargetPath(root, entry.name);
        if (!MakeFoldersFor(root, target, entry.isFolder, &madeFolders)) status = ExtractStatus::WriteFailed;
        else if (!entry.isFolder) status = ExtractCurrent(archive.get(), target, entry.dosDate, &budget, &buffer);
        return status == ExtractStatus::Ok;
    });
    if (status != ExtractStatus::Ok) return status;
    // Ok with an incomplete walk means the directory could not be read to its end.
    return complete ? ExtractStatus::Ok : ExtractStatus::Damaged;
}

}  // namespace package_archive
