// Zip archives of script packages (".kzsp"): the entry names, the extraction of a whole archive
// into a work folder, and the writing of a new archive from extracted files. Built on minizip.
//
// Entry names. A zip entry's name is UTF-8 when the entry's general-purpose flag bit 11 is set;
// otherwise it is in the code page of the system that made the archive, which for the packages
// of our users (made on Chinese Windows) is the ANSI code page. Each name is handed out twice:
// in the ANSI code page, as the rest of the program keeps texts, and in UTF-16 for the file
// system, so that a name the ANSI code page cannot hold still finds its file.
//
// Extraction is all or nothing with respect to the place it writes to: every name is checked
// before the first byte is written, and a name that could leave the work folder (a ".." part,
// an absolute path, a drive letter or stream name, a device name, a full path over MAX_PATH)
// refuses the whole archive. Sizes are bounded against zip bombs by the bytes really inflated,
// not by what the headers claim.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace package_archive {

struct EntryName {
    std::string ansi;   // the name in the ANSI code page ('?' for characters it cannot hold)
    std::wstring wide;  // the same name in UTF-16
    bool isFolder = false;  // the name ends with "/" or "\"
};

// The names of all entries in archive order. False (and `names` empty) when the file cannot be
// opened or is not a zip archive.
bool ListEntries(const std::string& zipPath, std::vector<EntryName>* names);

// Bounds of one extraction.
struct ExtractLimits {
    uint64_t maxEntries = 100000;
    // Bytes inflated in total, whatever the archive's size.
    uint64_t maxTotalBytes = 4ull << 30;
    // Inflated bytes per byte of the archive file, checked once more than `ratioFloor` bytes have
    // been inflated (small archives of text may legitimately inflate far beyond the ratio).
    uint64_t maxRatio = 200;
    uint64_t ratioFloor = 64ull << 20;
};

enum class ExtractStatus {
    Ok,
    NotAnArchive,    // cannot be opened or read as a zip archive
    UnsafeName,      // an entry name that could leave the folder, or one no file can have
    TooManyEntries,  // more entries than ExtractLimits::maxEntries
    TooLarge,        // inflated bytes beyond the size or ratio bound
    Encrypted,       // an entry needs a password
    Damaged,         // an entry that does not inflate or whose checksum fails
    WriteFailed,     // a file or folder inside the target folder could not be written
};

// The text of a status, for the log.
const char* ExtractStatusText(ExtractStatus status);

// True when `name` (an entry name, either separator) may be extracted below any folder: not
// empty, relative, no drive letter, no ':' anywhere, no part that is "..", only dots or spaces, or
// ends in a dot or space, no character Windows refuses in a file name, no device name (CON, NUL,
// COM1, ...) as a part.
bool IsSafeEntryName(const std::wstring& name);

// Extracts every entry of the archive into `folder` (ANSI, must exist; with or without a final
// backslash), using the entry names as relative paths; folders on the way are created. On any
// failure but WriteFailed nothing has been written; after WriteFailed, TooLarge or Damaged what
// was written stays inside `folder` and the caller removes the folder.
ExtractStatus ExtractAll(const std::string& zipPath, const std::string& folder,
                         const ExtractLimits& limits = ExtractLimits());

// One member of a new archive: the file (or folder) to store and its entry name.
struct Member {
    std::wstring sourcePath;  // a file, or a folder when `isFolder`
    std::wstring entryName;   // "/" or "\" as separators; written with "/"
    bool isFolder = false;
};

// Writes a new archive at `zipPath` (ANSI; an existing file is replaced) holding the members in
// the given order, deflated at the default level, without a password. Names of plain ASCII are
// stored as they are; any other name is stored in UTF-8 with flag bit 11 set, which every current
// zip reader honours. False when a member cannot be read or the archive cannot be written; a
// partly written archive is deleted.
bool WriteArchive(const std::string& zipPath, const std::vector<Member>& members);

}  // namespace package_archive
