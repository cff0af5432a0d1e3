#include "scripts/store_file.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codecs/blowfish.h"
#include "common/file_io.h"
#include "common/folder_tree.h"
#include "common/program_dir.h"
#include "ui/code_page.h"

namespace {

// A held file is waited for this long before it counts as unreadable.
constexpr unsigned kBusyWaitMs = 2000;

// True when the file at `path` is larger than `limit` bytes: such a file is not read at all.
bool IsLargerThan(const std::string& path, size_t limit) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    const unsigned long long size =
        (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return size > limit;
}

bool IsJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

JsonPtr RecoverArrayPrefix(const std::string& text) {
    const char* const end = text.data() + text.size();
    const char* at = text.data();
    while (at < end && IsJsonSpace(*at)) ++at;
    if (at == end || *at != '[') return nullptr;
    ++at;
    JsonPtr array(cJSON_CreateArray());
    int count = 0;
    while (at < end) {
        while (at < end && IsJsonSpace(*at)) ++at;
        const char* parsedEnd = nullptr;
        cJSON* item = cJSON_ParseWithLengthOpts(at, static_cast<size_t>(end - at), &parsedEnd, false);
        if (item == nullptr) break;
        at = parsedEnd;
        while (at < end && IsJsonSpace(*at)) ++at;
        // An element is whole only when the text goes on after it: a number at the very end may
        // have lost its last digits.
        if (at == end || (*at != ',' && *at != ']')) {
            cJSON_Delete(item);
            break;
        }
        cJSON_AddItemToArray(array.get(), item);
        ++count;
        if (*at != ',') break;
        ++at;
    }
    return count > 0 ? std::move(array) : nullptr;
}

std::string CStoreFile::Encode(const cJSON* document) const {
    const std::string text = PrintFormatted(document);
    if (text.empty() || key_.empty()) return text;
    // The terminating zero byte is part of what is enciphered; EncryptToHex pads with zeros.
    return BlowfishCipher(key_).EncryptToHex(text.c_str(), text.size() + 1);
}

std::string CStoreFile::Decode(const std::string& fileBytes, bool* whole) const {
    bool complete = true;
    std::string text;
    if (key_.empty()) {
        text = fileBytes;
    } else {
        std::vector<unsigned char> bytes;
        complete = HexPairsToBytes(fileBytes, bytes);
        // A block cut short deciphers to noise: only whole blocks count.
        const size_t blocks = bytes.size() / BlowfishCipher::kBlockSize * BlowfishCipher::kBlockSize;
        if (blocks != bytes.size()) complete = false;
        bytes.resize(blocks);
        if (blocks > 0) BlowfishCipher(key_).Decrypt(bytes.data(), blocks);
        text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        // The enciphered form ends in zeros; a zero byte inside a plain text is damage.
        if (key_.empty()) complete = false;
        text.resize(zero);
    }
    if (whole) *whole = complete;
    return text;
}

StoreLoadResult CStoreFile::Load() {
    StoreLoadResult result;
    std::string bytes;
    const ReadResult read =
        IsLargerThan(path_, kMaxFileBytes) ? ReadResult::Failed : ReadWholeFile(path_, kBusyWaitMs, &bytes);
    if (read == ReadResult::Missing) return result;
    if (read == ReadResult::Failed) {
        damaged_ = true;
        result.state = StoreLoadState::Damaged;
        return result;
    }
    if (bytes.empty()) return result;

    bool whole = true;
    const std::string text = Decode(bytes, &whole);
    result.document = ParseJson(text);
    if (result.document && whole) {
        result.state = StoreLoadState::Whole;
        return result;
    }
    damaged_ = true;
    if (!result.document) result.document = RecoverArrayPrefix(text);
    result.state = result.document ? StoreLoadState::Partial : StoreLoadState::Damaged;
    return result;
}

bool CStoreFile::KeepDamagedCopy() {
    if (!damaged_) return true;
    const std::wstring source = code_page::AnsiToWide(path_);
    const std::wstring first = code_page::AnsiToWide(damagedCopyPath());
    for (int number = 1; number <= kMaxDamagedCopies; ++number) {
        const std::wstring copy = number == 1 ? first : first + L"." + std::to_wstring(number);
        if (CopyFileW(source.c_str(), copy.c_str(), TRUE)) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return true;  // nothing left to keep
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
    }
    // Every copy name is taken: the oldest copies stay, this damage is not kept.
    return true;
}

bool CStoreFile::Save(const cJSON* document) {
    const std::string text = Encode(document);
    if (text.empty() || path_.empty()) return false;
    if (!KeepDamagedCopy()) return false;
    MakeFolderTree(FolderOfPath(path_));
    if (!ReplaceFileContent(path_, text)) return false;
    damaged_ = false;
    return true;
}

bool CStoreFile::Remove() {
    if (path_.empty()) return false;
    if (!KeepDamagedCopy()) return false;
    const std::wstring path = code_page::AnsiToWide(path_);
    if (!DeleteFileW(path.c_str())) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
    }
    damaged_ = false;
    return true;
}
