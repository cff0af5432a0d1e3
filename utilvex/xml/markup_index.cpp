// The element index of CMarkup: slot allocation and release, sibling links, the parser that fills
// the index from the text, and the splice that keeps the index in step with an edited text.
#include "markup_engine.h"

#include <algorithm>
#include <cstring>

// Grows capacity to at least count slots, in segments of at most kSegmentSize. When the last
// segment is full, a new segment is added. A partly filled last segment is reallocated larger and
// copied, so slot numbers keep their meaning. References into that last segment do not survive a
// reallocation.
void MarkupElemIndex::Reserve(int count) {
    while (capacity < count) {
        if (segments.empty() || lastSegmentSize == kSegmentSize) {
            // A new segment holds at least 64 slots. For example, asking for 10 more slots after a
            // full segment adds 64.
            const int size = std::min(kSegmentSize, std::max(count - capacity, 64));
            segments.emplace_back(new ElemSlot[size]);
            lastSegmentSize = size;
            capacity += size;
        } else {
            const int size = std::min(kSegmentSize, lastSegmentSize + (count - capacity));
            std::unique_ptr<ElemSlot[]> grown(new ElemSlot[size]);
            std::memcpy(grown.get(), segments.back().get(), sizeof(ElemSlot) * lastSegmentSize);
            segments.back() = std::move(grown);
            capacity += size - lastSegmentSize;
            lastSegmentSize = size;
        }
    }
}

// Frees every segment, so slot numbers held elsewhere mean nothing until the index is rebuilt.
void MarkupElemIndex::Clear() {
    segments.clear();
    lastSegmentSize = 0;
    capacity = 0;
}

// Reuses a released slot first, else takes the next never-used number and grows the index by half
// when it is full. For example, with capacity 1000, slot 1000 reserves 1500. The slot is returned
// zeroed. A releasedHead_ of 0 means the released list is empty.
int MarkupEngine::AllocSlot(CMarkup& m) {
    int n;
    if (m.releasedHead_) {
        n = m.releasedHead_;
        // The released list is threaded through next, as ReleaseTree builds it.
        m.releasedHead_ = Slot(m, n).next;
    } else {
        n = m.nextFreeSlot_++;
        if (n >= m.index_->Capacity()) {
            const int cap = m.index_->Capacity();
            m.index_->Reserve(std::max(n + 1, cap + cap / 2));
        }
    }
    ElemSlot& s = Slot(m, n);
    s = ElemSlot{0, 0, 0, 0, 0, 0, 0, 0};
    return n;
}

// Puts slot and all its descendants on the released list, using an explicit stack so deep trees do
// not recurse. It neither unlinks slot from its siblings nor touches the text.
void MarkupEngine::ReleaseTree(CMarkup& m, int slot) {
    std::vector<int> pending(1, slot);
    while (!pending.empty()) {
        const int n = pending.back();
        pending.pop_back();
        // Children are collected before next is overwritten with the released-list link.
        for (int c = Slot(m, n).firstChild; c; c = Slot(m, c).next) pending.push_back(c);
        ElemSlot& s = Slot(m, n);
        s.flags = kSlotReleased;
        s.firstChild = 0;
        s.next = m.releasedHead_;
        m.releasedHead_ = n;
    }
}

int MarkupEngine::StartTagLen(const CMarkup& m, int slot) {
    const ElemSlot& s = Slot(m, slot);
    // The low bits of tagLengths hold the start-tag length. The saturated value kStartTagMax means
    // the length did not fit, so the tag is scanned again.
    const unsigned v = s.tagLengths & kStartTagMax;
    if (v != kStartTagMax) return std::min(static_cast<int>(v), s.length);
    ScannedNode node;
    ScanNode(m.docText_.GetString(), m.docText_.GetLength(), s.start, node);
    return std::min(node.end - s.start, s.length);
}

