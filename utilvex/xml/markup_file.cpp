// Reading and writing document files: byte-order marks, declared encodings, UTF-8 detection and
// the conversion to and from the wide document text, each step leaving a result record.
#include "markup_engine.h"

#include "frame/file_io.h"

#include <algorithm>
#include <string>

namespace {

// Turns a Windows error code into one result record. The system message is cut at its first line
// break and at 100 characters, and an empty message becomes "error " plus the code. Nothing is
// recorded when there is no result string.
void AddFileError(CString* result, DWORD code) {
    if (!result) return;
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // FormatMessageW returns the number of characters, so a count of zero gives an empty message
    // even when a buffer came back.
    std::wstring msg = n && buffer ? std::wstring(buffer, n) : std::wstring();
    // FORMAT_MESSAGE_ALLOCATE_BUFFER made the system allocate the buffer, so it is released with
    // LocalFree.
    if (buffer) LocalFree(buffer);
    const size_t lineEnd = msg.find_first_of(L"\r\n");
    if (lineEnd != std::wstring::npos) msg.resize(lineEnd);
    if (msg.size() > 100) msg.resize(100);
    if (msg.empty()) msg = L"error " + std::to_wstring(code);
    AddResult(*result, L"file_error", L"msg", CString(msg), L"n", static_cast<long long>(code));
}

// Lets the readers and writers below record steps without checking for a null result pointer each
// time.
void Record(CString* result, const wchar_t* name, const wchar_t* textAttr = nullptr,
            const CString& text = CString(), const wchar_t* numAttr = nullptr, long long num = 0) {
    if (result) AddResult(*result, name, textAttr, text, numAttr, num);
}

// The encoding attribute is left out when the encoding is empty, as after a read that found no
// mark, no declaration and no UTF-8.
void RecordLength(CString* result, const wchar_t* name, const CString& encoding, long long length) {
    if (!result) return;
    if (encoding.IsEmpty())
        AddResult(*result, name, nullptr, CString(), L"length", length);
    else
        AddResult(*result, name, L"encoding", encoding, L"length", length);
}

// Code pages for which the conversion functions refuse the "was a character lost" question.
bool CodePageWithoutLossReport(int cp) {
    // WriteTextFile passes a null loss flag for these pages and a real one for all others.
    return (cp >= 50220 && cp <= 50222) || cp == 50225 || cp == 50227 || cp == 50229 || cp == 52936 ||
           cp == 54936 || (cp >= 57002 && cp <= 57011) || cp == 65000 || cp == 65001;
}

// These pages cannot be used to convert 8-bit bytes, so CodePageOf replaces them.
bool IsWideCodePage(int cp) {
    return cp == 1200 || cp == 1201 || cp == 12000 || cp == 12001 || cp == 65005;
}

// Gives the code page used for byte conversion. An unknown name (negative page) and page 0 both
// become the system ANSI page, so an unrecognised encoding name is read and written as CP_ACP.
UINT CodePageOf(const CString& encoding) {
    int cp = CMarkup::GetEncodingCodePage(encoding);
    if (cp < 0) cp = 0;
    if (IsWideCodePage(cp)) cp = 65001;  // 8-bit bytes cannot be UTF-16 or UTF-32
    return cp == 0 ? CP_ACP : static_cast<UINT>(cp);
}

}  // namespace

