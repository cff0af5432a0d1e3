// The node scanner of CMarkup: reads one node (text, tag, comment, CDATA section, processing
// instruction or document type) at a time without changing the text. Every fault still yields a
// node that ends past its start, so callers always make progress on damaged input.
#include "markup_engine.h"

#include <cwchar>

namespace {

// Digits, "-" and "." are not accepted here, so "<1" or "<-" is scanned as a syntax fault rather
// than a tag; every code unit from 0x80 up counts as a letter.
bool IsNameStart(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || c == L':' || c >= 0x80;
}

// A tag name runs up to a blank, "/", ">", "<", "=" or a quote.
bool EndsTagName(wchar_t c) {
    // Stopping at "=" and quotes keeps a damaged tag such as <a"x"> from pulling its attribute
    // text into the name.
    return IsXmlSpace(c) || c == L'/' || c == L'>' || c == L'<' || c == L'=' || c == L'"' || c == L'\'';
}

// Bounded by length, so it never reads past the scanned text even when what is longer than what is
// left.
bool StartsWith(const wchar_t* text, int length, int pos, const wchar_t* what) {
    for (int i = 0; what[i]; ++i)
        if (pos + i >= length || text[pos + i] != what[i]) return false;
    return true;
}

// wmemchr jumps to the next occurrence of the first character and wmemcmp checks the rest; for
// "-->" in "a-b-->" the hit at 1 fails, the next at 3 matches and 3 is returned.
int FindText(const wchar_t* text, int length, int from, const wchar_t* what) {
    const int n = static_cast<int>(wcslen(what));
    for (int i = from; i + n <= length; ++i) {
        const wchar_t* hit = static_cast<const wchar_t*>(wmemchr(text + i, what[0], length - i));
        if (!hit) return -1;
        i = static_cast<int>(hit - text);
        if (i + n <= length && wmemcmp(text + i, what, n) == 0) return i;
    }
    return -1;
}

// After a markup fault: go on after the next ">" when it comes before the next "<", else at
// that "<", else at the end of the text.
int ResumeAfterFault(const wchar_t* text, int length, int from) {
    // For example, from 2 in "<!x>y<z" the ">" at 3 comes first, so scanning resumes at 4.
    for (int i = from; i < length; ++i) {
        if (text[i] == L'>') return i + 1;
        if (text[i] == L'<') return i;
    }
    return length;
}

void Fail(ScannedNode& node, ScanError error, int end, const wchar_t* kind = L"") {
    node.kind = ScanKind::Error;
    node.error = error;
    node.end = end > node.start ? end : node.start + 1;
    // unterminatedKind names the construct left open; the other faults leave it empty.
    node.unterminatedKind = kind;
}

// Returns from itself when the first character already ends a name, which gives an empty name.
int ReadName(const wchar_t* text, int length, int from) {
    int i = from;
    while (i < length && !EndsTagName(text[i])) ++i;
    return i;
}

void ScanStartTag(const wchar_t* text, int length, int pos, ScannedNode& node) {
    node.nameStart = pos + 1;
    node.nameEnd = ReadName(text, length, pos + 1);
    for (int i = node.nameEnd; i < length; ++i) {
        const wchar_t c = text[i];
        // Quoted values are skipped whole, so a ">" or "<" inside them does not end the tag; an
        // unclosed quote breaks out and the tag fails as unterminated at the end of the text.
        if (c == L'"' || c == L'\'') {
            const wchar_t* close = static_cast<const wchar_t*>(wmemchr(text + i + 1, c, length - i - 1));
            if (!close) break;
            i = static_cast<int>(close - text);
        } else if (c == L'>') {
            // Empty only when "/" sits right before ">" after the name: "<a/>" has nameEnd 2 and
            // "/" at 2, while in "<a>" the character before ">" is the name itself.
            node.kind =
                text[i - 1] == L'/' && i - 1 >= node.nameEnd ? ScanKind::EmptyTag : ScanKind::StartTag;
            node.end = i + 1;
            return;
        } else if (c == L'<') {
            // A bare "<" means a new tag has started, so the fault ends there and the next scan
            // begins at that "<".
            Fail(node, ScanError::Unterminated, i, L"start_tag");
            return;
        }
    }
    Fail(node, ScanError::Unterminated, length, L"start_tag");
}

void ScanEndTag(const wchar_t* text, int length, int pos, ScannedNode& node) {
    node.nameStart = pos + 2;
    node.nameEnd = ReadName(text, length, pos + 2);
    int i = node.nameEnd;
    while (i < length && IsXmlSpace(text[i])) ++i;
    if (i < length && text[i] == L'>') {
        node.kind = ScanKind::EndTag;
        node.end = i + 1;
        return;
    }
    // Anything but blanks between the name and ">", as in "</a b>", fails; the fault runs to the
    // next "<" so the following markup is scanned again.
    int resume = pos + 2;
    while (resume < length && text[resume] != L'<') ++resume;
    Fail(node, ScanError::Unterminated, resume, L"end_tag");
}

// Skips a quoted literal at i; returns the index after its closing quote, or -1 when unclosed.
int SkipQuoted(const wchar_t* text, int length, int i) {
    const wchar_t* close = static_cast<const wchar_t*>(wmemchr(text + i + 1, text[i], length - i - 1));
    return close ? static_cast<int>(close - text) + 1 : -1;
}

void ScanDoctype(const wchar_t* text, int length, int pos, ScannedNode& node) {
    // pos + 9 steps past the nine characters of "<!DOCTYPE".
    int i = pos + 9;
    while (i < length && IsXmlSpace(text[i])) ++i;
    node.nameStart = i;
    while (i < length && !IsXmlSpace(text[i]) && text[i] != L'[' && text[i] != L'>') ++i;
    node.nameEnd = i;
    while (i < length) {
        const wchar_t c = text[i];
        if (c == L'"' || c == L'\'') {
            i = SkipQuoted(text, length, i);
            if (i < 0) break;
        } else if (c == L'>') {
            node.kind = ScanKind::Doctype;
            node.end = i + 1;
            return;
        } else if (c == L'[') {
            // Internal subset: declarations, comments, processing instructions, references.
            ++i;
            // Each pass consumes one item of the subset; "]" ends it, and the outer loop then
            // looks for the closing ">".
            for (;;) {
                while (i < length && IsXmlSpace(text[i])) ++i;
                // Running out of text ends both loops, and the doctype fails as unterminated.
                if (i >= length) break;
                if (text[i] == L']') {
                    ++i;
                    break;
                }
                // This test must come before the "<!" one, which a comment also matches.
                if (StartsWith(text, length, i, L"<!--")) {
                    const int close = FindText(text, length, i + 4, L"-->");
                    if (close < 0) {
                        i = length;
                        break;
                    }
                    i = close + 3;
                } else if (StartsWith(text, length, i, L"<!") || StartsWith(text, length, i, L"<?")) {
                    // Declarations and processing instructions end at the first ">" outside
                    // quotes; an unclosed quote runs to the end.
                    int j = i + 2;
                    while (j < length && text[j] != L'>') {
                        if (text[j] == L'"' || text[j] == L'\'') {
                            j = SkipQuoted(text, length, j);
                            if (j < 0) {
                                j = length;
                                break;
                            }
                        } else {
                            ++j;
                        }
                    }
                    i = j < length ? j + 1 : length;
                } else if (text[i] == L'%') {
                    while (i < length && text[i] != L';' && text[i] != L']') ++i;
                    if (i < length && text[i] == L';') ++i;
                } else {
                    Fail(node, ScanError::DoctypeTagSyntax, ResumeAfterFault(text, length, i));
                    node.nameStart = i;  // where the fault is
                    return;
                }
            }
        } else {
            ++i;
        }
    }
    Fail(node, ScanError::Unterminated, length, L"document_type");
}

void ScanExclamation(const wchar_t* text, int length, int pos, ScannedNode& node) {
    // Longer prefixes are tested before their shorter ones, "<!--" before "<!-" and "<![CDATA["
    // before "<![", so only damaged openings reach the fault branches.
    if (StartsWith(text, length, pos, L"<!--")) {
        const int close = FindText(text, length, pos + 4, L"-->");
        if (close < 0) return Fail(node, ScanError::Unterminated, length, L"comment");
        node.kind = ScanKind::Comment;
        node.end = close + 3;
    } else if (StartsWith(text, length, pos, L"<!-")) {
        Fail(node, ScanError::CommentTagSyntax, ResumeAfterFault(text, length, pos + 2));
    } else if (StartsWith(text, length, pos, L"<![CDATA[")) {
        const int close = FindText(text, length, pos + 9, L"]]>");
        if (close < 0) return Fail(node, ScanError::Unterminated, length, L"cdata_section");
        node.kind = ScanKind::CData;
        node.end = close + 3;
    } else if (StartsWith(text, length, pos, L"<![")) {
        Fail(node, ScanError::CDataSectionSyntax, ResumeAfterFault(text, length, pos + 2));
    } else if (StartsWith(text, length, pos, L"<!DOCTYPE")) {
        ScanDoctype(text, length, pos, node);
    } else {
        Fail(node, ScanError::ExclamationTagSyntax, ResumeAfterFault(text, length, pos + 2));
    }
}

}  // namespace

