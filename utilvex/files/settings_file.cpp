// CSettingFile: the ordered map of a settings file, read at construction and written back at
// destruction.
#include <new>
#include <vector>

#include "frame/log_printf_ex.h"
#include "settings_file_lock.h"
#include "utilvex/common_operation.h"
#include "utilvex/setting_file.h"

// Read failures are only logged here, so construction always completes; when the file could not be
// read, the map is left as it was, empty for a new object.
CSettingFile::CSettingFile(const CString& filePath, Mode mode, TextMode textMode, const CString& keySeparator,
                           const CString& recordSeparator)
    : mode(mode),
      textMode(textMode),
      filePath(filePath),
      keySeparator(keySeparator),
      recordSeparator(recordSeparator) {
    try {
        Read();
    } catch (const std::bad_alloc&) {
        SETTINGS_LOG(L"CSettingFileFailed CMemoryException; path:%s", this->filePath.GetString());
    } catch (...) {
        SETTINGS_LOG(L"CSettingFileFailed CException; path:%s", this->filePath.GetString());
    }
}

CSettingFile::CSettingFile(const CSettingFile& other) = default;

// The write-back runs here, and any exception is swallowed after logging, because an exception
// leaving a destructor would end the program.
CSettingFile::~CSettingFile() {
    try {
        Write();
    } catch (...) {
        SETTINGS_LOG(L"~CSettingFileFailed CException; path:%s", filePath.GetString());
    }
}

CString CSettingFile::Get(const CString& key, const CString& defaultValue) const {
    const auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
}

// This inserts the key or overwrites it, and always returns 1.
int CSettingFile::Set(const CString& key, const CString& value) {
    values[key] = value;
    return 1;
}

// Returns 1 when the key was present and removed, and 0 when it was absent.
int CSettingFile::Del(const CString& key) {
    return values.erase(key) ? 1 : 0;
}

void CSettingFile::Read() {
    CString text;
    // When the file cannot be read, the method returns before clearing, so the entries already
    // held survive.
    if (!ReadFile(filePath, text, textMode)) return;
    values.clear();
    std::vector<CString> records, pieces;
    CCommonOperation::SplitString(text, records, recordSeparator);
    for (const CString& record : records) {
        CCommonOperation::SplitString(record, pieces, keySeparator);
        if (pieces.size() < 2) continue;  // no key separator: not a record
        CString value = pieces[1];
        // This joins the later pieces back with the separator, so a value may contain it. With "="
        // as the key separator, "a=b=c" gives key "a" and value "b=c".
        for (size_t i = 2; i < pieces.size(); ++i) value += keySeparator + pieces[i];
        values.emplace(pieces[0], value);  // the first occurrence of a key wins
    }
}

void CSettingFile::Write() {
    // An empty map writes nothing, so deleting every key leaves the old file on disk untouched.
    // Every record, the last one included, ends with the record separator.
    if ((mode != ModeWrite && mode != ModeReadWrite) || values.empty()) return;
    std::wstring text;
    for (const auto& entry : values) {
        text += entry.first.str();
        text += keySeparator.str();
        text += entry.second.str();
        text += recordSeparator.str();
    }
    WriteFile(filePath, CString(std::move(text)), textMode);
}
