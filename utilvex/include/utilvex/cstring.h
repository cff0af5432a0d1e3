// CString: the string class of utilvex's interface.
//
// The library's callers are Windows desktop programs written against the MFC/ATL string class,
// so the interface keeps that class's name and the members the library and its callers use.
// This is a small header-only version over std::basic_string: CStringW (UTF-16, the default
// `CString`) and CStringA (bytes: ANSI code page, UTF-8 or raw data, as each function says).
// Converting between the two goes through the system ANSI code page, as MFC does.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <algorithm>

namespace utilvex_detail {

// Character-type dependent pieces: formatting and case mapping through the C runtime.
inline int FormattedLength(const char* fmt, va_list args) {
    // Counts the characters the formatted text needs, without its terminating zero; a bad format
    // gives -1, which FormatV turns into an empty text.
    return _vscprintf(fmt, args);
}
inline int FormattedLength(const wchar_t* fmt, va_list args) {
    return _vscwprintf(fmt, args);
}
// The underscore forms are the C runtime's own: in the wide form "%s" takes a wide string, as
// MFC's CString::Format expects, whatever the compiler's printf flavour.
inline int FormatInto(char* buf, size_t n, const char* fmt, va_list args) {
    // Writes at most `n` characters; FormatV passes the measured length plus one, so the
    // terminating zero also lands inside the buffer.
    return _vsnprintf(buf, n, fmt, args);
}
inline int FormatInto(wchar_t* buf, size_t n, const wchar_t* fmt, va_list args) {
    return _vsnwprintf(buf, n, fmt, args);
}
inline size_t Length(const char* s) {
    // A null pointer counts as length 0, so the other-width constructor and Replace treat null
    // like an empty text.
    return s ? std::strlen(s) : 0;
}
inline size_t Length(const wchar_t* s) {
    return s ? std::wcslen(s) : 0;
}
inline bool IsSpace(char c) {
    // Narrow white space is blank or a control character from tab to carriage return (0x09 to
    // 0x0D), whatever the C locale; the wide form asks the C runtime.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool IsSpace(wchar_t c) {
    return iswspace(c) != 0;
}
inline int CompareNoCase(const char* a, const char* b) {
    return _stricmp(a, b);
}
inline int CompareNoCase(const wchar_t* a, const wchar_t* b) {
    return _wcsicmp(a, b);
}
inline void ToUpper(std::string& s) {
    // Maps the whole stored length in place, embedded zero characters included; an empty text
    // skips the call.
    if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
}
inline void ToUpper(std::wstring& s) {
    if (!s.empty()) CharUpperBuffW(&s[0], static_cast<DWORD>(s.size()));
}
inline void ToLower(std::string& s) {
    if (!s.empty()) CharLowerBuffA(&s[0], static_cast<DWORD>(s.size()));
}
inline void ToLower(std::wstring& s) {
    if (!s.empty()) CharLowerBuffW(&s[0], static_cast<DWORD>(s.size()));
}

// Whole-text conversions through the ANSI code page; an embedded zero ends nothing here.
inline std::wstring Widen(const char* s, size_t n, UINT codePage = CP_ACP) {
    // Two passes: the first asks for the needed length, the second writes. A failed conversion
    // measures 0 and gives an empty text. Because `n` is passed, embedded zeros are converted too.
    if (!s || n == 0) return std::wstring();
    int count = MultiByteToWideChar(codePage, 0, s, static_cast<int>(n), nullptr, 0);
    std::wstring out(count > 0 ? count : 0, L'\0');
    if (count > 0) MultiByteToWideChar(codePage, 0, s, static_cast<int>(n), &out[0], count);
    return out;
}
// Same two-pass scheme as Widen; a character the code page lacks is replaced by the system's
// default character.
inline std::string Narrow(const wchar_t* s, size_t n, UINT codePage = CP_ACP) {
    if (!s || n == 0) return std::string();
    int count = WideCharToMultiByte(codePage, 0, s, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    std::string out(count > 0 ? count : 0, '\0');
    if (count > 0) WideCharToMultiByte(codePage, 0, s, static_cast<int>(n), &out[0], count, nullptr, nullptr);
    return out;
}

// Pairs each character type with the other width and with the conversion used by the cross-width
// constructors and assignment.
template <typename Ch>
struct Other;
template <>
struct Other<char> {
    using type = wchar_t;
    static std::string Convert(const wchar_t* s, size_t n) { return Narrow(s, n); }
};
template <>
struct Other<wchar_t> {
    using type = char;
    static std::wstring Convert(const char* s, size_t n) { return Widen(s, n); }
};

}  // namespace utilvex_detail

template <typename Ch>
class CStringT {
public:
    using XCHAR = Ch;
    using YCHAR = typename utilvex_detail::Other<Ch>::type;
    using PCXSTR = const Ch*;
    using StringType = std::basic_string<Ch>;