// Needs pos < length, since text[pos] is read before any check.
void ScanNode(const wchar_t* text, int length, int pos, ScannedNode& node) {
    node.start = pos;
    node.nameStart = node.nameEnd = pos;
    node.error = ScanError::None;
    node.unterminatedKind = L"";
    if (text[pos] != L'<') {
        // Text runs to the next "<" or the end, and counts as whitespace only when every character
        // in it is blank.
        const wchar_t* lt = static_cast<const wchar_t*>(wmemchr(text + pos, L'<', length - pos));
        node.end = lt ? static_cast<int>(lt - text) : length;
        node.kind = ScanKind::Whitespace;
        for (int i = pos; i < node.end; ++i) {
            if (!IsXmlSpace(text[i])) {
                node.kind = ScanKind::Text;
                break;
            }
        }
        return;
    }
    // A "<" as the last character cannot open anything and fails as an unterminated tag.
    if (pos + 1 >= length) return Fail(node, ScanError::Unterminated, length, L"tag");
    const wchar_t c = text[pos + 1];
    if (c == L'/') return ScanEndTag(text, length, pos, node);
    if (c == L'!') return ScanExclamation(text, length, pos, node);
    if (c == L'?') {
        node.nameStart = pos + 2;
        int i = pos + 2;
        while (i < length && !IsXmlSpace(text[i]) && text[i] != L'?' && text[i] != L'>') ++i;
        node.nameEnd = i;
        // The search starts at pos + 2, so in "<?>" the "?" cannot pair with that ">" and close
        // the instruction.
        const int close = FindText(text, length, pos + 2, L"?>");
        if (close < 0) return Fail(node, ScanError::Unterminated, length, L"processing_instruction");
        node.kind = ScanKind::PI;
        node.end = close + 2;
        return;
    }
    if (IsNameStart(c)) return ScanStartTag(text, length, pos, node);
    // Anything else after "<", such as a blank or a digit, fails with a one-character node ending
    // at pos + 1.
    Fail(node, ScanError::FirstTagSyntax, pos + 1);
}

