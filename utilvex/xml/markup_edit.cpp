// Editing CMarkup in place: new elements, nodes and sub-documents, attributes, data, element
// content and removals. Each edit splices the document text once and moves the index with it.
#include "markup_engine.h"

namespace {

// Refuses a null or empty name, and any name holding whitespace or one of < > / = " ' &, since
// these would break the tag built around it. Other characters pass, including a leading digit.
bool ValidName(const wchar_t* name) {
    if (!name || !*name) return false;
    for (const wchar_t* p = name; *p; ++p)
        if (IsXmlSpace(*p) || *p == L'<' || *p == L'>' || *p == L'/' || *p == L'=' || *p == L'"' ||
            *p == L'\'' || *p == L'&')
            return false;
    return true;
}

// Wraps data in a CDATA section and splits each "]]>" across two sections so none ends the section
// early. For example, "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>".
CString CDataSection(const CString& data) {
    CString body = data;
    body.Replace(L"]]>", L"]]]]><![CDATA[>");
    return L"<![CDATA[" + body + L"]]>";
}

// Where a new node goes and what the edit must do to its parent.
struct InsertPlan {
    // Slot of the parent; 0 is the document level.
    int parent = 0;
    int at = 0;               // offset of the insertion
    int prevElem = 0;         // element the new element follows among its siblings (0: first)
    int prevForNode = 0;      // element before a new non-element node (its mainPos_)
    bool openParent = false;  // the parent is an empty element "<p/>" to be opened
};

// True only for an element with no end tag whose whole text is its start tag ending in "/>". For
// example, "<p/>" has length 4 equal to its tag length, and text[start+2] is '/'. An unended "<p>"
// fails the slash test. The tagLen >= 3 test keeps the read inside the tag.
bool IsEmptyTagForm(const CMarkup& m, const wchar_t* text, int slot) {
    if (!slot || MarkupEngine::EndTagLen(m, slot) != 0) return false;
    const ElemSlot& s = MarkupEngine::Slot(m, slot);
    const int tagLen = MarkupEngine::StartTagLen(m, slot);
    return s.length == tagLen && tagLen >= 3 && text[s.start + tagLen - 2] == L'/';
}

// Where the "/>" of an empty element starts, with the blanks and stray slashes before it, so
// that the tag left behind ends in a plain ">".
int EmptyTagCut(const CMarkup& m, const wchar_t* text, int slot) {
    const ElemSlot& s = MarkupEngine::Slot(m, slot);
    // Starts at the '>' and walks back over blanks and slashes, never past the first name
    // character. For "<p />" at 0: from starts at 4, '/' at 3 moves it to 3, ' ' at 2 moves it to
    // 2, and 'p' at 1 stops it. The cut is at 2, leaving "<p".
    int from = s.start + MarkupEngine::StartTagLen(m, slot) - 1;
    while (from > s.start + 1 && (IsXmlSpace(text[from - 1]) || text[from - 1] == L'/')) --from;
    return from;
}

}  // namespace

// Opens the empty element "<p .../>" into "<p ...>" + inner + "</p>"; returns where inner starts.
int MarkupEngine::OpenEmptyElement(CMarkup& m, int slot, const CString& inner) {
    const int from = EmptyTagCut(m, m.docText_.GetString(), slot);
    const CString endTag = L"</" + TagName(m, slot) + L">";
    const CString replacement = L">" + inner + endTag;
    const int start = Slot(m, slot).start;
    // Replaces everything from the cut to the element's end. For "<p/>" at 0 with inner "x", the
    // cut is 2, and the two characters "/>" become ">x</p>". The length becomes 2 + 6 = 8, the
    // start tag 3 and the end tag 4. The function returns 3, where "x" begins.
    Splice(m, from, start + Slot(m, slot).length - from, replacement, slot);
    ElemSlot& s = Slot(m, slot);
    s.length = from - start + replacement.GetLength();
    SetTagLengths(m, slot, from - start + 1, endTag.GetLength());
    // nodeLength_ mirrors the main element's length, so it must follow when the opened element is
    // the main one.
    if (slot == m.mainPos_ && m.nodeType_ == CMarkup::TypeElement) m.nodeLength_ = s.length;
    return from + 1;
}

