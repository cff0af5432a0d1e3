// CCommonOperation: a box of static everyday operations of utilvex.
//
// This header holds the text, path, time and encoding members; the members that act on the
// system (folders, clipboard, services, network...) join the same class.
// Texts: CString is UTF-16; narrow texts (std::string, CStringA) are bytes of the system ANSI
// code page unless a member says UTF-8. Results: 1 success, 0 failure unless a member says
// otherwise. Nothing here throws.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "utilvex/cstring.h"
#include "utilvex/export.h"
#include "utilvex/text_helpers.h"

class UTILVEX_API CCommonOperation {
public:
    // ---- Paths -------------------------------------------------------------------------------
    // Folder of the host program's executable, with its trailing backslash; cached per process.
    static CString GetExeFileDirectory();
    // The path up to and including its last backslash, else its last slash; empty when neither.
    static CString GetFileDir(const CString& path);
    // The part after the last backslash (the whole path when it has none).
    static CString GetFileName(const CString& path);
    // Creates the folder with all missing parents; a path not ending in a backslash is a file
    // path and its folder is created. 1 when created, 0 when it existed, was empty or failed.
    static int MakeSureDirPathExists(const CString& path);
    // 1 when the path (one trailing backslash ignored) names an existing folder.
    static int IsDirectory(const CString& path);

    // ---- Splitting ---------------------------------------------------------------------------
    // The list is cleared; an empty text gives no pieces; otherwise the text is cut at every
    // separator and the rest after the last one is always added, even when empty
    // ("a;b;" with ";" gives "a", "b", "").
    static void SplitString(const CString& text, std::vector<CString>& pieces, const CString& separator);
    static void SplitString(const CString& text, std::vector<CString>& pieces, wchar_t separator);
    // Pieces converted as decimal numbers (a piece that is not a number gives 0).
    static void SplitString(const CString& text, std::vector<unsigned int>& numbers,
                            const CString& separator);
    static void SplitString(const CString& text, std::vector<int>& numbers, const CString& separator);
    static void SplitString(const CString& text, std::set<int>& numbers, const CString& separator);

    // ---- Text encodings ----------------------------------------------------------------------
    // The text becomes UTF-8 bytes, and those bytes are stored back read as ANSI-code-page text.
    static void ConvertGBKToUtf8(CString& text);
    // The reverse: the text's ANSI-code-page bytes are read as UTF-8.
    static void ConvertUtf8ToGBK(CString& text);
    // Reads the text's UTF-16 storage (2 bytes a character) as ANSI-code-page bytes up to the
    // first zero byte: for texts whose ANSI bytes arrived packed into a wide string.
    static CString ServerStrToLocalStr(const CString& text);
    // Removes leading and trailing white space; returns 1.
    static int DeleteLeftRightEmptyStr(CString& text);

    // ---- Local time --------------------------------------------------------------------------
    static CString GetPCLocalDate();   // "YYYYMMDD"
    static CString GetPCLocalTime();   // "HHMMSS"
    static CString GetPCLocalUTime();  // "HHMMSS" + milliseconds as 4 digits
    // Milliseconds since 1970-01-01 UTC of the current local time, in decimal.
    static CStringA GetPCLocalTimestamp();
    // Seconds since 1970 of the time taken as local time; 0 for years before 1900, -1 when the
    // fields do not form a time.
    static __int64 SystemTimeToTimet(const SYSTEMTIME& time);

    // ---- Base64 (standard alphabet, "=" padding) ---------------------------------------------
    // Writes as many complete groups of 4 as fit in `out` and a terminating zero when there is
    // room (a null buffer or size 0 writes nothing); returns (length + 2) / 3 * 4.
    static int Base64Encode(const unsigned char* data, int length, char* out, int outSize);
    // Decodes until the first character outside the alphabet or until `out` is full; returns
    // length / 4 * 3 minus the number of trailing "=".
    static int Base64Decode(const char* text, int length, unsigned char* out, int outSize);
    // Encodes the text's ANSI-code-page bytes; returns the result's length.
    static int Base64Encode(const CString& text, CString& encoded);
    // Decodes and reads the bytes as ANSI-code-page text up to the first zero byte; returns the
    // result's length.
    static int Base64Decode(const CString& text, CString& decoded);

    // ---- Numbers, addresses, versions --------------------------------------------------------
    // low when low == high; otherwise reseeds with the current time and returns
    // low + (random value modulo (high - low)).
    static int RandNum(int low, int high);
    // ! # $ & ' ( ) * + , / : ; = ? @ [ ] blank and bytes from 0x80 become "%XX".
    static std::string UrlEncode(const std::string& text);
    // "%XX" becomes the byte, "+" a blank, everything else (a lone "%" too) is copied.
    static std::string UrlDecode(const std::string& text);
    // Compares dotted versions number by number up to the shorter count: 1, -1 or 0
    // ("1.2" and "1.2.5" compare equal).
    static int CompareVer(const CString& versionA, const CString& versionB, wchar_t separator);

    // ---- System operations (folders, clipboard, file times, services, network...) ------------
    // Deletes an existing folder with "cmd.exe /C rd /s /q" (hidden, waited for); 1 when the
    // command could be started, 0 for an empty path or one that is not a folder.
    static int DeleteDirectory(const CString& path);
    // Copies the tree below `source` into `target` (made one level deep when missing); files whose
    // full source path contains any of `exclusions` (case-sensitive) are skipped, others replace
    // existing files (read-only ones too; the copies are writable). 1 when every file that was not
    // excluded was copied; 1 at once when both paths are the same folder.
    static int CopyFolder(const CString& source, const CString& target,
                          const std::vector<CString>& exclusions);
    // Puts the text on the clipboard as system-code-page text; 0 when the clipboard cannot be
    // opened.
    static int CopyToClipboard(const CString& text);
    // Creation time of a file or folder in local time; 1 when it could be read.
    static int GetFileCreateTime(const CString& path, SYSTEMTIME& time);
    // The same as seconds since 1970 of that local time.
    static int GetFileCreateTime(const CString& path, __int64& seconds);
    // The system's open-file dialog with multiple selection and `filter` ("Text\0*.txt\0" form,
    // or "Text|*.txt|" with bars); fills `paths` (cleared first) with the chosen files' full
    // paths; 1 when any was chosen.
    static int OpenFiles(std::vector<CString>& paths, const CString& filter);
    // The "ProductVersion" of the file's version resource (the last listed translation that has
    // one); empty when there is none.
    static CString GetFileVer(const CString& path);
    // Changes only the start type of a service (SERVICE_AUTO_START, SERVICE_DEMAND_START...);
    // 1 on success.
    static int ChangeSvcStartType(const CString& serviceName, DWORD startType);
    // Opens the address with the shell; when that fails, with the registered browser, or else
    // Internet Explorer. Returns the shell's result (above 32 on success).
    static HINSTANCE OpenUrl(const CString& address, int showCommand);
    // The first IPv4 address of this computer's host name, dotted; empty on failure.
    static CString GetLocalIP();
    // Brings the window to the top and gives it the focus; the result of bringing it to the top.
    static int SetTopWindow(HWND window);
    // The content length an HTTP address announces; 0 when it cannot be read.
    static int HttpGetContentSize(const CString& address);
    // Id of the first running process (after the system's first list entry) whose executable
    // file name equals `exeName` exactly; 0xFFFFFFFF when none, 0 when the list cannot be read.
    static unsigned long GetProcessIDFromName(const CString& exeName);
};
