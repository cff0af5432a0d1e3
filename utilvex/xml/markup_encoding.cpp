// Encoding names: the declared encoding of a document (XML declaration or HTML meta element)
// and the Windows code page of an encoding name (IANA character-set names and the aliases of
// the Windows code-page list).
#include "markup_engine.h"

#include <string>
#include <unordered_map>

namespace {

// One row of the name table: an encoding name as a document may declare it, paired with the
// Windows code page it maps to.
struct EncodingName {
    // Must be stored in lower case because lookups lower-case the requested name with AsciiLower
    // and then compare exactly; an entry holding an upper-case letter could never be found.
    const wchar_t* name;  // lower case
    // Windows code-page number, which GetEncodingCodePage returns unchanged.
    int codePage;
};

// EncodingTable reads this array into a hash map, so row order does not affect lookups. Several
// names share one code page as aliases, e.g. "latin1", "l1" and "cp819" all give 28591. Names are
// matched whole, so "iso-8859-8 visual" is found only when it is declared with that exact space.
const EncodingName kEncodingNames[] = {
    // Unicode
    {L"utf-8", 65001},
    {L"utf8", 65001},
    {L"unicode-1-1-utf-8", 65001},
    {L"unicode-2-0-utf-8", 65001},
    {L"x-unicode-1-1-utf-8", 65001},
    {L"x-unicode-2-0-utf-8", 65001},
    {L"csutf8", 65001},
    {L"utf-7", 65000},
    {L"unicode-1-1-utf-7", 65000},
    {L"unicode-2-0-utf-7", 65000},
    {L"x-unicode-1-1-utf-7", 65000},
    {L"x-unicode-2-0-utf-7", 65000},
    {L"csunicode11utf7", 65000},
    {L"utf-16", 1200},
    {L"utf-16le", 1200},
    {L"ucs-2", 1200},
    {L"unicode", 1200},
    {L"iso-10646-ucs-2", 1200},
    {L"csunicode", 1200},
    {L"utf-16be", 1201},
    {L"unicodefffe", 1201},
    // Chinese, Japanese, Korean
    {L"gb2312", 936},
    {L"gbk", 936},
    {L"cp936", 936},
    {L"ms936", 936},
    {L"windows-936", 936},
    {L"csgb2312", 936},
    {L"gb2312-80", 936},
    {L"gb_2312-80", 936},
    {L"csiso58gb231280", 936},
    {L"iso-ir-58", 936},
    {L"chinese", 936},
    {L"x-gbk", 936},
    {L"gb18030", 54936},
    {L"hz-gb-2312", 52936},
    {L"euc-cn", 51936},
    {L"x-euc-cn", 51936},
    {L"big5", 950},
    {L"cp950", 950},
    {L"csbig5", 950},
    {L"x-x-big5", 950},
    {L"big5-hkscs", 950},
    {L"x-chinese-cns", 20000},
    {L"x-chinese-eten", 20002},
    {L"x-cp20936", 20936},
    {L"shift_jis", 932},
    {L"shift-jis", 932},
    {L"ms_kanji", 932},
    {L"csshiftjis", 932},
    {L"sjis", 932},
    {L"x-sjis", 932},
    {L"windows-31j", 932},
    {L"cswindows31j", 932},
    {L"cp932", 932},
    {L"euc-jp", 51932},
    {L"x-euc-jp", 51932},
    {L"cseucpkdfmtjapanese", 51932},
    {L"extended_unix_code_packed_format_for_japanese", 51932},
    {L"iso-2022-jp", 50220},
    {L"csiso2022jp", 50221},
    {L"x-mac-japanese", 10001},
    {L"ks_c_5601-1987", 949},
    {L"ks_c_5601-1989", 949},
    {L"ks_c_5601", 949},
    {L"ksc_5601", 949},
    {L"ksc5601", 949},
    {L"korean", 949},
    {L"csksc56011987", 949},
    {L"iso-ir-149", 949},
    {L"cp949", 949},
    {L"ms949", 949},
    {L"windows-949", 949},
    {L"euc-kr", 51949},
    {L"cseuckr", 51949},
    {L"iso-2022-kr", 50225},
    {L"csiso2022kr", 50225},
    {L"johab", 1361},
    {L"x-cp20949", 20949},
    {L"x-mac-chinesetrad", 10002},
    {L"x-mac-korean", 10003},
    {L"x-mac-chinesesimp", 10008},
    // Windows code pages
    {L"windows-874", 874},
    {L"dos-874", 874},
    {L"iso-8859-11", 874},
    {L"tis-620", 874},
    {L"windows-1250", 1250},
    {L"x-cp1250", 1250},
    {L"cp1250", 1250},
    {L"windows-1251", 1251},
    {L"x-cp1251", 1251},
    {L"cp1251", 1251},
    {L"windows-1252", 1252},
    {L"x-ansi", 1252},
    {L"cp1252", 1252},
    {L"windows-1253", 1253},
    {L"cp1253", 1253},
    {L"windows-1254", 1254},
    {L"cp1254", 1254},
    {L"windows-1255", 1255},
    {L"cp1255", 1255},
    {L"windows-1256", 1256},
    {L"cp1256", 1256},
    {L"windows-1257", 1257},
    {L"cp1257", 1257},
    {L"windows-1258", 1258},
    {L"cp1258", 1258},
    // ISO 8859
    {L"iso-8859-1", 28591},
    {L"iso8859-1", 28591},
    {L"latin1", 28591},
    {L"l1", 28591},
    {L"iso_8859-1", 28591},
    {L"iso_8859-1:1987", 28591},
    {L"iso-ir-100", 28591},
    {L"ibm819", 28591},
    {L"cp819", 28591},
    {L"csisolatin1", 28591},
    {L"iso-8859-2", 28592},
    {L"iso8859-2", 28592},
    {L"latin2", 28592},
    {L"l2", 28592},
    {L"iso_8859-2", 28592},
    {L"iso_8859-2:1987", 28592},
    {L"iso-ir-101", 28592},
    {L"csisolatin2", 28592},
    {L"iso-8859-3", 28593},
    {L"latin3", 28593},
    {L"l3", 28593},
    {L"iso_8859-3", 28593},
    {L"iso_8859-3:1988", 28593},
    {L"iso-ir-109", 28593},
    {L"csisolatin3", 28593},
    {L"iso-8859-4", 28594},
    {L"latin4", 28594},
    {L"l4", 28594},
    {L"iso_8859-4", 28594},
    {L"iso_8859-4:1988", 28594},
    {L"iso-ir-110", 28594},
    {L"csisolatin4", 28594},
    {L"iso-8859-5", 28595},
    {L"cyrillic", 28595},
    {L"iso_8859-5", 28595},
    {L"iso_8859-5:1988", 28595},
    {L"iso-ir-144", 28595},
    {L"csisolatincyrillic", 28595},
    {L"iso-8859-6", 28596},
    {L"arabic", 28596},
    {L"iso_8859-6", 28596},
    {L"iso_8859-6:1987", 28596},
    {L"iso-ir-127", 28596},
    {L"ecma-114", 28596},
    {L"csisolatinarabic", 28596},
    {L"iso-8859-7", 28597},
    {L"greek", 28597},
    {L"greek8", 28597},
    {L"iso_8859-7", 28597},
    {L"iso_8859-7:1987", 28597},
    {L"iso-ir-126", 28597},
    {L"elot_928", 28597},
    {L"ecma-118", 28597},
    {L"csisolatingreek", 28597},
    {L"iso-8859-8", 28598},
    {L"hebrew", 28598},
    {L"iso_8859-8", 28598},
    {L"iso_8859-8:1988", 28598},
    {L"iso-ir-138", 28598},
    {L"visual", 28598},
    {L"csisolatinhebrew", 28598},
    {L"iso-8859-8 visual", 28598},
    {L"iso-8859-8-i", 38598},
    {L"iso_8859-8-i", 38598},
    {L"csiso88598i", 38598},
    {L"logical", 38598},
    {L"iso-8859-9", 28599},
    {L"latin5", 28599},
    {L"l5", 28599},
    {L"iso_8859-9", 28599},
    {L"iso_8859-9:1989", 28599},
    {L"iso-ir-148", 28599},
    {L"csisolatin5", 28599},
    {L"iso-8859-13", 28603},
    {L"iso-8859-15", 28605},
    {L"latin-9", 28605},
    {L"latin9", 28605},
    {L"iso_8859-15", 28605},
    {L"l9", 28605},
    {L"csisolatin9", 28605},
    // ASCII and KOI8
    {L"us-ascii", 20127},
    {L"ascii", 20127},
    {L"us", 20127},
    {L"ansi_x3.4-1968", 20127},
    {L"ansi_x3.4-1986", 20127},
    {L"cp367", 20127},
    {L"csascii", 20127},
    {L"ibm367", 20127},
    {L"iso-ir-6", 20127},
    {L"iso646-us", 20127},
    {L"iso_646.irv:1991", 20127},
    {L"koi8-r", 20866},
    {L"koi", 20866},
    {L"koi8", 20866},
    {L"koi8r", 20866},
    {L"cskoi8r", 20866},
    {L"koi8-u", 21866},
    {L"koi8-ru", 21866},
    // DOS and OEM
    {L"ibm437", 437},
    {L"cp437", 437},
    {L"437", 437},
    {L"cspc8codepage437", 437},
    {L"asmo-708", 708},
    {L"dos-720", 720},
    {L"ibm737", 737},
    {L"ibm775", 775},
    {L"cp775", 775},
    {L"cspc775baltic", 775},
    {L"ibm850", 850},
    {L"cp850", 850},
    {L"850", 850},
    {L"cspc850multilingual", 850},
    {L"ibm852", 852},
    {L"cp852", 852},
    {L"852", 852},
    {L"cspcp852", 852},
    {L"ibm855", 855},
    {L"cp855", 855},
    {L"855", 855},
    {L"csibm855", 855},
    {L"ibm857", 857},
    {L"cp857", 857},
    {L"857", 857},
    {L"csibm857", 857},
    {L"ibm00858", 858},
    {L"ccsid00858", 858},
    {L"cp00858", 858},
    {L"pc-multilingual-850+euro", 858},
    {L"ibm860", 860},
    {L"cp860", 860},
    {L"860", 860},
    {L"csibm860", 860},
    {L"ibm861", 861},
    {L"cp861", 861},
    {L"861", 861},
    {L"cp-is", 861},
    {L"csibm861", 861},
    {L"dos-862", 862},
    {L"ibm862", 862},
    {L"cp862", 862},
    {L"862", 862},
    {L"cspc862latinhebrew", 862},
    {L"ibm863", 863},
    {L"cp863", 863},
    {L"863", 863},
    {L"csibm863", 863},
    {L"ibm864", 864},
    {L"cp864", 864},
    {L"csibm864", 864},
    {L"ibm865", 865},
    {L"cp865", 865},
    {L"865", 865},
    {L"csibm865", 865},
    {L"cp866", 866},
    {L"ibm866", 866},
    {L"866", 866},
    {L"csibm866", 866},
    {L"ibm869", 869},
    {L"cp869", 869},
    {L"869", 869},
    {L"cp-gr", 869},
    {L"csibm869", 869},
    // EBCDIC
    {L"ibm037", 37},
    {L"cp037", 37},
    {L"csibm037", 37},
    {L"ebcdic-cp-us", 37},
    {L"ebcdic-cp-ca", 37},
    {L"ebcdic-cp-wt", 37},
    {L"ebcdic-cp-nl", 37},
    {L"ibm500", 500},
    {L"cp500", 500},
    {L"csibm500", 500},
    {L"ebcdic-cp-be", 500},
    {L"ebcdic-cp-ch", 500},
    {L"ibm870", 870},
    {L"cp870", 870},
    {L"csibm870", 870},
    {L"ebcdic-cp-roece", 870},
    {L"ebcdic-cp-yu", 870},
    {L"cp875", 875},
    {L"ibm1026", 1026},
    {L"cp1026", 1026},
    {L"csibm1026", 1026},
    {L"ibm01047", 1047},
    {L"ibm01140", 1140},
    {L"ccsid01140", 1140},
    {L"cp01140", 1140},
    {L"ebcdic-us-37+euro", 1140},
    {L"ibm01141", 1141},
    {L"ccsid01141", 1141},
    {L"cp01141", 1141},
    {L"ebcdic-de-273+euro", 1141},
    {L"ibm01142", 1142},
    {L"ccsid01142", 1142},
    {L"cp01142", 1142},
    {L"ebcdic-dk-277+euro", 1142},
    {L"ebcdic-no-277+euro", 1142},
    {L"ibm01143", 1143},
    {L"ccsid01143", 1143},
    {L"cp01143", 1143},
    {L"ebcdic-fi-278+euro", 1143},
    {L"ebcdic-se-278+euro", 1143},
    {L"ibm01144", 1144},
    {L"ccsid01144", 1144},
    {L"cp01144", 1144},
    {L"ebcdic-it-280+euro", 1144},
    {L"ibm01145", 1145},
    {L"ccsid01145", 1145},
    {L"cp01145", 1145},
    {L"ebcdic-es-284+euro", 1145},
    {L"ibm01146", 1146},
    {L"ccsid01146", 1146},
    {L"cp01146", 1146},
    {L"ebcdic-gb-285+euro", 1146},
    {L"ibm01147", 1147},
    {L"ccsid01147", 1147},
    {L"cp01147", 1147},
    {L"ebcdic-fr-297+euro", 1147},
    {L"ibm01148", 1148},
    {L"ccsid01148", 1148},
    {L"cp01148", 1148},
    {L"ebcdic-international-500+euro", 1148},
    {L"ibm01149", 1149},
    {L"ccsid01149", 1149},
    {L"cp01149", 1149},
    {L"ebcdic-is-871+euro", 1149},
    {L"ibm273", 20273},
    {L"cp273", 20273},
    {L"csibm273", 20273},
    {L"ibm277", 20277},
    {L"cp277", 20277},
    {L"ebcdic-cp-dk", 20277},
    {L"ebcdic-cp-no", 20277},
    {L"csibm277", 20277},
    {L"ibm278", 20278},
    {L"cp278", 20278},
    {L"ebcdic-cp-fi", 20278},
    {L"ebcdic-cp-se", 20278},
    {L"csibm278", 20278},
    {L"ibm280", 20280},
    {L"cp280", 20280},
    {L"ebcdic-cp-it", 20280},
    {L"csibm280", 20280},
    {L"ibm284", 20284},
    {L"cp284", 20284},
    {L"ebcdic-cp-es", 20284},
    {L"csibm284", 20284},
    {L"ibm285", 20285},
    {L"cp285", 20285},
    {L"ebcdic-cp-gb", 20285},
    {L"csibm285", 20285},
    {L"ibm290", 20290},
    {L"cp290", 20290},
    {L"ebcdic-jp-kana", 20290},
    {L"csibm290", 20290},
    {L"ibm297", 20297},
    {L"cp297", 20297},
    {L"ebcdic-cp-fr", 20297},
    {L"csibm297", 20297},
    {L"ibm420", 20420},
    {L"cp420", 20420},
    {L"ebcdic-cp-ar1", 20420},
    {L"csibm420", 20420},
    {L"ibm423", 20423},
    {L"cp423", 20423},
    {L"ebcdic-cp-gr", 20423},
    {L"csibm423", 20423},
    {L"ibm424", 20424},
    {L"cp424", 20424},
    {L"ebcdic-cp-he", 20424},
    {L"csibm424", 20424},
    {L"x-ebcdic-koreanextended", 20833},
    {L"ibm-thai", 20838},
    {L"csibmthai", 20838},
    {L"ibm871", 20871},
    {L"cp871", 20871},
    {L"ebcdic-cp-is", 20871},
    {L"csibm871", 20871},
    {L"ibm880", 20880},
    {L"cp880", 20880},
    {L"ebcdic-cyrillic", 20880},
    {L"csibm880", 20880},
    {L"ibm905", 20905},
    {L"cp905", 20905},
    {L"ebcdic-cp-tr", 20905},
    {L"csibm905", 20905},
    {L"ibm00924", 20924},
    {L"ccsid00924", 20924},
    {L"cp00924", 20924},
    {L"ebcdic-latin9--euro", 20924},
    {L"cp1025", 21025},
    // Macintosh
    {L"macintosh", 10000},
    {L"mac", 10000},
    {L"csmacintosh", 10000},
    {L"x-mac-roman", 10000},
    {L"x-mac-arabic", 10004},
    {L"x-mac-hebrew", 10005},
    {L"x-mac-greek", 10006},
    {L"x-mac-cyrillic", 10007},
    {L"x-mac-romanian", 10010},
    {L"x-mac-ukrainian", 10017},
    {L"x-mac-thai", 10021},
    {L"x-mac-ce", 10029},
    {L"x-mac-icelandic", 10079},
    {L"x-mac-turkish", 10081},
    {L"x-mac-croatian", 10082},
    // Others of the Windows list
    {L"x-cp20001", 20001},
    {L"x-cp20003", 20003},
    {L"x-cp20004", 20004},
    {L"x-cp20005", 20005},
    {L"x-ia5", 20105},
    {L"x-ia5-german", 20106},
    {L"x-ia5-swedish", 20107},
    {L"x-ia5-norwegian", 20108},
    {L"x-cp20261", 20261},
    {L"x-cp20269", 20269},
    {L"x-europa", 29001},
    {L"x-cp50227", 50227},
    {L"x-iscii-de", 57002},
    {L"x-iscii-be", 57003},
    {L"x-iscii-ta", 57004},
    {L"x-iscii-te", 57005},
    {L"x-iscii-as", 57006},
    {L"x-iscii-or", 57007},
    {L"x-iscii-ka", 57008},
    {L"x-iscii-ma", 57009},
    {L"x-iscii-gu", 57010},
    {L"x-iscii-pa", 57011},
    {L"cp737", 737},
};

// Gives the name-to-code-page map built from kEncodingNames, so each lookup is one hash probe
// rather than a walk through every row.
const std::unordered_map<std::wstring, int>& EncodingTable() {
    // A function-local static is built on the first call only, and C++11 runs that initialization
    // once even when threads call concurrently.
    static const std::unordered_map<std::wstring, int> table = [] {
        std::unordered_map<std::wstring, int> t;
        // emplace leaves an existing key untouched, so if a name were listed twice the first row
        // would win.
        for (const EncodingName& e : kEncodingNames) t.emplace(e.name, e.codePage);
        return t;
    }();
    // Returned by reference; the map lives until program exit and is never changed after it is
    // built.
    return table;
}

// Lower-cases only the ASCII letters A to Z by adding 32, so 'A' (65) becomes 'a' (97). All other
// characters are kept, including non-ASCII letters, which matches the all-ASCII table keys. text
// must not be null, since the std::wstring constructor reads it up to its terminator.
std::wstring AsciiLower(const wchar_t* text) {
    std::wstring s(text);
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    return s;
}

// True when the scanned node's name span equals name, ignoring ASCII case, so "XML", "Head" and
// "META" all match the lower-case names passed here.
bool NameIs(const wchar_t* text, const ScannedNode& node, const wchar_t* name) {
    return NamesEqual(text + node.nameStart, node.nameEnd - node.nameStart, name,
                      static_cast<int>(wcslen(name)), true);
}

// Returns the value of attribute name, matched ASCII case-blind, from the tag text between nameEnd
// and tagEnd. An absent attribute and an empty value both give an empty string, so callers cannot
// tell them apart. tagEnd must stop before the tag's closing characters so that they are not read
// as attribute text.
CString AttribOf(const wchar_t* text, int nameEnd, int tagEnd, const wchar_t* name) {
    AttribSpan span;
    if (!FindAttribByName(text, nameEnd, tagEnd, name, static_cast<int>(wcslen(name)), true, span))
        return CString();
    // Copies the characters between the quotes exactly as they stand; entity references are not
    // resolved here.
    return CString(text + span.valueStart, span.valueEnd - span.valueStart);
}

// "text/html; charset=gb2312" -> "gb2312"
CString CharsetOfContentType(const CString& content) {
    // Searches a lower-cased copy so that "Charset" or "CHARSET" is found too, but slices the
    // result from the untouched content so the value keeps its original case. This relies on
    // MakeLower keeping every character at its index.
    CString lower = content;
    lower.MakeLower();
    // Takes the first occurrence of these letters anywhere in the string, not only where they form
    // a parameter name.
    int i = lower.Find(L"charset");
    if (i < 0) return CString();
    // Steps past the seven letters of "charset". Example "text/html; charset = GB2312;x":
    // "charset" starts at 11, so i becomes 18; spaces are skipped to the "=" at 19, then to "G" at
    // 21.
    i += 7;
    while (i < lower.GetLength() && IsXmlSpace(lower[i])) ++i;
    // Without an "=" after the word (spaces allowed) there is no value, and the result is empty.
    if (i >= lower.GetLength() || lower[i] != L'=') return CString();
    ++i;
    while (i < lower.GetLength() && IsXmlSpace(lower[i])) ++i;
    // The value runs to the first whitespace, ";" or quote, or to the end of the text. In the
    // example, end stops at the ";" at 27, giving Mid(21, 6) = "GB2312".
    int end = i;
    while (end < content.GetLength() && !IsXmlSpace(content[end]) && content[end] != L';' &&
           content[end] != L'"' && content[end] != L'\'')
        ++end;
    // An empty value such as "charset=;" yields an empty string, which GetDeclaredEncoding treats
    // as no charset.
    return content.Mid(i, end - i);
}

}  // namespace

