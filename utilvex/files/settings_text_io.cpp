// Whole-file text of the settings family: encoding detection, reading and writing in the four
// text modes, each under the file's named mutex.
#include <new>
#include <string>

#include "frame/file_io.h"
#include "frame/log_printf_ex.h"
#include "settings_file_lock.h"
#include "utilvex/common_operation.h"
#include "utilvex/setting_file.h"

namespace {

// Thrown inside this file only, for a read or write that fails after the file was opened.
struct FileFault {};

// OPEN_EXISTING makes a missing file fail instead of being created. The share flags let other
// handles open it for reading or writing meanwhile.
HANDLE OpenForReading(const CString& path) {
    return CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string ReadAll(HANDLE file) {
    std::string bytes;
    // A failed read is turned into FileFault, which the callers in this file catch.
    if (!utilvex::ReadWholeFile(file, bytes)) throw FileFault();
    return bytes;
}

// The encoding the file's bytes show; false when the file cannot be opened.
bool DetectTextMode(const CString& path, CSettingFile::TextMode& mode) {
    utilvex::ScopedHandle file(OpenForReading(path));
    if (!file.Valid()) return false;
    std::string bytes;
    try {
        bytes = ReadAll(file.Get());
    } catch (const FileFault&) {
        return false;
    }
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // The UTF-8 mark is tested before the UTF-16 little-endian mark. When there is no mark, the
    // bytes are checked next.
    if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        mode = CSettingFile::TextUtf8;
    } else if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        mode = CSettingFile::TextUnicode;
    } else {
        // UTF-16 without a mark: even length and a zero high byte in every unit (ASCII range);
        // an empty file counts as such.
        bool wide = bytes.size() % 2 == 0;
        // Only odd positions are tested, as the high bytes of little-endian units. "A\0B\0" stays
        // wide and becomes Unicode. "AB" fails at b[1], and any odd length goes to ANSI.
        for (size_t i = 1; wide && i < bytes.size(); i += 2)
            if (b[i] != 0) wide = false;
        mode = wide ? CSettingFile::TextUnicode : CSettingFile::TextAnsi;
    }
    return true;
}

// 8-bit bytes up to the first zero byte, converted from the code page.
std::wstring FromBytes(const std::string& bytes, size_t skip, UINT codePage) {
    // The skip value is 3 when a UTF-8 mark is present and 0 otherwise. The text ends at the first
    // zero byte after the skip, or at the end of the bytes.
    size_t end = bytes.find('\0', skip);
    if (end == std::string::npos) end = bytes.size();
    return utilvex_detail::Widen(bytes.data() + skip, end - skip, codePage);
}

std::wstring DecodeText(const std::string& bytes, CSettingFile::TextMode mode) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    switch (mode) {
        case CSettingFile::TextAnsi:
            return FromBytes(bytes, 0, CP_ACP);
        case CSettingFile::TextUtf8:
        case CSettingFile::TextUtf8Fixed: {
            const bool mark = bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
            return FromBytes(bytes, mark ? 3 : 0, CP_UTF8);
        }
        case CSettingFile::TextUnicode: {
            std::wstring text(bytes.size() / 2, L'\0');  // an odd last byte is dropped
            for (size_t i = 0; i < text.size(); ++i)
                text[i] = static_cast<wchar_t>(b[2 * i] | (b[2 * i + 1] << 8));
            // Only one leading mark is removed. Marks further in are kept in the text.
            if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
            return text;
        }
    }
    // Reached only for a mode outside the four cases, which yields empty text.
    return std::wstring();
}

std::string EncodeText(const CString& text, CSettingFile::TextMode mode) {
    switch (mode) {
        case CSettingFile::TextAnsi:
            return utilvex_detail::Narrow(text.GetString(), text.GetLength(), CP_ACP);
        case CSettingFile::TextUtf8:
        case CSettingFile::TextUtf8Fixed: {
            CString clean = text;
            clean.Remove(static_cast<wchar_t>(0xFEFF));  // the only mark is the leading one
            // Both UTF-8 modes always write the three-byte mark first, even when the file was read
            // without one.
            return "\xEF\xBB\xBF" + utilvex_detail::Narrow(clean.GetString(), clean.GetLength(), CP_UTF8);
        }
        case CSettingFile::TextUnicode: {
            CString clean = text;
            clean.Remove(static_cast<wchar_t>(0xFEFF));
            // The UTF-16 output is the FF FE mark followed by each unit, low byte first.
            std::string out = "\xFF\xFE";
            out.reserve(2 + clean.GetLength() * 2);
            for (wchar_t c : clean.str())
                out += static_cast<char>(c & 0xFF), out += static_cast<char>(c >> 8);
            return out;
        }
    }
    return std::string();  // an unknown mode leaves the file empty
}

}  // namespace

