// CSettingFile: a small key/value settings file shared between processes.
//
// The file is one text: for each key in order, key + key separator + value + record separator.
// The object reads the file when it is built and, in the writing modes, writes the whole map
// back when it is destroyed; nothing is written earlier. Every whole-file read and write holds a
// named mutex formed from the file's path (SettingFileMutexName), so processes that share a file
// never see it half-written. Two objects on the same file are independent copies: the one
// destroyed last wins. To change a value without losing another process's update, hold the
// file's mutex from construction to destruction (the mutex may be taken again by the same
// thread inside).
//
// ReadFile and WriteFile do the file work and can be used alone for whole-file text in a
// chosen encoding. Errors are results (int 1/0); nothing throws across the library boundary.
#pragma once

#include <map>

#include "utilvex/cstring.h"
#include "utilvex/export.h"

class UTILVEX_API CSettingFile {
public:
    enum Mode { ModeRead = 0, ModeWrite = 1, ModeReadWrite = 2 };
    enum TextMode {
        TextAnsi = 0,       // the system ANSI code page, no mark (reading detects the encoding)
        TextUtf8 = 1,       // UTF-8 with a byte-order mark (reading detects the encoding)
        TextUnicode = 2,    // UTF-16 LE with a byte-order mark (reading detects the encoding)
        TextUtf8Fixed = 3,  // UTF-8 with a byte-order mark, also read as UTF-8 without detection
    };
    using ValueMap = std::map<CString, CString>;  // ordered by UTF-16 code units, case-sensitive

    // Reads the file; a file that cannot be read leaves the map empty.
    CSettingFile(const CString& filePath, Mode mode, TextMode textMode, const CString& keySeparator,
                 const CString& recordSeparator);
    CSettingFile(const CSettingFile& other);
    CSettingFile& operator=(const CSettingFile& other) = default;
    // Writes the map back in ModeWrite and ModeReadWrite when it is not empty.
    ~CSettingFile();

    CString Get(const CString& key, const CString& defaultValue) const;
    int Set(const CString& key, const CString& value);  // always 1
    int Del(const CString& key);                        // 1 when the key was present
    const ValueMap& GetValues() const { return values; }

    // Whole-file text under the file's mutex; 1 on success, 0 on failure (the text is then
    // left as it was).
    static int ReadFile(const CString& path, CString& text, TextMode textMode);
    static int WriteFile(const CString& path, const CString& text, TextMode textMode);

private:
    void Read();
    void Write();

    Mode mode;
    TextMode textMode;
    CString filePath;
    CString keySeparator;
    CString recordSeparator;
    ValueMap values;
};

// Name of the mutex every user of the settings file `path` holds while reading or writing it:
// path + "VORNSet536", upper case, each backslash replaced by "_".
UTILVEX_API CString SettingFileMutexName(const CString& path);