int NodeTypeOfScan(ScanKind kind) {
    switch (kind) {
        case ScanKind::Text:
            return CMarkup::TypeText;
        case ScanKind::Whitespace:
            return CMarkup::TypeWhitespace;
        case ScanKind::StartTag:
        case ScanKind::EmptyTag:
            return CMarkup::TypeElement;
        case ScanKind::EndTag:
            return CMarkup::TypeLoneEndTag;
        case ScanKind::Comment:
            return CMarkup::TypeComment;
        case ScanKind::CData:
            return CMarkup::TypeCDataSection;
        case ScanKind::PI:
            return CMarkup::TypeProcessingInstruction;
        case ScanKind::Doctype:
            return CMarkup::TypeDocumentType;
        case ScanKind::Error:
            break;
    }
    return CMarkup::TypeNodeError;
}

bool NamesEqual(const wchar_t* a, int aLen, const wchar_t* b, int bLen, bool ignoreCase) {
    if (aLen != bLen) return false;
    // Only ASCII A to Z are folded, by adding 32; all other characters must match exactly.
    if (!ignoreCase) return wmemcmp(a, b, aLen) == 0;
    for (int i = 0; i < aLen; ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x + 32);
        if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

namespace {

// Reads the attribute at i (after blanks); returns false at the end of the tag.
bool ReadAttrib(const wchar_t* text, int& i, int tagEnd, AttribSpan& out) {
    while (i < tagEnd && (IsXmlSpace(text[i]) || text[i] == L'/')) ++i;
    // Blanks and "/" are skipped first, so the "/" of an empty tag never becomes an attribute.
    if (i >= tagEnd) return false;
    out.nameStart = i;
    while (i < tagEnd && !IsXmlSpace(text[i]) && text[i] != L'=') ++i;
    out.nameEnd = i;
    if (out.nameEnd == out.nameStart) ++i;  // a stray "=": skip it, keep going
    int j = i;
    while (j < tagEnd && IsXmlSpace(text[j])) ++j;
    // With no "=" the value is empty at the end of the name and i stays there; the next call skips
    // the blanks.
    out.valueStart = out.valueEnd = i;
    out.quoted = false;
    if (j < tagEnd && text[j] == L'=') {
        ++j;
        while (j < tagEnd && IsXmlSpace(text[j])) ++j;
        if (j < tagEnd && (text[j] == L'"' || text[j] == L'\'')) {
            const wchar_t quote = text[j];
            out.quoted = true;
            out.valueStart = ++j;
            while (j < tagEnd && text[j] != quote) ++j;
            out.valueEnd = j;
            if (j < tagEnd) ++j;
        } else {
            out.valueStart = j;
            while (j < tagEnd && !IsXmlSpace(text[j])) ++j;
            out.valueEnd = j;
        }
        i = j;
    }
    return true;
}

}  // namespace

bool FindAttribByIndex(const wchar_t* text, int nameEnd, int tagEnd, int n, AttribSpan& out) {
    int i = nameEnd;
    for (int k = 0; ReadAttrib(text, i, tagEnd, out);) {
        // Empty names from a stray "=" are not counted, so n is a zero-based index over real
        // attributes: in 'a="1" = b', n = 1 gives b.
        if (out.nameEnd == out.nameStart) continue;
        if (k++ == n) return true;
    }
    return false;
}

bool FindAttribByName(const wchar_t* text, int nameEnd, int tagEnd, const wchar_t* name, int nameLen,
                      bool ignoreCase, AttribSpan& out) {
    int i = nameEnd;
    // The first match wins when a name repeats; an empty-name entry can match only when nameLen is
    // 0.
    while (ReadAttrib(text, i, tagEnd, out)) {
        if (NamesEqual(text + out.nameStart, out.nameEnd - out.nameStart, name, nameLen, ignoreCase))
            return true;
    }
    return false;
}