int CSettingFile::ReadFile(const CString& path, CString& text, TextMode textMode) {
    // The lock spans both opens, detection and reading, so a writer holding the same mutex cannot
    // replace the file between them.
    SettingsFileLock lock(path, L"ReadFile");
    try {
        // textMode is a by-value parameter, so the detected encoding only governs this read. The
        // caller's mode, used later by WriteFile, is unchanged. When detection cannot open the
        // file, the given mode is kept.
        if (textMode != TextUtf8Fixed) DetectTextMode(path, textMode);
        utilvex::ScopedHandle file(OpenForReading(path));
        // A missing file ends here with 0, and CSettingFile::Read then keeps its current entries.
        if (!file.Valid()) {
            const int error = static_cast<int>(GetLastError());
            SETTINGS_LOG(L"ReadFileFailed; path:%s, LastError:%d", path.GetString(), error);
            // Release closes the mutex once and clears it, so the lock's destructor does nothing
            // more afterwards.
            lock.Release();
            return 0;
        }
        text.Empty();
        text = CString(DecodeText(ReadAll(file.Get()), textMode));
    } catch (const std::bad_alloc&) {
        SETTINGS_LOG(L"ReadFileFailed CMemoryException; path:%s", path.GetString());
        lock.Release();
        SETTINGS_LOG(L"ReadFile end");
        return 0;
    } catch (const FileFault&) {
        SETTINGS_LOG(L"ReadFileFailed CFileException; path:%s", path.GetString());
        lock.Release();
        SETTINGS_LOG(L"ReadFile end");
        return 0;
    } catch (...) {
        SETTINGS_LOG(L"ReadFileFailed CException; path:%s", path.GetString());
        lock.Release();
        SETTINGS_LOG(L"ReadFile end");
        return 0;
    }
    lock.Release();
    SETTINGS_LOG(L"ReadFile end");
    return 1;
}

int CSettingFile::WriteFile(const CString& path, const CString& text, TextMode textMode) {
    SettingsFileLock lock(path, L"WriteFile");
    try {
        // The result of creating the folder is not checked. A folder that could not be made shows
        // up as the CreateFileW failure below.
        CCommonOperation::MakeSureDirPathExists(path);
        // Encoding happens before CREATE_ALWAYS truncates the file, so an allocation failure here
        // leaves the old contents in place.
        const std::string bytes = EncodeText(text, textMode);
        // CREATE_ALWAYS empties or creates the file. FILE_SHARE_READ admits readers during the
        // write but no other writer.
        utilvex::ScopedHandle file(CreateFileW(path.GetString(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid()) {
            const int error = static_cast<int>(GetLastError());
            SETTINGS_LOG(L"WriteFileFailed; path:%s, LastError:%d", path.GetString(), error);
            lock.Release();
            return 0;
        }
        // One write call: the whole text reaches the file at once.
        DWORD put = 0;
        // Empty bytes, which only an unknown mode produces, leave a zero-length file. A short
        // count is treated like a failed call.
        if (!bytes.empty() &&
            (!::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) ||
             put != bytes.size()))
            throw FileFault();
    } catch (const std::bad_alloc&) {
        SETTINGS_LOG(L"WriteFileFailed CMemoryException; path:%s", path.GetString());
        lock.Release();
        SETTINGS_LOG(L"WriteFile end");
        return 0;
    } catch (const FileFault&) {
        SETTINGS_LOG(L"WriteFileFailed CFileException; path:%s", path.GetString());
        lock.Release();
        SETTINGS_LOG(L"WriteFile end");
        return 0;
    } catch (...) {
        SETTINGS_LOG(L"WriteFileFailed CException; path:%s", path.GetString());
        lock.Release();
        SETTINGS_LOG(L"WriteFile end");
        return 0;
    }
    lock.Release();
    SETTINGS_LOG(L"WriteFile end");
    return 1;
}