int MarkupEngine::EndTagLen(const CMarkup& m, int slot) {
    const ElemSlot& s = Slot(m, slot);
    // The end-tag length is held in the bits from 22 upward.
    const unsigned v = s.tagLengths >> 22;
    if (v != kEndTagMax) return std::min(static_cast<int>(v), s.length);
    const wchar_t* text = m.docText_.GetString();
    // When the stored value is saturated, the end tag is found by searching back from the last
    // character for '<'. For example, start 0 and length 100 with '<' at 93 give 7.
    int i = s.start + s.length - 1;
    while (i > s.start && text[i] != L'<') --i;
    return s.start + s.length - i;
}

// Lengths above a field's maximum are stored as that maximum, which the getters read as "scan
// again". An end length of 0 stands for an empty tag or an element left without end tag.
void MarkupEngine::SetTagLengths(CMarkup& m, int slot, int startLen, int endLen) {
    const unsigned start = std::min(static_cast<unsigned>(startLen), kStartTagMax);
    const unsigned end = std::min(static_cast<unsigned>(endLen), kEndTagMax);
    Slot(m, slot).tagLengths = start | (end << 22);
}

int MarkupEngine::ContentStart(const CMarkup& m, int slot) {
    // Slot 0 is the document, whose content starts at offset 0.
    return slot ? Slot(m, slot).start + StartTagLen(m, slot) : 0;
}

int MarkupEngine::ContentEnd(const CMarkup& m, int slot) {
    if (!slot) return m.docText_.GetLength();
    const ElemSlot& s = Slot(m, slot);
    // The max keeps the content end from falling before the content start when the tag lengths
    // cover the whole element, as with an empty tag.
    return std::max(s.start + s.length - EndTagLen(m, slot), ContentStart(m, slot));
}

// The first child's prev names the last child, so the last child is found without walking the
// list.
int MarkupEngine::LastChild(const CMarkup& m, int parent) {
    const int first = Slot(m, parent).firstChild;
    return first ? Slot(m, first).prev : 0;
}

int MarkupEngine::PrevSibling(const CMarkup& m, int slot) {
    const ElemSlot& s = Slot(m, slot);
    // Because the first child's prev wraps around to the last child, the first-sibling flag is
    // what ends a backward walk.
    return (s.flags & kSlotFirstSibling) ? 0 : s.prev;
}

// Inserts slot among the parent's children after `after`, or as the first child when after is 0.
// It keeps next ending at 0 and keeps the first child's prev naming the last child. A lone child's
// prev names itself.
void MarkupEngine::LinkAfter(CMarkup& m, int parent, int after, int slot) {
    ElemSlot& s = Slot(m, slot);
    ElemSlot& p = Slot(m, parent);
    s.parent = parent;
    if (!after) {
        const int first = p.firstChild;
        if (first) {
            ElemSlot& f = Slot(m, first);
            s.next = first;
            // The new first child takes over the old first child's link to the last sibling.
            s.prev = f.prev;
            f.prev = slot;
            f.flags &= ~kSlotFirstSibling;
        } else {
            s.next = 0;
            s.prev = slot;
        }
        p.firstChild = slot;
        s.flags |= kSlotFirstSibling;
        return;
    }
    ElemSlot& a = Slot(m, after);
    s.flags &= ~kSlotFirstSibling;
    s.next = a.next;
    s.prev = after;
    if (a.next)
        Slot(m, a.next).prev = slot;
    else
        Slot(m, p.firstChild).prev = slot;  // the first child's prev names the last sibling
    a.next = slot;
}

void MarkupEngine::LinkBefore(CMarkup& m, int parent, int before, int slot) {
    // A before of 0 means append after the last child.
    if (!before)
        LinkAfter(m, parent, LastChild(m, parent), slot);
    else
        LinkAfter(m, parent, PrevSibling(m, before), slot);
}

// Takes slot out of its sibling list and clears its links. Its parent field and children stay, so
// the subtree can be linked again or released.
void MarkupEngine::Unlink(CMarkup& m, int slot) {
    ElemSlot& s = Slot(m, slot);
    ElemSlot& p = Slot(m, s.parent);
    if (s.flags & kSlotFirstSibling) {
        p.firstChild = s.next;
        if (s.next) {
            ElemSlot& n = Slot(m, s.next);
            // The new first child takes over the link to the last sibling and the first-sibling
            // flag.
            n.prev = s.prev == slot ? s.next : s.prev;
            n.flags |= kSlotFirstSibling;
        }
    } else {
        Slot(m, s.prev).next = s.next;
        if (s.next)
            Slot(m, s.next).prev = s.prev;
        else
            Slot(m, p.firstChild).prev = s.prev;
    }
    s.next = 0;
    s.prev = 0;
    s.flags &= ~kSlotFirstSibling;
}