// Access to the positions for the file-local planners.
struct MarkupEditAccess {
    // Picks the reference: the child position for child edits, otherwise the current element or
    // the current non-element node. A non-element node is marked by ref -1 and spans nodeOffset_
    // to nodeOffset_ + nodeLength_. Insert goes before the reference and add goes after it. With
    // no reference, insert goes to the start of the parent's content, and add goes to its end
    // after the last child. The plan is refused for a child edit without a current element, and
    // for a parent with no end tag.
    static bool Plan(const CMarkup& m, bool insert, bool child, int flags, InsertPlan& plan, int parentPos,
                     int mainPos, int childPos, int nodeType, int nodeOffset, int nodeLength) {
        const wchar_t* text = m.GetDoc().GetString();
        const int length = m.GetDoc().GetLength();
        int ref = 0, refStart = 0, refEnd = 0;
        bool refIsElem = false;
        if (child) {
            if (nodeType != CMarkup::TypeElement || !mainPos) return false;
            plan.parent = mainPos;
            if (childPos) {
                ref = childPos, refIsElem = true;
                refStart = MarkupEngine::Slot(m, ref).start;
                refEnd = MarkupEngine::ElemEnd(m, ref);
            }
        } else {
            plan.parent = parentPos;
            if (nodeType == CMarkup::TypeElement) {
                ref = mainPos, refIsElem = true;
                refStart = MarkupEngine::Slot(m, ref).start;
                refEnd = MarkupEngine::ElemEnd(m, ref);
            } else if (nodeType) {
                ref = -1;
                refStart = nodeOffset;
                refEnd = nodeOffset + nodeLength;
            }
        }
        const int p = plan.parent;
        if (p && (MarkupEngine::Slot(m, p).flags & kSlotNoEndTag)) return false;
        // An empty "<p/>" parent has no content span to place into. The plan opens it instead, and
        // the new node becomes its only child whatever the reference was.
        if (IsEmptyTagForm(m, text, p)) {
            plan.openParent = true;
            plan.prevElem = plan.prevForNode = 0;
            return true;
        }
        if (insert) {
            if (ref) {
                plan.at = refStart;
                // Before a non-element node, the new element follows mainPos_, the element that
                // this node comes after.
                plan.prevElem = refIsElem ? MarkupEngine::PrevSibling(m, ref) : mainPos;
            } else {
                plan.at = MarkupEngine::ContentStart(m, p);
                plan.prevElem = 0;
            }
        } else if (ref) {
            plan.at = refEnd;
            // Unless lines are off, an add skips trailing spaces or tabs and then one line break,
            // so the new node starts on the next line. For "<a/>  \r\n<b/>" with ref <a/> ending
            // at 4, i reaches 6, sees "\r\n", and at becomes 8, just before <b/>.
            if (!(flags & CMarkup::NodeNoLines)) {
                int i = refEnd;
                while (i < length && (text[i] == L' ' || text[i] == L'\t')) ++i;
                if (i + 1 < length && text[i] == L'\r' && text[i + 1] == L'\n')
                    plan.at = i + 2;
                else if (i < length && text[i] == L'\n')
                    plan.at = i + 1;
            }
            plan.prevElem = refIsElem ? ref : mainPos;
        } else {
            plan.at = MarkupEngine::ContentEnd(m, p);
            plan.prevElem = MarkupEngine::LastChild(m, p);
        }
        // A new non-element node makes the element before it the new mainPos_, which is the same
        // as prevElem.
        plan.prevForNode = plan.prevElem;
        return true;
    }
};

namespace {

// Puts the node text in place; returns the offset where the node starts.
int DoInsert(CMarkup& m, const InsertPlan& plan, const CString& node, bool lines) {
    const CString breakText = lines ? L"\r\n" : L"";
    // Opening an empty parent puts the node between line breaks, and the return skips the first
    // break. For "<p/>" at 0 and node "<c/>", OpenEmptyElement returns 3, plus 2 gives 5. That is
    // where "<c/>" starts in "<p>\r\n<c/>\r\n</p>".
    if (plan.openParent)
        return MarkupEngine::OpenEmptyElement(m, plan.parent, breakText + node + breakText) +
               breakText.GetLength();
    const CString& doc = m.GetDoc();
    CString pre;
    // An insertion at offset 0 has no character before it to test.
    if (lines && plan.at > 0 && plan.at <= doc.GetLength()) {
        const wchar_t before = doc.GetString()[plan.at - 1];
        if (!IsXmlSpace(before) && before != L'>') pre = L"\r\n";
    }
    MarkupEngine::Splice(m, plan.at, 0, pre + node + breakText, -1, plan.parent);
    return plan.at + pre.GetLength();
}

}  // namespace