    CStringT() = default;
    // Null gives an empty text instead of building a std::basic_string from a null pointer.
    CStringT(const Ch* s) : s_(s ? s : EmptyText()) {}
    // Null or a length of 0 or less gives empty; otherwise exactly `length` characters are taken,
    // zeros included.
    CStringT(const Ch* s, int length) : s_(s && length > 0 ? StringType(s, length) : StringType()) {}
    // A repeat of 0 or less gives an empty text rather than a negative size.
    CStringT(Ch ch, int repeat = 1) : s_(repeat > 0 ? repeat : 0, ch) {}
    CStringT(const StringType& s) : s_(s) {}
    CStringT(StringType&& s) : s_(std::move(s)) {}
    // Text of the other width, converted through the ANSI code page.
    CStringT(const YCHAR* s) : s_(utilvex_detail::Other<Ch>::Convert(s, utilvex_detail::Length(s))) {}
    // Converts the full stored length, so embedded zeros survive the change of width.
    CStringT(const CStringT<YCHAR>& s)
        : s_(utilvex_detail::Other<Ch>::Convert(s.GetString(), s.GetLength())) {}

    // Access.
    int GetLength() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    const Ch* GetString() const { return s_.c_str(); }
    operator const Ch*() const { return s_.c_str(); }
    // Index checked by std::basic_string::at; an index outside the text throws std::out_of_range.
    Ch GetAt(int i) const { return s_.at(i); }
    void SetAt(int i, Ch ch) { s_.at(i) = ch; }
    Ch operator[](int i) const { return s_.at(i); }
    const StringType& str() const { return s_; }
    // Mutable access to the stored text for code that needs std::basic_string members directly.
    StringType& str() { return s_; }

    // Assignment and concatenation.
    CStringT& operator=(const Ch* s) {
        s_ = s ? s : EmptyText();
        return *this;
    }
    CStringT& operator=(Ch ch) {
        s_.assign(1, ch);
        return *this;
    }
    CStringT& operator=(const YCHAR* s) { return *this = CStringT(s); }
    CStringT& operator+=(const CStringT& s) {
        s_ += s.s_;
        return *this;
    }
    CStringT& operator+=(const Ch* s) {
        if (s) s_ += s;
        return *this;
    }
    CStringT& operator+=(Ch ch) {
        s_ += ch;
        return *this;
    }
    void Append(const Ch* s, int length) {
        if (s && length > 0) s_.append(s, length);
    }
    void Append(const Ch* s) { *this += s; }
    void AppendChar(Ch ch) { s_ += ch; }

    friend CStringT operator+(const CStringT& a, const CStringT& b) { return CStringT(a.s_ + b.s_); }
    friend CStringT operator+(const CStringT& a, const Ch* b) {
        return CStringT(a.s_ + (b ? b : EmptyText()));
    }
    friend CStringT operator+(const Ch* a, const CStringT& b) {
        return CStringT((a ? a : EmptyText()) + b.s_);
    }
    friend CStringT operator+(const CStringT& a, Ch b) { return CStringT(a.s_ + b); }
    friend CStringT operator+(Ch a, const CStringT& b) { return CStringT(StringType(1, a) + b.s_); }