// Flags slot and its ancestors up to the document slot. The walk stops at an element that is
// already flagged, or after flagging slot 0.
void MarkupEngine::MarkIllFormed(CMarkup& m, int slot) {
    for (;;) {
        ElemSlot& s = Slot(m, slot);
        if (s.flags & kSlotIllFormed && slot) break;  // its ancestors are marked already
        s.flags |= kSlotIllFormed;
        if (!slot) break;
        slot = s.parent;
    }
}

namespace {

// One level of the open-element stack in ParseRange. nameStart and nameLen locate the tag name in
// the text so end tags can be matched against it.
struct OpenElem {
    int slot;
    int last;  // last child linked so far
    int nameStart;
    int nameLen;
};

CString TextPart(const wchar_t* text, int from, int to) {
    return CString(text + from, to - from);
}

// Gives the result-record name of a scan error. None gives an empty name.
const wchar_t* ErrorRecordName(ScanError error) {
    switch (error) {
        case ScanError::FirstTagSyntax:
            return L"first_tag_syntax";
        case ScanError::ExclamationTagSyntax:
            return L"exclamation_tag_syntax";
        case ScanError::DoctypeTagSyntax:
            return L"doctype_tag_syntax";
        case ScanError::CommentTagSyntax:
            return L"comment_tag_syntax";
        case ScanError::CDataSectionSyntax:
            return L"cdata_section_syntax";
        case ScanError::Unterminated:
            return L"unterminated_tag_syntax";
        case ScanError::None:
            break;
    }
    return L"";
}

}  // namespace