// Builds the element text, splices it in with DoInsert, then indexes it. A no-end-tag element gets
// a slot filled directly. Any other element is parsed by ParseRange, so its slot matches what the
// parser would build. The new element becomes the child position for child edits, and the main
// position otherwise.
bool MarkupEngine::AddElem(CMarkup& m, const wchar_t* name, const wchar_t* data, int flags, bool insert,
                           bool child) {
    if (!AllowsEdit(m) || !ValidName(name)) return false;
    const CString dataText = data ? data : L"";
    // An element without an end tag cannot hold data.
    if ((flags & CMarkup::NodeNoEndTag) && !dataText.IsEmpty()) return false;
    InsertPlan plan;
    if (!MarkupEditAccess::Plan(m, insert, child, flags, plan, m.parentPos_, m.mainPos_, m.childPos_,
                                m.nodeType_, m.nodeOffset_, m.nodeLength_))
        return false;
    const CString tagName(name);
    CString node;
    // For name "a": empty data gives "<a/>", or "<a />" with NodeSpaceBeforeSlash. Data "x" gives
    // "<a>x</a>", or "<a><![CDATA[x]]></a>" with NodeCData.
    if (flags & CMarkup::NodeNoEndTag)
        node = L"<" + tagName + L">";
    else if (dataText.IsEmpty())
        node = L"<" + tagName + ((flags & CMarkup::NodeSpaceBeforeSlash) ? L" />" : L"/>");
    else if (flags & CMarkup::NodeCData)
        node = L"<" + tagName + L">" + CDataSection(dataText) + L"</" + tagName + L">";
    else
        node = L"<" + tagName + L">" +
               CMarkup::EscapeText(dataText, flags & (CMarkup::NodeKeepRefs | CMarkup::NodeEscapeQuotes)) +
               L"</" + tagName + L">";
    const int at = DoInsert(m, plan, node, !(flags & CMarkup::NodeNoLines));
    int slot = 0;
    // A lone "<a>" would parse as an element waiting for its end tag, so its slot is built by
    // hand. The whole length is the start tag, the end tag length is 0, and the slot is flagged
    // kSlotNoEndTag and linked after prevElem.
    if (flags & CMarkup::NodeNoEndTag) {
        slot = AllocSlot(m);
        ElemSlot& s = Slot(m, slot);
        s.start = at;
        s.length = node.GetLength();
        s.flags = kSlotNoEndTag;
        SetTagLengths(m, slot, node.GetLength(), 0);
        LinkAfter(m, plan.parent, plan.prevElem, slot);
    } else {
        ParseRange(m, plan.parent, plan.prevElem, at, at + node.GetLength(), &slot, nullptr);
    }
    if (child)
        m.childPos_ = slot;
    else
        SetMainElem(m, slot);
    return true;
}

// The subdocument is first parsed on its own and must be well-formed with a root element. Only the
// root's trimmed text is inserted. The result is false if ParseRange yields no slot for it.
bool MarkupEngine::AddSubDoc(CMarkup& m, const wchar_t* subDoc, bool insert, bool child) {
    if (!AllowsEdit(m) || !subDoc) return false;
    CMarkup check;
    if (!check.SetDoc(subDoc) || !check.FindElem()) return false;
    const CString node = check.GetSubDoc().Trim();  // the element alone, no prolog around it
    InsertPlan plan;
    // Flags of 0 keep line breaks on for every subdocument.
    if (!MarkupEditAccess::Plan(m, insert, child, 0, plan, m.parentPos_, m.mainPos_, m.childPos_, m.nodeType_,
                                m.nodeOffset_, m.nodeLength_))
        return false;
    const int at = DoInsert(m, plan, node, true);
    int slot = 0;
    ParseRange(m, plan.parent, plan.prevElem, at, at + node.GetLength(), &slot, nullptr);
    if (child)
        m.childPos_ = slot;
    else
        SetMainElem(m, slot);
    return slot != 0;
}