// Reads the whole file and chooses an encoding from a byte-order mark, else from a non-empty
// caller encoding, the XML declaration or UTF-8 detection, then converts the bytes to wide text.
// On success the flags carry the mark bits of this file. On failure strDoc and the flags are left
// as they were.
bool CMarkup::ReadTextFile(MCD_CSTR szFileName, CString& strDoc, CString* pstrResult, int* pnDocFlags,
                           CString* pstrEncoding) {
    if (!szFileName.pcsz) return false;
    int flags = pnDocFlags ? *pnDocFlags : 0;
    utilvex::ScopedHandle file(CreateFileW(szFileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        AddFileError(pstrResult, GetLastError());
        return false;
    }
    std::string bytes;
    if (!utilvex::ReadWholeFile(file.Get(), bytes)) {
        AddFileError(pstrResult, GetLastError());
        return false;
    }

    // Mark bits from an earlier file are cleared, so only the marks found in this file are
    // reported back.
    flags &= ~(DocUtf16LeFile | DocUtf8Bom | DocUtf16BeFile);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    CString encoding;
    size_t skip = 0;
    // The three-byte UTF-8 mark is tested first. FF FE and FE FF cannot both match.
    if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        flags |= DocUtf8Bom, encoding = L"UTF-8", skip = 3;
    } else if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        flags |= DocUtf16LeFile, encoding = L"UTF-16LE", skip = 2;
    } else if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        flags |= DocUtf16BeFile, encoding = L"UTF-16BE", skip = 2;
    }
    if (skip) Record(pstrResult, L"bom");

    std::wstring text;
    if (flags & (DocUtf16LeFile | DocUtf16BeFile)) {
        // An odd trailing byte is dropped. For example 9 bytes with a 2-byte mark leave 7 bytes,
        // which give 3 units and a truncation_error record.
        const size_t units = (size - skip) / 2;
        text.resize(units);
        for (size_t i = 0; i < units; ++i) {
            const unsigned char lo = b[skip + 2 * i], hi = b[skip + 2 * i + 1];
            // In big-endian files the first byte of each pair is the high half of the unit.
            text[i] = (flags & DocUtf16BeFile) ? static_cast<wchar_t>((lo << 8) | hi)
                                               : static_cast<wchar_t>((hi << 8) | lo);
        }
        RecordLength(pstrResult, L"read", encoding, static_cast<long long>(units));
        if ((size - skip) % 2) Record(pstrResult, L"truncation_error", L"encoding", encoding);
        if (flags & DocUtf16BeFile) Record(pstrResult, L"endian_swap");
        const size_t before = text.size();
        // The read length has already been recorded with the nulls, and only the document text
        // loses them.
        text.erase(std::remove(text.begin(), text.end(), L'\0'), text.end());
        if (text.size() != before)
            Record(pstrResult, L"nulls_removed", nullptr, CString(), L"count",
                   static_cast<long long>(before - text.size()));
        // A caller-supplied encoding is kept. Only an empty one receives the encoding of the mark.
        if (pstrEncoding && pstrEncoding->IsEmpty()) *pstrEncoding = encoding;
    } else {
        std::string data = bytes.substr(skip);
        if (encoding.IsEmpty()) {
            // The declaration is looked for in the first kilobyte, read as UTF-8.
            const std::string head = data.substr(0, 1024);
            const CString headText(utilvex_detail::Widen(head.data(), head.size(), CP_UTF8));
            encoding = GetDeclaredEncoding(headText);
            // A file that begins with "<?xml" but names no encoding is taken as UTF-8.
            if (encoding.IsEmpty() && headText.Left(5) == L"<?xml") encoding = L"UTF-8";
        }
        // A non-empty caller encoding overrides even a UTF-8 mark. An empty one receives what was
        // found.
        if (pstrEncoding) {
            if (!pstrEncoding->IsEmpty())
                encoding = *pstrEncoding;
            else
                *pstrEncoding = encoding;
        }
        const size_t before = data.size();
        // Nulls are removed before detection and conversion, so they influence neither.
        data.erase(std::remove(data.begin(), data.end(), '\0'), data.end());
        const size_t nulls = before - data.size();
        bool detected = false;
        // Detection runs only when no mark, declaration or caller named an encoding. If it fails,
        // the encoding stays empty and CodePageOf converts with the system ANSI page.
        if (encoding.IsEmpty()) {
            detected = true;
            if (DetectUTF8(data.data(), static_cast<int>(data.size()))) encoding = L"UTF-8";
        }
        RecordLength(pstrResult, L"read", encoding, static_cast<long long>(data.size()));
        if (detected) Record(pstrResult, L"utf8_detection");
        if (nulls)
            Record(pstrResult, L"nulls_removed", nullptr, CString(), L"count", static_cast<long long>(nulls));
        text = utilvex_detail::Widen(data.data(), data.size(), CodePageOf(encoding));
        // An empty result from non-empty input is how the conversion reports failure.
        if (text.empty() && !data.empty()) {
            // The system cannot convert from that code page: keep the text rather than lose it.
            const bool utf8 = DetectUTF8(data.data(), static_cast<int>(data.size()));
            text = utilvex_detail::Widen(data.data(), data.size(), utf8 ? CP_UTF8 : CP_ACP);
            Record(pstrResult, L"conversion_loss");
        }
        RecordLength(pstrResult, L"converted_to", L"UTF-16", static_cast<long long>(text.size()));
    }
    strDoc = CString(std::move(text));
    // The read, write and append bits are one-shot requests, so they are cleared before the flags
    // go back.
    flags &= ~(DocReadFile | DocWriteFile | DocAppendFile);
    if (pnDocFlags) *pnDocFlags = flags;
    return true;
}