// Parses text[from, to) and links the elements found under parent, after `after`, returning the
// number of faults recorded. Unmatched end tags are recorded and skipped. Elements still open when
// an outer end tag arrives, or when the range ends, are closed there without end tag. firstNew and
// lastNew receive the first and last elements linked directly under parent, or 0 when there are
// none.
int MarkupEngine::ParseRange(CMarkup& m, int parent, int after, int from, int to, int* firstNew,
                             int* lastNew) {
    const wchar_t* text = m.docText_.GetString();
    const bool ignoreCase = IgnoreCase(m);
    int faults = 0;
    int first = 0;
    std::vector<OpenElem> open;
    // The bottom entry stands for parent. It is never popped or matched, because the end-tag
    // search stops at index 1.
    open.push_back(OpenElem{parent, after, 0, 0});

    // An element left without end tag ends where it was closed: at the start of the outer end tag,
    // or at the end of the range.
    auto closeUnended = [&](const OpenElem& e, int expectedAt) {
        ElemSlot& s = Slot(m, e.slot);
        s.length = expectedAt - s.start;
        SetTagLengths(m, e.slot, StartTagLen(m, e.slot), 0);
        AddResult(m.resultText_, L"unended_start_tag", L"tagname",
                  TextPart(text, e.nameStart, e.nameStart + e.nameLen), L"offset", s.start, L"offset2",
                  expectedAt);
        MarkIllFormed(m, e.slot);
        ++faults;
    };

    ScannedNode node;
    for (int pos = from; pos < to; pos = node.end) {
        // Scanning is bounded by to, so no node reaches past the range.
        ScanNode(text, to, pos, node);
        switch (node.kind) {
            case ScanKind::StartTag:
            case ScanKind::EmptyTag: {
                const int slot = AllocSlot(m);
                OpenElem& top = open.back();
                ElemSlot& s = Slot(m, slot);
                s.start = node.start;
                s.length = node.end - node.start;
                // The end-tag length stays 0 until an end tag is found, and an empty tag keeps it
                // at 0.
                SetTagLengths(m, slot, node.end - node.start, 0);
                LinkAfter(m, top.slot, top.last, slot);
                top.last = slot;
                if (open.size() == 1 && !first) first = slot;
                if (node.kind == ScanKind::StartTag)
                    open.push_back(OpenElem{slot, 0, node.nameStart, node.nameEnd - node.nameStart});
                break;
            }
            case ScanKind::EndTag: {
                const int nameLen = node.nameEnd - node.nameStart;
                size_t match = 0;
                // The innermost open element with the same name matches. For example, in
                // <a><b></a> the end tag matches a, and b is closed without end tag at the start
                // of </a>.
                for (size_t k = open.size() - 1; k >= 1; --k) {
                    if (NamesEqual(text + open[k].nameStart, open[k].nameLen, text + node.nameStart, nameLen,
                                   ignoreCase)) {
                        match = k;
                        break;
                    }
                }
                if (!match) {
                    AddResult(m.resultText_, L"lone_end_tag", L"tagname",
                              TextPart(text, node.nameStart, node.nameEnd), L"offset", node.start);
                    // A lone end tag flags the innermost open element, or parent when no element
                    // is open.
                    MarkIllFormed(m, open.back().slot);
                    ++faults;
                    break;
                }
                while (open.size() - 1 > match) {
                    closeUnended(open.back(), node.start);
                    open.pop_back();
                }
                const int slot = open.back().slot;
                ElemSlot& s = Slot(m, slot);
                // The element now runs to the end of its end tag.
                s.length = node.end - s.start;
                SetTagLengths(m, slot, StartTagLen(m, slot), node.end - node.start);
                open.pop_back();
                break;
            }
            case ScanKind::Error:
                if (node.error == ScanError::Unterminated)
                    AddResult(m.resultText_, ErrorRecordName(node.error), L"type",
                              CString(node.unterminatedKind), L"offset", node.start);
                else
                    AddResult(m.resultText_, ErrorRecordName(node.error), nullptr, CString(), L"offset",
                              node.error == ScanError::DoctypeTagSyntax ? node.nameStart : node.start);
                // Scan errors flag the innermost open element, or parent when no element is open.
                MarkIllFormed(m, open.back().slot);
                ++faults;
                break;
            default:
                break;
        }
    }
    while (open.size() > 1) {
        closeUnended(open.back(), to);
        open.pop_back();
    }
    if (firstNew) *firstNew = first;
    // open.front().last is the last slot linked at the parent level, because the bottom entry is
    // never popped.
    if (lastNew) *lastNew = first ? open.front().last : 0;
    return faults;
}

// Rebuilds the whole index from the text. Slot 0 spans the document, and its children are the
// top-level elements. A document with no element, or with more than one top-level element, is
// recorded but still indexed. All positions go back to the document start.
void MarkupEngine::ParseDocument(CMarkup& m) {
    const int length = m.docText_.GetLength();
    m.index_->Clear();
    // The starting guess is one slot per 64 characters plus 8, and AllocSlot grows it as needed.
    m.index_->Reserve(length / 64 + 8);
    // Slot 0 is taken by the document, so allocation starts at 1.
    m.nextFreeSlot_ = 1;
    m.releasedHead_ = 0;
    Slot(m, 0) = ElemSlot{0, length, 0, 0, 0, 0, 0, 0};
    ParseRange(m, 0, 0, 0, length, nullptr, nullptr);
    const int root = Slot(m, 0).firstChild;
    if (!root)
        AddResult(m.resultText_, L"no_root_element");
    else if (Slot(m, root).next)
        AddResult(m.resultText_, L"root_has_sibling");
    m.parentPos_ = m.mainPos_ = m.childPos_ = 0;
    m.nodeType_ = m.nodeOffset_ = m.nodeLength_ = 0;
}