// Works on the child element, the main element, or a processing instruction that is the current
// node. It finds the span between the tag name and the closing '>' or "/>". An existing value is
// replaced; otherwise name="value" is added there.
bool MarkupEngine::SetAttrib(CMarkup& m, const wchar_t* name, const wchar_t* value, int flags, bool child) {
    if (!AllowsEdit(m) || !ValidName(name)) return false;
    int slot = 0, tagStart, nameEnd, tagEnd;
    const wchar_t* text = m.docText_.GetString();
    if (child) {
        if (!m.childPos_) return false;
        slot = m.childPos_;
    } else if (m.nodeType_ == CMarkup::TypeElement) {
        slot = m.mainPos_;
    } else if (m.nodeType_ != CMarkup::TypeProcessingInstruction) {
        return false;
    }
    if (slot) {
        tagStart = Slot(m, slot).start;
        const int tagLen = StartTagLen(m, slot);
        nameEnd = tagStart + 1;
        while (nameEnd < tagStart + tagLen && !IsXmlSpace(text[nameEnd]) && text[nameEnd] != L'/' &&
               text[nameEnd] != L'>')
            ++nameEnd;
        tagEnd = tagStart + tagLen - 1;
        // For a tag ending in "/>", the end moves to the '/', so a new attribute goes before "/>".
        if (tagEnd > nameEnd && text[tagEnd - 1] == L'/') --tagEnd;
    } else {
        ScannedNode node;
        // A processing instruction has no slot, so its text is scanned again. Its attributes end
        // before "?>", two characters before the node's end.
        ScanNode(text, m.nodeOffset_ + m.nodeLength_, m.nodeOffset_, node);
        if (node.kind != ScanKind::PI) return false;
        tagStart = node.start;
        nameEnd = node.nameEnd;
        tagEnd = node.end - 2;
    }
    // Values are always written inside double quotes, so quotes are always escaped.
    const CString escaped = CMarkup::EscapeText(value ? value : L"", flags | CMarkup::NodeEscapeQuotes);
    AttribSpan span;
    int pos, oldLen;
    CString replacement;
    // An existing quoted value is replaced inside its quotes. An unquoted value gets quotes added.
    // A bare name gets ="value" appended after it.
    if (FindAttribByName(text, nameEnd, tagEnd, name, static_cast<int>(wcslen(name)), IgnoreCase(m), span)) {
        if (span.quoted) {
            pos = span.valueStart, oldLen = span.valueEnd - span.valueStart, replacement = escaped;
        } else if (span.valueEnd > span.valueStart) {
            pos = span.valueStart, oldLen = span.valueEnd - span.valueStart;
            replacement = L"\"" + escaped + L"\"";
        } else {
            pos = span.nameEnd, oldLen = 0, replacement = L"=\"" + escaped + L"\"";
        }
    } else {
        // A new attribute goes after the last non-blank character before the tag end, so trailing
        // blanks stay after it. For <a x="1" >, adding y="2" gives <a x="1" y="2" >.
        pos = tagEnd;
        while (pos > nameEnd && IsXmlSpace(text[pos - 1])) --pos;
        oldLen = 0;
        replacement = L" " + CString(name) + L"=\"" + escaped + L"\"";
    }
    // The tag must still read as the same one tag afterwards (a damaged tag can hide quotes
    // where the attribute reader does not expect them): try the edit on a copy first.
    {
        const int tagEndOffset = slot ? tagStart + StartTagLen(m, slot) : m.nodeOffset_ + m.nodeLength_;
        ScannedNode before, after;
        ScanNode(text, tagEndOffset, tagStart, before);
        std::wstring edited(text + tagStart, tagEndOffset - tagStart);
        edited.replace(pos - tagStart, oldLen, replacement.str());
        ScanNode(edited.c_str(), static_cast<int>(edited.size()), 0, after);
        if (after.kind != before.kind || after.end != static_cast<int>(edited.size())) return false;
    }
    // The tag lengths are read before the splice. The start tag then grows by delta and the end
    // tag keeps its length.
    const int delta = replacement.GetLength() - oldLen;
    const int startTagLen = slot ? StartTagLen(m, slot) : 0;
    const int endTagLen = slot ? EndTagLen(m, slot) : 0;
    Splice(m, pos, oldLen, replacement, slot ? slot : -1);
    if (slot) {
        ElemSlot& s = Slot(m, slot);
        s.length += delta;
        SetTagLengths(m, slot, startTagLen + delta, endTagLen);
        // nodeLength_ follows the main element only, so a child edit leaves it alone.
        if (!child) m.nodeLength_ = s.length;
    } else {
        // A processing instruction's size is held only in nodeLength_.
        m.nodeLength_ += delta;
    }
    return true;
}