    // Comparison.
    int Compare(const Ch* s) const { return s_.compare(s ? s : EmptyText()); }
    int CompareNoCase(const Ch* s) const {
        return utilvex_detail::CompareNoCase(s_.c_str(), s ? s : EmptyText());
    }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.s_ == b.s_; }
    friend bool operator==(const CStringT& a, const Ch* b) { return a.Compare(b) == 0; }
    friend bool operator==(const Ch* a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return a.s_ != b.s_; }
    friend bool operator!=(const CStringT& a, const Ch* b) { return a.Compare(b) != 0; }
    friend bool operator!=(const Ch* a, const CStringT& b) { return b.Compare(a) != 0; }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.s_ < b.s_; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return a.s_ > b.s_; }

    // Pieces.
    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    // Negative start and count become 0; a start at or past the end gives empty. "hello".Mid(3,
    // 10) gives "lo".
    CStringT Mid(int first, int count) const {
        first = std::max(first, 0);
        count = std::max(count, 0);
        if (first >= GetLength()) return CStringT();
        return CStringT(s_.substr(first, count));
    }
    // A count above the length gives the whole text, since substr clips it.
    CStringT Left(int count) const { return CStringT(s_.substr(0, std::max(count, 0))); }
    CStringT Right(int count) const {
        // The clamp keeps the substr start inside the text: "abc".Right(10) gives "abc", Right(-1)
        // gives "".
        count = std::clamp(count, 0, GetLength());
        return CStringT(s_.substr(s_.size() - count));
    }

    // Search: positions, or -1.
    int Find(Ch ch, int start = 0) const { return Pos(start < 0 ? StringType::npos : s_.find(ch, start)); }
    int Find(const Ch* sub, int start = 0) const {
        // A start equal to the length is allowed and finds only an empty `sub`.
        if (!sub || start < 0 || start > GetLength()) return -1;
        return Pos(s_.find(sub, start));
    }
    int ReverseFind(Ch ch) const { return Pos(s_.rfind(ch)); }
    int FindOneOf(const Ch* set) const { return set ? Pos(s_.find_first_of(set)) : -1; }

    // Editing; counts are returned as MFC does.
    int Replace(Ch from, Ch to) {
        int n = 0;
        for (Ch& c : s_)
            if (c == from) c = to, ++n;
        return n;
    }
    int Replace(const Ch* from, const Ch* to) {
        size_t fromLen = utilvex_detail::Length(from);
        if (fromLen == 0) return 0;
        StringType repl = to ? to : EmptyText();
        int n = 0;
        // The next search starts after the inserted replacement, so a replacement containing
        // `from` is not rescanned: "a" with "a" → "aa" gives "aa" and a count of 1.
        for (size_t pos = s_.find(from); pos != StringType::npos; pos = s_.find(from, pos + repl.size())) {
            s_.replace(pos, fromLen, repl);
            ++n;
        }
        return n;
    }
    int Remove(Ch ch) {
        size_t before = s_.size();
        // Erase-remove drops every `ch`; the count is the change in length.
        s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
        return static_cast<int>(before - s_.size());
    }
    int Insert(int index, Ch ch) {
        // An index outside the text is clamped to its start or end; the new length is returned.
        index = std::clamp(index, 0, GetLength());
        s_.insert(s_.begin() + index, ch);
        return GetLength();
    }
    int Insert(int index, const Ch* s) {
        index = std::clamp(index, 0, GetLength());
        if (s) s_.insert(index, s);
        return GetLength();
    }
    int Delete(int index, int count = 1) {
        if (index < 0) index = 0;
        // A negative index deletes from the start; a count past the end is clipped by erase.
        if (index < GetLength() && count > 0) s_.erase(index, count);
        return GetLength();
    }
    CStringT& MakeUpper() {
        utilvex_detail::ToUpper(s_);
        return *this;
    }
    CStringT& MakeLower() {
        utilvex_detail::ToLower(s_);
        return *this;
    }
    CStringT& MakeReverse() {
        std::reverse(s_.begin(), s_.end());
        return *this;
    }
    CStringT& TrimLeft() {
        size_t i = 0;
        while (i < s_.size() && utilvex_detail::IsSpace(s_[i])) ++i;
        s_.erase(0, i);
        return *this;
    }
    CStringT& TrimRight() {
        size_t n = s_.size();
        while (n > 0 && utilvex_detail::IsSpace(s_[n - 1])) --n;
        s_.resize(n);
        return *this;
    }
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& TrimLeft(Ch ch) {
        // When every character is `ch`, find_first_not_of gives npos and min turns it into the
        // whole length, so the text empties.
        s_.erase(0, std::min(s_.find_first_not_of(ch), s_.size()));
        return *this;
    }
    CStringT& TrimRight(Ch ch) {
        size_t last = s_.find_last_not_of(ch);
        // npos means only `ch` characters remain, so the text becomes empty.
        s_.resize(last == StringType::npos ? 0 : last + 1);
        return *this;
    }
    CStringT& Trim(Ch ch) { return TrimRight(ch).TrimLeft(ch); }
    CStringT& TrimLeft(const Ch* set) {
        if (set) s_.erase(0, std::min(s_.find_first_not_of(set), s_.size()));
        return *this;
    }
    CStringT& TrimRight(const Ch* set) {
        if (!set) return *this;
        size_t last = s_.find_last_not_of(set);
        s_.resize(last == StringType::npos ? 0 : last + 1);
        return *this;
    }
    CStringT& Trim(const Ch* set) { return TrimRight(set).TrimLeft(set); }

    // Next token after `start` delimited by any of `delims`; start becomes -1 at the end.
    CStringT Tokenize(const Ch* delims, int& start) const {
        // Runs of delimiters are skipped: "a,,b" with "," gives "a" (start 2), then "b" (start 5),
        // then an empty token with start -1.
        if (start < 0 || !delims) return CStringT();
        size_t from = s_.find_first_not_of(delims, start);
        if (from == StringType::npos) {
            start = -1;
            return CStringT();
        }
        size_t to = s_.find_first_of(delims, from);
        if (to == StringType::npos) to = s_.size();
        // Start moves one past the delimiter found, and is capped at length + 1 when the token ran
        // to the end.
        start = static_cast<int>(std::min(to + 1, s_.size() + 1));
        return CStringT(s_.substr(from, to - from));
    }

    // printf-style formatting ("%s" is a string of this class's width).
    void Format(const Ch* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        FormatV(fmt, args);
        va_end(args);
    }
    void AppendFormat(const Ch* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        CStringT more;
        more.FormatV(fmt, args);
        va_end(args);
        s_ += more.s_;
    }
    // The text is cleared first, so a null format, a format error or an empty output all leave it
    // empty.
    void FormatV(const Ch* fmt, va_list args) {
        s_.clear();
        if (!fmt) return;
        va_list measure;
        // The arguments are walked twice, once to measure and once to write, so the measuring pass
        // needs its own copy.
        va_copy(measure, args);
        int n = utilvex_detail::FormattedLength(fmt, measure);
        va_end(measure);
        if (n <= 0) return;
        s_.resize(n + 1);
        // The buffer holds n + 1 characters so the C runtime's terminating zero fits; the resize
        // back to n drops it from the stored length.
        utilvex_detail::FormatInto(&s_[0], n + 1, fmt, args);
        s_.resize(n);
    }

    // Direct buffer access: write at most `minLength` characters, then ReleaseBuffer.
    Ch* GetBuffer(int minLength = 0) {
        // Only grows the text; a smaller `minLength` keeps the current contents and length.
        if (minLength > GetLength()) s_.resize(minLength);
        return &s_[0];
    }
    Ch* GetBufferSetLength(int length) {
        // A negative length becomes 0.
        s_.resize(std::max(length, 0));
        return &s_[0];
    }
    // -1: the text ends at its first zero character.
    void ReleaseBuffer(int newLength = -1) {
        // With -1 the text is cut at its first zero character, the end a C-style writer leaves.
        if (newLength < 0) {
            size_t zero = s_.find(Ch(0));
            if (zero != StringType::npos) s_.resize(zero);
        } else if (newLength <= GetLength()) {
            // A `newLength` above the current length is ignored rather than growing the text.
            s_.resize(newLength);
        }
    }

private:
    // One static zero character shared by every empty-on-null path, so no std::basic_string is
    // ever built from a null pointer.
    static const Ch* EmptyText() {
        static const Ch empty[1] = {0};
        return empty;
    }
    // Turns npos into -1, the "not found" result of every search member.
    static int Pos(size_t p) { return p == StringType::npos ? -1 : static_cast<int>(p); }

    // The only data member; its size is the text length, and the terminating zero is not counted.
    StringType s_;
};

using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;
using CString = CStringW;