// Maps an encoding name to a Windows code page: 0 for a null or empty name, -1 for an unknown one.
// The lookup ignores ASCII case, so "Shift_JIS" becomes "shift_jis" and gives 932.
int CMarkup::GetEncodingCodePage(MCD_CSTR pszEncoding) {
    const wchar_t* name = pszEncoding.pcsz;
    if (!name || !*name) return 0;
    // Checked before the table, which has no UTF-32 rows. Any name whose first six characters are
    // "UTF-32" in any case gives 65005, including "utf-32le" and "UTF-32BE".
    if (_wcsnicmp(name, L"UTF-32", 6) == 0) return 65005;
    // Names of 100 characters or more are rejected as unknown before a lower-cased copy is made;
    // no table name is that long.
    if (wcslen(name) >= 100) return -1;
    const auto& table = EncodingTable();
    // AsciiLower works on a copy, so the caller's string is left unchanged.
    const auto it = table.find(AsciiLower(name));
    return it == table.end() ? -1 : it->second;
}

// Returns the encoding a document declares, or an empty string. If the very first node is an XML
// declaration, it alone decides. Otherwise the text is read as HTML, and the charset of the first
// Content-Type meta element before the head end tag is returned.
CString CMarkup::GetDeclaredEncoding(MCD_CSTR szDoc) {
    const wchar_t* text = szDoc.pcsz;
    // A null or empty document declares nothing; skipping it also keeps ScanNode's requirement
    // that pos < length.
    if (!text) return CString();
    const int length = static_cast<int>(wcslen(text));
    if (length == 0) return CString();
    ScannedNode node;
    // Only the node at offset 0 can be the declaration, so leading whitespace or a comment before
    // "<?xml" makes the document fall through to the HTML search.
    ScanNode(text, length, 0, node);
    // The target match is ASCII case-blind, and node.end - 2 leaves out the closing "?>". The
    // result is returned even when empty, so a document with an XML declaration that lacks an
    // encoding attribute is never searched for a meta element.
    if (node.kind == ScanKind::PI && NameIs(text, node, L"xml"))
        return AttribOf(text, node.nameEnd, node.end - 2, L"encoding");
    // Set at the html start tag. Elements before it end the search; elements after it are scanned
    // for meta.
    bool htmlSeen = false;
    // The scan restarts at 0 and moves from node to node. Since node.end is always greater than
    // node.start, each step advances and the loop ends at length.
    for (int pos = 0; pos < length; pos = node.end) {
        ScanNode(text, length, pos, node);
        // A markup fault stops the search, and any meta element beyond it is not seen.
        if (node.kind == ScanKind::Error) break;
        if (node.kind == ScanKind::EndTag) {
            // The head end tag closes the area where the charset may be declared; any other end
            // tag is passed over.
            if (NameIs(text, node, L"head")) break;
            continue;
        }
        // Text, whitespace, comments, CDATA, processing instructions and the doctype are skipped,
        // so a leading "<!DOCTYPE html>" does not stop the search.
        if (node.kind != ScanKind::StartTag && node.kind != ScanKind::EmptyTag) continue;
        // Only the html tag sets the flag; head, title and other elements after it are read
        // through in the same loop.
        if (NameIs(text, node, L"html")) {
            htmlSeen = true;
            continue;
        }
        // An element before html means the document is not taken as HTML, e.g. "<root><meta
        // .../></root>" gives an empty result.
        if (!htmlSeen) break;
        if (!NameIs(text, node, L"meta")) continue;
        // node.end - 1 excludes the closing ">", and for "<meta ... />" the extra decrement also
        // excludes "/", so neither ends up in an attribute value.
        int tagEnd = node.end - 1;
        if (node.kind == ScanKind::EmptyTag) --tagEnd;
        // http-equiv must equal "Content-Type", ignoring case. A missing attribute gives an empty
        // string and fails this test, so only meta elements with that http-equiv are read.
        if (AttribOf(text, node.nameEnd, tagEnd, L"http-equiv").CompareNoCase(L"Content-Type") != 0) continue;
        // A content value such as "text/html; charset=gb2312" yields "gb2312".
        const CString charset = CharsetOfContentType(AttribOf(text, node.nameEnd, tagEnd, L"content"));
        // A Content-Type meta without a usable charset does not end the search; a later one can
        // still supply it.
        if (!charset.IsEmpty()) return charset;
    }
    // Reached at the end of the text, on a fault, at the head end tag, or at an element before
    // html.
    return CString();
}