// Replaces the text between an element's tags with escaped data or a CDATA section, and empty data
// clears it. An element with child elements is refused, since its content is not plain data.
bool MarkupEngine::SetElemData(CMarkup& m, int slot, const wchar_t* data, int flags) {
    if (!AllowsEdit(m) || !slot) return false;
    ElemSlot& s = Slot(m, slot);
    if (s.firstChild) return false;
    const CString dataText = data ? data : L"";
    if ((s.flags & kSlotNoEndTag) && !dataText.IsEmpty()) return false;
    CString content;
    if (!dataText.IsEmpty())
        content =
            (flags & CMarkup::NodeCData)
                ? CDataSection(dataText)
                : CMarkup::EscapeText(dataText, flags & (CMarkup::NodeKeepRefs | CMarkup::NodeEscapeQuotes));
    const wchar_t* text = m.docText_.GetString();
    // Without an end tag, empty data needs no change, and "<p/>" is opened to take content. Data
    // for a kSlotNoEndTag element was already refused above.
    if (EndTagLen(m, slot) == 0) {
        if (content.IsEmpty()) return true;
        if (!IsEmptyTagForm(m, text, slot)) return false;  // an unended element has no content to set
        OpenEmptyElement(m, slot, content);
    } else {
        const int from = ContentStart(m, slot);
        const int oldLen = ContentEnd(m, slot) - from;
        Splice(m, from, oldLen, content, slot);
        // Start and end tags keep their lengths, so only the whole length changes.
        Slot(m, slot).length += content.GetLength() - oldLen;
    }
    if (slot == m.mainPos_ && m.nodeType_ == CMarkup::TypeElement) m.nodeLength_ = Slot(m, slot).length;
    return true;
}

// Unlinks the element and releases its slot with the whole subtree, then drops saved positions
// before cutting the text. Whitespace after the element is cut as well when it runs to the
// document's end or to the next '<', so no blank line is left. Before text, that whitespace is
// kept. For example, removing <a/> from "<a/>\r\n<b/>" cuts 6 characters.
bool MarkupEngine::RemoveElem(CMarkup& m, int slot) {
    if (!AllowsEdit(m) || !slot) return false;
    const wchar_t* text = m.docText_.GetString();
    const int length = m.docText_.GetLength();
    const int start = Slot(m, slot).start;
    int end = ElemEnd(m, slot);
    int after = end;
    while (after < length && IsXmlSpace(text[after])) ++after;
    if (after == length || text[after] == L'<') end = after;
    Unlink(m, slot);
    ReleaseTree(m, slot);
    DropSavedPositions(m);
    Splice(m, start, end - start, CString(), -1);
    return true;
}

// ---- The interface -----------------------------------------------------------------------

bool CMarkup::AddElem(MCD_CSTR szName, MCD_CSTR szData, int nFlags) {
    return MarkupEngine::Done(*this, MarkupEngine::AddElem(*this, szName, szData, nFlags, false, false));
}
bool CMarkup::InsertElem(MCD_CSTR szName, MCD_CSTR szData, int nFlags) {
    return MarkupEngine::Done(*this, MarkupEngine::AddElem(*this, szName, szData, nFlags, true, false));
}
bool CMarkup::AddChildElem(MCD_CSTR szName, MCD_CSTR szData, int nFlags) {
    return MarkupEngine::Done(*this, MarkupEngine::AddElem(*this, szName, szData, nFlags, false, true));
}
bool CMarkup::InsertChildElem(MCD_CSTR szName, MCD_CSTR szData, int nFlags) {
    return MarkupEngine::Done(*this, MarkupEngine::AddElem(*this, szName, szData, nFlags, true, true));
}
// The int overloads write decimal text and take the string path, so the same name checks and flags
// apply.
bool CMarkup::AddElem(MCD_CSTR szName, int nValue, int nFlags) {
    return AddElem(szName, MCD_CSTR(IntToText(nValue)), nFlags);
}
bool CMarkup::InsertElem(MCD_CSTR szName, int nValue, int nFlags) {
    return InsertElem(szName, MCD_CSTR(IntToText(nValue)), nFlags);
}
bool CMarkup::AddChildElem(MCD_CSTR szName, int nValue, int nFlags) {
    return AddChildElem(szName, MCD_CSTR(IntToText(nValue)), nFlags);
}
bool CMarkup::InsertChildElem(MCD_CSTR szName, int nValue, int nFlags) {
    return InsertChildElem(szName, MCD_CSTR(IntToText(nValue)), nFlags);
}