namespace {

// Adds delta to the start of slot and of all its descendants.
void ShiftSubtree(CMarkup& m, int slot, int delta, std::vector<int>& pending) {
    // The pending vector is passed in so that its storage is reused across the many calls Splice
    // makes.
    pending.assign(1, slot);
    while (!pending.empty()) {
        const int n = pending.back();
        pending.pop_back();
        ElemSlot& s = MarkupEngine::Slot(m, n);
        s.start += delta;
        for (int c = s.firstChild; c; c = MarkupEngine::Slot(m, c).next) pending.push_back(c);
    }
}

// Keeps slot and its descendants inside a text of textLen characters.
void ClampSubtree(CMarkup& m, int slot, int from, int textLen, std::vector<int>& pending) {
    pending.assign(1, slot);
    while (!pending.empty()) {
        const int n = pending.back();
        pending.pop_back();
        ElemSlot& s = MarkupEngine::Slot(m, n);
        // Start is clamped first, so the length checks below use the final start.
        if (s.start < from) s.start = from;
        if (s.start > textLen) s.start = textLen;
        if (s.length < 0) s.length = 0;
        if (s.start + s.length > textLen) s.length = textLen - s.start;
        for (int c = s.firstChild; c; c = MarkupEngine::Slot(m, c).next) pending.push_back(c);
    }
}

}  // namespace

// Walks down from the document through the elements that contain the edit. At each level the
// siblings after the edit move (with their descendants), the one containing it grows or shrinks,
// and the earlier ones are left alone: appending at the end of a document costs only its depth.
void MarkupEngine::Splice(CMarkup& m, int pos, int oldLen, const CString& text, int except, int growParent) {
    const int newLen = text.GetLength();
    const int delta = newLen - oldLen;
    // The text is replaced first, and textLen holds the new length.
    m.docText_.str().replace(pos, oldLen, text.str());
    const int textLen = m.docText_.GetLength();
    const int edgeEnd = pos + oldLen;
    // An insertion exactly at the end of an element without end tag belongs to it only when the
    // caller says so: the parent of the new node and that parent's ancestors.
    std::vector<int> growing;
    // growParent and its ancestors are the only slots allowed to take in an insertion at their
    // exact end.
    for (int p = growParent; p > 0; p = Slot(m, p).parent) growing.push_back(p);
    auto isGrowing = [&](int n) { return std::find(growing.begin(), growing.end(), n) != growing.end(); };
    std::vector<int> pending;
    int parent = 0;
    for (;;) {
        int descend = 0;
        // Walking back from the last child shifts every later sibling, then stops at the first
        // sibling that starts before the edit.
        for (int c = LastChild(m, parent); c; c = PrevSibling(m, c)) {
            ElemSlot& s = Slot(m, c);
            const int end = s.start + s.length;
            // For example, replacing 2 characters at 10 with 5 gives a delta of 3, so a sibling
            // starting at 12 or later moves 3 forward.
            if (s.start >= edgeEnd) {
                ShiftSubtree(m, c, delta, pending);
                continue;
            }
            if (s.start < pos) {
                // A sibling that reaches past the edit takes the delta. So does one that ends
                // exactly at its edge when text was replaced or when it is growing. Either way the
                // walk descends into it.
                if (end > edgeEnd || (end == edgeEnd && (oldLen > 0 || isGrowing(c)))) {
                    if (c != except) s.length += delta;
                    descend = c;
                } else if (end > pos) {
                    // For example, a sibling from 5 to 11 edited at 10 with 5 new characters now
                    // ends at 15.
                    if (c != except) s.length = pos + newLen - s.start;  // cut into: ends with the new text
                    descend = c;
                }
                break;  // earlier siblings end before the edit
            }
            // The caller's element is descended into, but its own start and length are left to the
            // caller.
            if (c == except) {
                descend = c;
                break;
            }
            // Begins inside replaced text without being the caller's: keep it inside the text.
            s.start = pos + newLen;
            // A sibling that lies wholly inside the replaced text shrinks to length 0 at the end
            // of the new text.
            s.length = end > edgeEnd ? end + delta - s.start : 0;
            ClampSubtree(m, c, pos + newLen, textLen, pending);
        }
        if (!descend) break;
        ElemSlot& d = Slot(m, descend);
        // The clamp keeps a descended element from reaching past the new text end.
        if (descend != except && d.start + d.length > textLen) d.length = textLen - d.start;
        parent = descend;
    }
    // The document slot always spans the whole new text.
    Slot(m, 0).length = textLen;
}
