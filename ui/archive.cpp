/*
 * Inflates a zip archive, held in memory or read whole from a file, into a map from normalised
 * entry name to entry bytes. OpenMemory hands minizip a MemoryStream through the read-only
 * callbacks below, then walks the central directory. It stores each non-folder entry that reads to
 * its end and passes the CRC check; the stream lives on the stack for that call only. Read,
 * Contains and Names then use the map alone, each lookup going through NormaliseName so that
 * stored keys and asked names match.
 */
#include "ui/archive.h"

#include <minizip/unzip.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "ui/log.h"
#include "ui/text.h"

namespace ui {
namespace {

// Memory "file" for minizip's I/O callbacks: the archive bytes and a read position.
struct MemoryStream {
    const unsigned char* data;
    ZPOS64_T size;
    ZPOS64_T position;
};

voidpf ZCALLBACK MemOpen(voidpf opaque, const void* /*filename*/, int mode) {
    // Only read mode is served: any write request gets a null handle, which makes unzOpen2_64
    // fail.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    auto* stream = static_cast<MemoryStream*>(opaque);
    stream->position = 0;
    return stream;
}

uLong ZCALLBACK MemRead(voidpf /*opaque*/, voidpf handle, void* buffer, uLong size) {
    auto* stream = static_cast<MemoryStream*>(handle);
    ZPOS64_T left = stream->size - stream->position;
    // The count is clamped to what is left: with size 100 and position 90, a request for 64 bytes
    // copies 10 and returns 10.
    uLong count = size < left ? size : static_cast<uLong>(left);
    std::memcpy(buffer, stream->data + stream->position, count);
    stream->position += count;
    return count;
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK MemTell(voidpf /*opaque*/, voidpf handle) {
    return static_cast<MemoryStream*>(handle)->position;
}

long ZCALLBACK MemSeek(voidpf /*opaque*/, voidpf handle, ZPOS64_T offset, int origin) {
    auto* stream = static_cast<MemoryStream*>(handle);
    ZPOS64_T base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            base = 0;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = stream->position;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = stream->size;
            break;
        default:
            return -1;
    }
    // A target past the end fails and leaves the position as it was; a target exactly at the end
    // is allowed.
    if (base + offset > stream->size) return -1;
    stream->position = base + offset;
    return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf) {
    return 0;
}
int ZCALLBACK MemError(voidpf, voidpf) {
    return 0;
}

}  // namespace

std::string CZipArchive::NormaliseName(const std::string& name) {
    // Example: ".\Skin\Main.XML" becomes "./skin/main.xml", then "skin/main.xml" once the leading
    // "./" is dropped.
    std::string key = AsciiLower(name);
    for (char& c : key) {
        if (c == '\\') c = '/';
    }
    while (key.compare(0, 2, "./") == 0) key.erase(0, 2);
    while (!key.empty() && key[0] == '/') key.erase(0, 1);
    return key;
}

bool CZipArchive::OpenMemory(const void* data, size_t size) {
    // Entries of an earlier open go first, so a failed open leaves the archive empty.
    entries_.clear();
    if (!data || size == 0) {
        Log("ui: skin archive is empty");
        return false;
    }
    MemoryStream stream{static_cast<const unsigned char*>(data), size, 0};
    zlib_filefunc64_def io{};
    io.zopen64_file = MemOpen;
    io.zread_file = MemRead;
    io.zwrite_file = MemWrite;
    io.ztell64_file = MemTell;
    io.zseek64_file = MemSeek;
    io.zclose_file = MemClose;
    io.zerror_file = MemError;
    io.opaque = &stream;

    unzFile zip = unzOpen2_64("memory", &io);
    if (!zip) {
        Log("ui: skin archive is not a readable zip archive (%u bytes)", static_cast<unsigned>(size));
        return false;
    }
    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        char name[512] = {0};
        unz_file_info64 info{};
        // The length passed is one less than the buffer, so a truncated name still ends in the
        // zero the array starts with.
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            Log("ui: skin archive: unreadable directory entry");
            break;
        }
        size_t length = std::strlen(name);
        // Folder entries end in a slash and carry no data; they are not stored.
        bool folder = length > 0 && (name[length - 1] == '/' || name[length - 1] == '\\');
        if (!folder) {
            std::string content;
            bool ok = unzOpenCurrentFile(zip) == UNZ_OK;
            if (ok) {
                std::vector<char> buffer(64 * 1024);
                for (;;) {
                    int got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
                    if (got < 0) {
                        ok = false;
                        break;
                    }
                    if (got == 0) break;
                    content.append(buffer.data(), static_cast<size_t>(got));
                }
                // unzCloseCurrentFile checks the CRC once the whole entry was read.
                if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
            }
            if (ok) {
                // Names that normalise alike, such as Skin/A.png and skin\a.png, keep the bytes of
                // the later entry.
                entries_[NormaliseName(name)] = std::move(content);
            } else {
                Log("ui: skin archive: entry %s is damaged, skipped", name);
            }
        }
        status = unzGoToNextFile(zip);
    }
    // UNZ_END_OF_LIST_OF_FILE is the normal end; any other code stops the walk early, and the
    // entries read so far are kept.
    if (status != UNZ_END_OF_LIST_OF_FILE && status != UNZ_OK) {
        Log("ui: skin archive: directory ends early (%d)", status);
    }
    unzClose(zip);
    // True only when at least one entry was stored: an archive of folders only, or of damaged
    // entries only, fails.
    return !entries_.empty();
}

bool CZipArchive::OpenFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        entries_.clear();
        Log("ui: skin archive %s cannot be opened", path.c_str());
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return OpenMemory(bytes.data(), bytes.size());
}

bool CZipArchive::Read(const std::string& name, std::string* content) const {
    auto it = entries_.find(NormaliseName(name));
    if (it == entries_.end()) return false;
    if (content) *content = it->second;
    return true;
}

std::vector<std::string> CZipArchive::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : entries_) names.push_back(entry.first);
    return names;
}

bool CZipArchive::Contains(const std::string& name) const {
    return entries_.count(NormaliseName(name)) != 0;
}

}  // namespace ui