bool CMarkup::AddAttrib(MCD_CSTR szAttrib, MCD_CSTR szValue) {
    return MarkupEngine::Done(*this, MarkupEngine::SetAttrib(*this, szAttrib, szValue, 0, false));
}
bool CMarkup::AddChildAttrib(MCD_CSTR szAttrib, MCD_CSTR szValue) {
    return MarkupEngine::Done(*this, MarkupEngine::SetAttrib(*this, szAttrib, szValue, 0, true));
}
bool CMarkup::AddAttrib(MCD_CSTR szAttrib, int nValue) {
    return MarkupEngine::Done(*this, MarkupEngine::SetAttrib(*this, szAttrib, IntToText(nValue), 0, false));
}
bool CMarkup::AddChildAttrib(MCD_CSTR szAttrib, int nValue) {
    return MarkupEngine::Done(*this, MarkupEngine::SetAttrib(*this, szAttrib, IntToText(nValue), 0, true));
}
bool CMarkup::SetAttrib(MCD_CSTR szAttrib, MCD_CSTR szValue, int nFlags) {
    return MarkupEngine::Done(*this, MarkupEngine::SetAttrib(*this, szAttrib, szValue, nFlags, false));
}
bool CMarkup::SetChildAttrib(MCD_CSTR szAttrib, MCD_CSTR szValue, int nFlags) {
    return MarkupEngine::Done(*this, MarkupEngine::SetAttrib(*this, szAttrib, szValue, nFlags, true));
}
bool CMarkup::SetAttrib(MCD_CSTR szAttrib, int nValue, int nFlags) {
    return MarkupEngine::Done(*this,
                              MarkupEngine::SetAttrib(*this, szAttrib, IntToText(nValue), nFlags, false));
}
bool CMarkup::SetChildAttrib(MCD_CSTR szAttrib, int nValue, int nFlags) {
    return MarkupEngine::Done(*this,
                              MarkupEngine::SetAttrib(*this, szAttrib, IntToText(nValue), nFlags, true));
}

bool CMarkup::SetData(MCD_CSTR szData, int nFlags) {
    if (nodeType_ == TypeElement)
        return MarkupEngine::Done(*this, MarkupEngine::SetElemData(*this, mainPos_, szData, nFlags));
    return MarkupEngine::Done(*this, MarkupEngine::SetNodeData(*this, szData, nFlags));
}

// Rebuilds the whole text of the current node for its type. It refuses data that would end the
// node early: "]]>" in a CDATA section, "--" or a final '-' in a comment, and "?>" in a processing
// instruction. Empty text for a text node is refused too.
bool MarkupEngine::SetNodeData(CMarkup& m, const wchar_t* dataArg, int flags) {
    if (!m.nodeType_ || !AllowsEdit(m)) return false;
    const CString data = dataArg ? dataArg : L"";
    CString node;
    switch (m.nodeType_) {
        case CMarkup::TypeText:
        case CMarkup::TypeWhitespace:
            if (data.IsEmpty()) return false;
            node = CMarkup::EscapeText(data, flags & (CMarkup::NodeKeepRefs | CMarkup::NodeEscapeQuotes));
            break;
        case CMarkup::TypeCDataSection:
            if (data.Find(L"]]>") >= 0) return false;
            node = L"<![CDATA[" + data + L"]]>";
            break;
        case CMarkup::TypeComment:
            if (data.Find(L"--") >= 0 || (!data.IsEmpty() && data.str().back() == L'-')) return false;
            node = L"<!--" + data + L"-->";
            break;
        case CMarkup::TypeProcessingInstruction:
            if (data.Find(L"?>") >= 0) return false;
            // The processing instruction keeps its target from GetTagName, and the data replaces
            // everything after it.
            node = L"<?" + m.GetTagName() + (data.IsEmpty() ? CString() : L" " + data) + L"?>";
            break;
        default:
            return false;
    }
    Splice(m, m.nodeOffset_, m.nodeLength_, node, -1);
    m.nodeLength_ = node.GetLength();
    // The node is classed again: whitespace if every character is blank, text otherwise. For
    // example, setting " x " on a whitespace node makes it TypeText.
    if (m.nodeType_ == CMarkup::TypeText || m.nodeType_ == CMarkup::TypeWhitespace) {
        m.nodeType_ = CMarkup::TypeWhitespace;
        for (wchar_t c : node.str())
            if (!IsXmlSpace(c)) m.nodeType_ = CMarkup::TypeText;
    }
    return true;
}

