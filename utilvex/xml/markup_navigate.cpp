// Navigation over the element index and the readers of CMarkup (tag names, data, attributes,
// sub-documents). While the main position is on a node that is not an element, mainPos_ keeps
// the element before that node, so that the next element search simply goes on from there.
#include "markup_engine.h"

namespace {

bool EndsPathName(wchar_t c) {
    // Characters that end a name inside a path string.
    return c == L' ' || c == L'=' || c == L'/' || c == L'[' || c == L']';
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// What may follow a name: "[n]", "[@attr]", "[@attr=value]", then "/name..." or "/@attr".
bool PathTailWellFormed(const wchar_t* p) {
    // For example "[2]/item" and "[@id=3]" pass, while "[]" and "[x]" fail. A "/@attr" part must
    // end the path.
    while (*p) {
        if (*p == L'[') {
            ++p;
            if (*p == L'@') {
                ++p;
                const wchar_t* name = p;
                while (*p && *p != L'=' && *p != L']') ++p;
                if (p == name) return false;
                if (*p == L'=')
                    while (*p && *p != L']') ++p;
            } else {
                const wchar_t* digits = p;
                while (IsDigit(*p)) ++p;
                if (p == digits) return false;
            }
            if (*p != L']') return false;
            ++p;
        } else if (*p == L'/') {
            ++p;
            if (*p == L'@') {
                ++p;
                if (!*p) return false;
                while (*p && !EndsPathName(*p)) ++p;
                return *p == 0;
            }
            const wchar_t* name = p;
            while (*p && !EndsPathName(*p)) ++p;
            if (p == name) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Length of the name part; -1 when the name can find nothing.
int PathNameLength(const wchar_t* name) {
    // A path that starts with '/' matches nothing here.
    if (name[0] == L'/') return -1;
    int n = 0;
    while (name[n] && !EndsPathName(name[n])) ++n;
    // For example "item[2]" gives 4 and "item[x]" gives -1.
    return PathTailWellFormed(name + n) ? n : -1;
}

// The name starts at from, the first character after '<', and runs until whitespace or a markup
// character.
int TagNameEnd(const wchar_t* text, int length, int from) {
    int i = from;
    while (i < length && !IsXmlSpace(text[i]) && text[i] != L'/' && text[i] != L'>' && text[i] != L'<' &&
           text[i] != L'=' && text[i] != L'"' && text[i] != L'\'')
        ++i;
    return i;
}

CString Part(const CString& text, int from, int to) {
    // An empty or reversed range gives an empty string.
    return to > from ? CString(text.GetString() + from, to - from) : CString();
}

// Content of a node that is not an element, as GetData gives it.
CString NodeData(const CString& doc, int offset, int length) {
    ScannedNode node;
    // The node is scanned again, bounded at its own end, to learn its kind and inner offsets.
    ScanNode(doc.GetString(), offset + length, offset, node);
    switch (node.kind) {
        case ScanKind::Text:
        case ScanKind::Whitespace:
            return CMarkup::UnescapeText(doc.GetString() + offset, length);
        case ScanKind::CData:
            // The fixed offsets skip the 9 characters of "<![CDATA[" and the 3 of "]]>". Comments
            // skip "<!--" and "-->".
            return Part(doc, offset + 9, node.end - 3);
        case ScanKind::Comment:
            return Part(doc, offset + 4, node.end - 3);
        case ScanKind::PI: {
            // The data of a processing instruction starts after its target name and the whitespace
            // that follows it, and stops before "?>".
            int from = node.nameEnd;
            while (from < node.end - 2 && IsXmlSpace(doc.GetString()[from])) ++from;
            return Part(doc, from, node.end - 2);
        }
        default:
            return Part(doc, offset, offset + length);
    }
}

}  // namespace

// ---- Positions ---------------------------------------------------------------------------

void MarkupEngine::SetMainElem(CMarkup& m, int slot) {
    m.mainPos_ = slot;
    // The child position is relative to the main element, so it starts over.
    m.childPos_ = 0;
    if (slot) {
        m.nodeType_ = CMarkup::TypeElement;
        m.nodeOffset_ = Slot(m, slot).start;
        m.nodeLength_ = Slot(m, slot).length;
    } else {
        m.nodeType_ = m.nodeOffset_ = m.nodeLength_ = 0;
    }
}

// A null or empty name matches any element, and an ill-formed path matches none. Otherwise only
// the name part before any '[' or '/' is compared. A path such as "[1]" has a name part of length
// 0 and matches any element.
bool MarkupEngine::NameMatches(const CMarkup& m, int slot, const wchar_t* name) {
    if (!name || !*name) return true;
    const int n = PathNameLength(name);
    if (n < 0) return false;
    if (n == 0) return true;
    const wchar_t* text = m.docText_.GetString();
    const int start = Slot(m, slot).start + 1;
    const int end = TagNameEnd(text, m.docText_.GetLength(), start);
    return NamesEqual(text + start, end - start, name, n, IgnoreCase(m));
}

int MarkupEngine::FindElemAfter(const CMarkup& m, int parent, int after, const wchar_t* name) {
    // The path is checked once before the loop, so an ill-formed one costs no sibling walk.
    if (name && *name && PathNameLength(name) < 0) return 0;
    for (int n = after ? Slot(m, after).next : Slot(m, parent).firstChild; n; n = Slot(m, n).next)
        if (NameMatches(m, n, name)) return n;
    return 0;
}

// Gives where the search for the next node starts: after the main element, after the current
// non-element node, or at the start of the parent's content when there is no main position.
int MarkupEngine::NodeEndOfMain(const CMarkup& m) {
    if (m.nodeType_ == CMarkup::TypeElement) return ElemEnd(m, m.mainPos_);
    if (m.nodeType_) return m.nodeOffset_ + m.nodeLength_;
    return ContentStart(m, m.parentPos_);
}

bool CMarkup::ResetPos() {
    parentPos_ = 0;
    MarkupEngine::SetMainElem(*this, 0);
    return true;
}

bool CMarkup::ResetMainPos() {
    MarkupEngine::SetMainElem(*this, 0);
    return true;
}

bool CMarkup::ResetChildPos() {
    childPos_ = 0;
    return true;
}

bool CMarkup::FindElem(MCD_CSTR szName) {
    // Searching after the main position lets repeated calls step through matching siblings. After
    // a non-element node, mainPos_ still names the element before it.
    const int n = MarkupEngine::FindElemAfter(*this, parentPos_, mainPos_, szName);
    if (!n) return false;
    MarkupEngine::SetMainElem(*this, n);
    return true;
}

bool CMarkup::FindChildElem(MCD_CSTR szName) {
    // When there is no main element, the first element is made main first.
    if (nodeType_ != TypeElement && !FindElem()) return false;
    const int n = MarkupEngine::FindElemAfter(*this, mainPos_, childPos_, szName);
    if (!n) return false;
    childPos_ = n;
    return true;
}

// The child position becomes the main position one level down. A child position of 0 leaves no
// main element, so FindElem then starts at the first child.
bool CMarkup::IntoElem() {
    if (nodeType_ != TypeElement || !mainPos_) return false;
    const int child = childPos_;
    parentPos_ = mainPos_;
    MarkupEngine::SetMainElem(*this, child);
    return true;
}

bool CMarkup::OutOfElem() {
    if (!parentPos_) return false;
    // Leaving from a non-element node gives a child position of 0.
    const int oldMain = nodeType_ == TypeElement ? mainPos_ : 0;
    const int oldParent = parentPos_;
    parentPos_ = MarkupEngine::Slot(*this, oldParent).parent;
    // The element that was left becomes the child position, so FindChildElem goes on after it.
    MarkupEngine::SetMainElem(*this, oldParent);
    childPos_ = oldMain;
    return true;
}

// Scans the text after the current node, within the parent's content, for the next node of the
// given types, with 0 meaning all. Elements are taken from the index so the positions stay in
// step. When elements are not wanted, each one is skipped whole, descendants included. Returns the
// type found, or 0 with the position unchanged.
int CMarkup::FindNode(int nType) {
    const int types = nType ? nType : 0xFFFF;
    const wchar_t* text = docText_.GetString();
    const int end = MarkupEngine::ContentEnd(*this, parentPos_);
    int prevElem = nodeType_ ? mainPos_ : 0;
    ScannedNode node;
    for (int pos = MarkupEngine::NodeEndOfMain(*this); pos < end;) {
        ScanNode(text, end, pos, node);
        if (node.kind == ScanKind::StartTag || node.kind == ScanKind::EmptyTag) {
            // The index walk resumes after the last element passed, so over one call each sibling
            // is stepped over at most once.
            int elem = prevElem ? MarkupEngine::Slot(*this, prevElem).next
                                : MarkupEngine::Slot(*this, parentPos_).firstChild;
            while (elem && MarkupEngine::Slot(*this, elem).start < pos)
                elem = MarkupEngine::Slot(*this, elem).next;
            // Only an indexed element that starts exactly here and has a non-zero extent counts as
            // an element.
            if (elem && MarkupEngine::Slot(*this, elem).start == pos &&
                MarkupEngine::ElemEnd(*this, elem) > pos) {
                if (types & TypeElement) {
                    MarkupEngine::SetMainElem(*this, elem);
                    return TypeElement;
                }
                prevElem = elem;
                pos = MarkupEngine::ElemEnd(*this, elem);
                continue;
            }
        }
        int type = NodeTypeOfScan(node.kind);
        if (type == TypeElement) type = TypeNodeError;  // a start tag the index does not hold
        if (types & type) {
            // The main position keeps the element before the node, as the file comment describes.
            mainPos_ = prevElem;
            childPos_ = 0;
            nodeType_ = type;
            nodeOffset_ = node.start;
            nodeLength_ = node.end - node.start;
            return type;
        }
        pos = node.end;
    }
    return 0;
}

// ---- Readers -----------------------------------------------------------------------------

CString MarkupEngine::TagName(const CMarkup& m, int slot) {
    const int start = Slot(m, slot).start + 1;
    return Part(m.docText_, start, TagNameEnd(m.docText_.GetString(), m.docText_.GetLength(), start));
}

// An element with child elements gives empty data. Content without '<' is unescaped at once.
// Otherwise its text and CDATA pieces are joined, and comments and processing instructions are
// dropped.
CString MarkupEngine::ElemData(const CMarkup& m, int slot) {
    if (Slot(m, slot).firstChild) return CString();
    const int from = ContentStart(m, slot);
    const int to = ContentEnd(m, slot);
    const wchar_t* text = m.docText_.GetString();
    if (to > from && !wmemchr(text + from, L'<', to - from))
        return CMarkup::UnescapeText(text + from, to - from);  // plain text content, the usual case
    std::wstring out;
    ScannedNode node;
    for (int pos = from; pos < to; pos = node.end) {
        ScanNode(text, to, pos, node);
        if (node.kind == ScanKind::Text || node.kind == ScanKind::Whitespace)
            out += CMarkup::UnescapeText(text + pos, node.end - pos).str();
        else if (node.kind == ScanKind::CData)
            out.append(text + pos + 9, node.end - 3 - (pos + 9));
    }
    return CString(std::move(out));
}

namespace {

// Attribute area of the start tag of slot: from the end of the name to before ">" or "/>".
void AttribArea(const CString& doc, int start, int tagLen, int& nameEnd, int& tagEnd) {
    const wchar_t* text = doc.GetString();
    nameEnd = TagNameEnd(text, doc.GetLength(), start + 1);
    tagEnd = start + tagLen - 1;
    // A closing "/>" loses its '/'. For example "<a x='1'/>" at offset 0 with length 10 gives a
    // tagEnd of 9, then 8.
    if (tagEnd > nameEnd && text[tagEnd - 1] == L'/') --tagEnd;
    if (tagEnd < nameEnd) tagEnd = nameEnd;
}

}  // namespace

CString MarkupEngine::Attrib(const CMarkup& m, int slot, const wchar_t* name) {
    if (!name || !*name) return CString();
    int nameEnd, tagEnd;
    AttribArea(m.docText_, Slot(m, slot).start, StartTagLen(m, slot), nameEnd, tagEnd);
    AttribSpan span;
    if (!FindAttribByName(m.docText_.GetString(), nameEnd, tagEnd, name, static_cast<int>(wcslen(name)),
                          IgnoreCase(m), span))
        return CString();
    return CMarkup::UnescapeText(m.docText_.GetString() + span.valueStart, span.valueEnd - span.valueStart);
}

// Whitespace after the element is included up to a following '<', so the copy keeps the line break
// that ended the element. Whitespace before the end of the text or before plain text is not taken.
CString MarkupEngine::SubDoc(const CMarkup& m, int slot) {
    const wchar_t* text = m.docText_.GetString();
    const int length = m.docText_.GetLength();
    const int start = Slot(m, slot).start;
    int end = ElemEnd(m, slot);
    int after = end;
    while (after < length && IsXmlSpace(text[after])) ++after;
    if (after < length && text[after] == L'<') end = after;
    return Part(m.docText_, start, end);
}

// Non-element nodes get names such as "#text". Processing instructions, doctypes and lone end tags
// use the name the scanner finds.
CString CMarkup::GetTagName() const {
    if (nodeType_ == TypeElement) return MarkupEngine::TagName(*this, mainPos_);
    switch (nodeType_) {
        case TypeText:
        case TypeWhitespace:
            return L"#text";
        case TypeCDataSection:
            return L"#cdata-section";
        case TypeComment:
            return L"#comment";
        case TypeProcessingInstruction:
        case TypeDocumentType:
        case TypeLoneEndTag: {
            ScannedNode node;
            ScanNode(docText_.GetString(), nodeOffset_ + nodeLength_, nodeOffset_, node);
            return Part(docText_, node.nameStart, node.nameEnd);
        }
        default:
            return CString();
    }
}

CString CMarkup::GetChildTagName() const {
    return childPos_ ? MarkupEngine::TagName(*this, childPos_) : CString();
}

CString CMarkup::GetData() const {
    if (nodeType_ == TypeElement) return MarkupEngine::ElemData(*this, mainPos_);
    if (nodeType_) return NodeData(docText_, nodeOffset_, nodeLength_);
    return CString();
}

CString CMarkup::GetChildData() const {
    return childPos_ ? MarkupEngine::ElemData(*this, childPos_) : CString();
}

CString CMarkup::GetAttrib(MCD_CSTR szAttrib) const {
    if (nodeType_ == TypeElement) return MarkupEngine::Attrib(*this, mainPos_, szAttrib);
    // A processing instruction is searched for pseudo-attributes between its target and "?>".
    if (nodeType_ == TypeProcessingInstruction && szAttrib.pcsz && *szAttrib.pcsz) {
        ScannedNode node;
        ScanNode(docText_.GetString(), nodeOffset_ + nodeLength_, nodeOffset_, node);
        AttribSpan span;
        if (FindAttribByName(docText_.GetString(), node.nameEnd, node.end - 2, szAttrib,
                             static_cast<int>(wcslen(szAttrib)), MarkupEngine::IgnoreCase(*this), span))
            return UnescapeText(docText_.GetString() + span.valueStart, span.valueEnd - span.valueStart);
    }
    return CString();
}

CString CMarkup::GetChildAttrib(MCD_CSTR szAttrib) const {
    return childPos_ ? MarkupEngine::Attrib(*this, childPos_, szAttrib) : CString();
}

CString CMarkup::GetAttribName(int n) const {
    int nameEnd, tagEnd;
    if (nodeType_ == TypeElement) {
        AttribArea(docText_, MarkupEngine::Slot(*this, mainPos_).start,
                   MarkupEngine::StartTagLen(*this, mainPos_), nameEnd, tagEnd);
    } else if (nodeType_ == TypeProcessingInstruction) {
        ScannedNode node;
        ScanNode(docText_.GetString(), nodeOffset_ + nodeLength_, nodeOffset_, node);
        nameEnd = node.nameEnd;
        tagEnd = node.end - 2;
    } else {
        return CString();
    }
    AttribSpan span;
    // A negative n gives an empty name without a search.
    if (n < 0 || !FindAttribByIndex(docText_.GetString(), nameEnd, tagEnd, n, span)) return CString();
    return Part(docText_, span.nameStart, span.nameEnd);
}

CString CMarkup::GetElemContent() const {
    // Gives the raw text between the tags, which, unlike GetData, is not unescaped.
    if (nodeType_ != TypeElement) return CString();
    return Part(docText_, MarkupEngine::ContentStart(*this, mainPos_),
                MarkupEngine::ContentEnd(*this, mainPos_));
}

CString CMarkup::GetSubDoc() const {
    if (nodeType_ == TypeElement) return MarkupEngine::SubDoc(*this, mainPos_);
    // A non-element node is returned as its exact text, with no trailing whitespace added.
    if (nodeType_) return Part(docText_, nodeOffset_, nodeOffset_ + nodeLength_);
    return CString();
}

CString CMarkup::GetChildSubDoc() const {
    return childPos_ ? MarkupEngine::SubDoc(*this, childPos_) : CString();
}