// Writes the document in the caller's encoding, else its declared encoding, else UTF-8. With
// DocAppendFile the bytes go to the end of the file, and no mark is written when the file already
// holds data.
bool CMarkup::WriteTextFile(MCD_CSTR szFileName, const CString& strDoc, CString* pstrResult, int* pnDocFlags,
                            CString* pstrEncoding) {
    if (!szFileName.pcsz) return false;
    int flags = pnDocFlags ? *pnDocFlags : 0;
    const bool append = (flags & DocAppendFile) != 0;
    utilvex::ScopedHandle file(CreateFileW(szFileName, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                           append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                           nullptr));
    if (!file.Valid()) {
        AddFileError(pstrResult, GetLastError());
        return false;
    }
    bool fileHasData = false;
    if (append) {
        LARGE_INTEGER size, zero;
        zero.QuadPart = 0;
        // A failed size query counts as an empty file, so a mark is then written.
        fileHasData = GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0;
        SetFilePointerEx(file.Get(), zero, nullptr, FILE_END);
    }
    const bool writeBom = !(append && fileHasData);

    CString encoding = pstrEncoding ? *pstrEncoding : CString();
    if (encoding.IsEmpty()) encoding = GetDeclaredEncoding(strDoc);
    if (encoding.IsEmpty()) encoding = L"UTF-8";
    if (pstrEncoding && pstrEncoding->IsEmpty()) *pstrEncoding = encoding;
    // A document that declares UTF-16 is written as UTF-16 with its mark: 8-bit bytes could not
    // be read back as what the declaration says.
    const int declaredCodePage = GetEncodingCodePage(encoding);
    // UTF-16 bits set by the caller take precedence. Otherwise page 1200 selects little-endian and
    // 1201 selects big-endian.
    if (!(flags & (DocUtf16LeFile | DocUtf16BeFile)) &&
        (declaredCodePage == 1200 || declaredCodePage == 1201))
        flags |= declaredCodePage == 1200 ? DocUtf16LeFile : DocUtf16BeFile;

    std::string out;
    if (flags & (DocUtf16LeFile | DocUtf16BeFile)) {
        const bool big = (flags & DocUtf16BeFile) != 0;
        if (writeBom) {
            // The mark matches the byte order used for the units below.
            out += big ? "\xFE\xFF" : "\xFF\xFE";
            Record(pstrResult, L"bom");
        }
        const std::wstring& text = strDoc.str();
        out.reserve(out.size() + text.size() * 2);
        for (wchar_t c : text) {
            // Each UTF-16 unit is split into a low and a high byte. Surrogate pairs pass through
            // as two units.
            const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>((c >> 8) & 0xFF);
            out += big ? hi : lo;
            out += big ? lo : hi;
        }
        if (big) Record(pstrResult, L"endian_swap");
        // The recorded length counts UTF-16 units, not bytes.
        RecordLength(pstrResult, L"write", big ? L"UTF-16BE" : L"UTF-16LE",
                     static_cast<long long>(text.size()));
    } else {
        if ((flags & DocUtf8Bom) && writeBom) {
            out += "\xEF\xBB\xBF";
            Record(pstrResult, L"bom");
        }
        const UINT cp = CodePageOf(encoding);
        RecordLength(pstrResult, L"converted_from", L"UTF-16", strDoc.GetLength());
        BOOL lost = FALSE;
        if (strDoc.GetLength() > 0) {
            BOOL* lossFlag = CodePageWithoutLossReport(static_cast<int>(cp)) ? nullptr : &lost;
            // The first call, with no buffer, only asks for the byte count. The second call fills
            // the space appended after any mark.
            const int n = WideCharToMultiByte(cp, 0, strDoc.GetString(), strDoc.GetLength(), nullptr, 0,
                                              nullptr, lossFlag);
            if (n > 0) {
                const size_t at = out.size();
                out.resize(at + n);
                WideCharToMultiByte(cp, 0, strDoc.GetString(), strDoc.GetLength(), &out[at], n, nullptr,
                                    lossFlag);
            } else {
                // The system cannot convert into that code page: write UTF-8 rather than nothing.
                out += utilvex_detail::Narrow(strDoc.GetString(), strDoc.GetLength(), CP_UTF8);
                // Falling back to UTF-8 is recorded as a loss, because the bytes no longer match
                // the named encoding.
                lost = TRUE;
            }
        }
        if (lost) Record(pstrResult, L"conversion_loss");
        // The mark is subtracted so that only converted bytes are counted. For example 10 bytes
        // after a 3-byte mark record a length of 7.
        RecordLength(pstrResult, L"write", encoding,
                     static_cast<long long>(out.size()) - ((flags & DocUtf8Bom) && writeBom ? 3 : 0));
    }
    if (!utilvex::WriteWholeBuffer(file.Get(), out.data(), out.size())) {
        AddFileError(pstrResult, GetLastError());
        return false;
    }
    // Mark bits go back to the caller, including UTF-16 bits added from the declaration, so a
    // later write keeps the same format.
    if (pnDocFlags) *pnDocFlags = flags & ~(DocReadFile | DocWriteFile | DocAppendFile);
    return true;
}