bool CMarkup::SetChildData(MCD_CSTR szData, int nFlags) {
    return childPos_ ? MarkupEngine::Done(*this, MarkupEngine::SetElemData(*this, childPos_, szData, nFlags))
                     : false;
}
bool CMarkup::SetData(int nValue) {
    return SetData(MCD_CSTR(IntToText(nValue)), 0);
}
bool CMarkup::SetChildData(int nValue) {
    return SetChildData(MCD_CSTR(IntToText(nValue)), 0);
}

bool CMarkup::SetElemContent(MCD_CSTR szContent) {
    return MarkupEngine::Done(*this, MarkupEngine::SetElemContent(*this, szContent));
}

bool MarkupEngine::SetElemContent(CMarkup& m, const wchar_t* szContent) {
    return m.SetElemContentInIndex(szContent);
}

// Replaces the main element's content with raw markup. It releases every child subtree, empties
// the data through SetElemData, splices the content in, and parses it in place with ParseRange so
// the new children link under the element. A fault count above 0 returns false, but the content
// stays in the document.
bool CMarkup::SetElemContentInIndex(MCD_CSTR szContent) {
    if (!MarkupEngine::AllowsEdit(*this) || nodeType_ != TypeElement || !mainPos_) return false;
    const int slot = mainPos_;
    // An unended element other than "<p/>" has no content span to fill.
    if (MarkupEngine::EndTagLen(*this, slot) == 0 && !IsEmptyTagForm(*this, docText_.GetString(), slot))
        return false;
    resultText_.Empty();
    for (int c = MarkupEngine::Slot(*this, slot).firstChild; c;) {
        const int next = MarkupEngine::Slot(*this, c).next;
        MarkupEngine::ReleaseTree(*this, c);
        c = next;
    }
    MarkupEngine::Slot(*this, slot).firstChild = 0;
    MarkupEngine::DropSavedPositions(*this);
    childPos_ = 0;
    const CString content = szContent.pcsz ? szContent.pcsz : L"";
    // With children released and firstChild cleared, SetElemData no longer refuses the element.
    if (!MarkupEngine::SetElemData(*this, slot, L"", 0)) return false;  // empties the content
    if (content.IsEmpty()) return true;
    int from;
    // After the emptying step, the element has no end tag only if it was "<p/>", which SetElemData
    // leaves unchanged for empty data.
    if (MarkupEngine::EndTagLen(*this, slot) == 0) {
        from = MarkupEngine::OpenEmptyElement(*this, slot, content);  // "<p/>" opened in one edit
    } else {
        from = MarkupEngine::ContentStart(*this, slot);
        MarkupEngine::Splice(*this, from, 0, content, slot);
        MarkupEngine::Slot(*this, slot).length += content.GetLength();
    }
    nodeLength_ = MarkupEngine::Slot(*this, slot).length;
    const int faults =
        MarkupEngine::ParseRange(*this, slot, 0, from, from + content.GetLength(), nullptr, nullptr);
    return faults == 0;
}

bool CMarkup::AddSubDoc(MCD_CSTR szSubDoc) {
    return MarkupEngine::Done(*this, MarkupEngine::AddSubDoc(*this, szSubDoc, false, false));
}
bool CMarkup::InsertSubDoc(MCD_CSTR szSubDoc) {
    return MarkupEngine::Done(*this, MarkupEngine::AddSubDoc(*this, szSubDoc, true, false));
}
bool CMarkup::AddChildSubDoc(MCD_CSTR szSubDoc) {
    return MarkupEngine::Done(*this, MarkupEngine::AddSubDoc(*this, szSubDoc, false, true));
}
bool CMarkup::InsertChildSubDoc(MCD_CSTR szSubDoc) {
    return MarkupEngine::Done(*this, MarkupEngine::AddSubDoc(*this, szSubDoc, true, true));
}

bool CMarkup::AddNode(int nType, MCD_CSTR szText) {
    return MarkupEngine::Done(*this, MarkupEngine::AddNode(*this, nType, szText, false));
}
bool CMarkup::InsertNode(int nType, MCD_CSTR szText) {
    return MarkupEngine::Done(*this, MarkupEngine::AddNode(*this, nType, szText, true));
}

// The previous sibling is taken before removal, because the slot is released during it. The main
// position then moves there, or to 0 when there is none.
bool CMarkup::RemoveElem() {
    if (nodeType_ != TypeElement || !mainPos_) return false;
    const int prev = MarkupEngine::PrevSibling(*this, mainPos_);
    if (!MarkupEngine::RemoveElem(*this, mainPos_)) return false;
    MarkupEngine::SetMainElem(*this, prev);
    return MarkupEngine::Done(*this, true);
}

bool CMarkup::RemoveChildElem() {
    if (!childPos_) return false;
    const int prev = MarkupEngine::PrevSibling(*this, childPos_);
    if (!MarkupEngine::RemoveElem(*this, childPos_)) return false;
    childPos_ = prev;
    return MarkupEngine::Done(*this, true);
}

// A non-element node is cut like an element, together with trailing whitespace up to the next '<'
// or the document's end. SetMainElem is then called with the unchanged mainPos_ to select the
// element that the removed node followed.
bool CMarkup::RemoveNode() {
    if (nodeType_ == TypeElement) return RemoveElem();
    if (!nodeType_ || !MarkupEngine::AllowsEdit(*this)) return false;
    const wchar_t* text = docText_.GetString();
    const int length = docText_.GetLength();
    int end = nodeOffset_ + nodeLength_;
    int after = end;
    while (after < length && IsXmlSpace(text[after])) ++after;
    if (after == length || text[after] == L'<') end = after;
    MarkupEngine::Splice(*this, nodeOffset_, end - nodeOffset_, CString(), -1);
    MarkupEngine::SetMainElem(*this, mainPos_);
    return MarkupEngine::Done(*this, true);
}

// Builds one node's text for its type and refuses text that could not form exactly that node. Only
// a new element is indexed, through ParseRange. Any other node gets no slot: it becomes the
// current node by its offset and length, with mainPos_ set to the element before it.
bool MarkupEngine::AddNode(CMarkup& m, int type, const wchar_t* textArg, bool insert) {
    if (!AllowsEdit(m) || !textArg) return false;
    const CString text(textArg);
    CString node;
    bool lines = true;
    switch (type) {
        case CMarkup::TypeElement:
            if (!ValidName(textArg)) return false;
            node = L"<" + text + L"/>";
            break;
        case CMarkup::TypeText:
        case CMarkup::TypeWhitespace:
            if (text.IsEmpty()) return false;
            node = CMarkup::EscapeText(text, 0);
            lines = false;  // line breaks would change the text itself
            break;
        case CMarkup::TypeCDataSection:
            if (text.Find(L"]]>") >= 0) return false;
            node = L"<![CDATA[" + text + L"]]>";
            break;
        case CMarkup::TypeProcessingInstruction:
            if (text.IsEmpty() || text.Find(L"?>") >= 0) return false;
            node = L"<?" + text + L"?>";
            break;
        case CMarkup::TypeComment:
            if (text.Find(L"--") >= 0 || (!text.IsEmpty() && text.str().back() == L'-')) return false;
            node = L"<!--" + text + L"-->";
            break;
        case CMarkup::TypeDocumentType: {
            // Taken as it stands, so it must be one whole document type declaration and nothing else.
            if (text.IsEmpty()) return false;
            ScannedNode scan;
            ScanNode(text.GetString(), text.GetLength(), 0, scan);
            if (scan.kind != ScanKind::Doctype || scan.end != text.GetLength()) return false;
            node = text;
            break;
        }
        case CMarkup::TypeLoneEndTag:
            if (!ValidName(textArg)) return false;
            node = L"</" + text + L">";
            break;
        default:
            return false;
    }
    InsertPlan plan;
    if (!MarkupEditAccess::Plan(m, insert, false, lines ? 0 : CMarkup::NodeNoLines, plan, m.parentPos_,
                                m.mainPos_, m.childPos_, m.nodeType_, m.nodeOffset_, m.nodeLength_))
        return false;
    const int at = DoInsert(m, plan, node, lines);
    if (type == CMarkup::TypeElement) {
        int slot = 0;
        ParseRange(m, plan.parent, plan.prevElem, at, at + node.GetLength(), &slot, nullptr);
        SetMainElem(m, slot);
        return true;
    }
    if (type == CMarkup::TypeLoneEndTag) MarkIllFormed(m, plan.parent);  // a fault, on purpose
    // The element before the new node becomes mainPos_, and the child position is cleared.
    m.mainPos_ = plan.prevForNode;
    m.childPos_ = 0;
    // Inserted text is classed as whitespace when every character is blank, and as text otherwise.
    if (type == CMarkup::TypeWhitespace || type == CMarkup::TypeText) {
        type = CMarkup::TypeWhitespace;
        for (wchar_t c : node.str())
            if (!IsXmlSpace(c)) type = CMarkup::TypeText;
    }
    m.nodeType_ = type;
    m.nodeOffset_ = at;
    m.nodeLength_ = node.GetLength();
    return true;
}
