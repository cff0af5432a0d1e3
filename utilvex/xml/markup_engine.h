// Inside of CMarkup: the element index, the node scanner and the engine functions that the
// document, navigation and editing sources share. Not part of the library's interface.
#pragma once

#include "utilvex/markup.h"

#include <memory>
#include <vector>

// Flags of an element slot.
constexpr int kSlotNoEndTag = 0x100000;
constexpr int kSlotReleased = 0x20000;
constexpr int kSlotFirstSibling = 0x80000;
constexpr int kSlotIllFormed = 0x800000;

// Tag lengths share one word: start tag in the low 22 bits, end tag in the high 10. A tag too
// long for its field stores the field's maximum and is measured again from the text on use.
constexpr unsigned kStartTagMax = 0x3FFFFF;
constexpr unsigned kEndTagMax = 0x3FF;

struct ElemSlot {
    int start;            // offset of "<" in the document text
    int length;           // start tag to the end of the end tag
    unsigned tagLengths;  // start tag length (low 22 bits), end tag length (high 10 bits)
    int flags;
    int parent;
    int firstChild;
    int next;  // next sibling, 0 after the last
    int prev;  // previous sibling; for the first child: the last sibling
};

// Slots live in segments of 65,536 so that a slot number stays valid however the index grows;
// only the last segment is reallocated when it fills (slot numbers, not addresses, are kept).
struct MarkupElemIndex {
    static constexpr int kSegmentBits = 16;
    static constexpr int kSegmentSize = 1 << kSegmentBits;

    ElemSlot& operator[](int n) { return segments[n >> kSegmentBits][n & (kSegmentSize - 1)]; }
    const ElemSlot& operator[](int n) const { return segments[n >> kSegmentBits][n & (kSegmentSize - 1)]; }
    int Capacity() const { return capacity; }
    void Reserve(int count);  // makes slots [0, count) addressable; keeps their contents
    void Clear();

    std::vector<std::unique_ptr<ElemSlot[]>> segments;
    int lastSegmentSize = 0;
    int capacity = 0;
};

// ---- Node scanner -------------------------------------------------------------------------

enum class ScanKind { Text, Whitespace, StartTag, EmptyTag, EndTag, Comment, CData, PI, Doctype, Error };

enum class ScanError {
    None,
    FirstTagSyntax,
    ExclamationTagSyntax,
    DoctypeTagSyntax,
    CommentTagSyntax,
    CDataSectionSyntax,
    Unterminated,
};

struct ScannedNode {
    ScanKind kind = ScanKind::Text;
    int start = 0;
    int end = 0;        // one past the node; always > start
    int nameStart = 0;  // tag name, processing-instruction target or document type name
    int nameEnd = 0;
    ScanError error = ScanError::None;
    const wchar_t* unterminatedKind = L"";  // "start_tag", "comment", ... for Unterminated
};

// Reads the node that starts at pos (pos < length). Never fails: a fault gives kind Error with
// the reason, and end is where reading can go on.
void ScanNode(const wchar_t* text, int length, int pos, ScannedNode& node);

int NodeTypeOfScan(ScanKind kind);
inline bool IsXmlSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}
// Name matching as navigation and attributes use it: exact, or ASCII case-blind.
bool NamesEqual(const wchar_t* a, int aLen, const wchar_t* b, int bLen, bool ignoreCase);

// Attributes of a start tag or processing instruction in [tagStart, tagEnd).
struct AttribSpan {
    int nameStart, nameEnd;
    int valueStart, valueEnd;  // inside the quotes; equal when there is no value
    bool quoted;
};
// The n-th attribute after the name; false past the end.
bool FindAttribByIndex(const wchar_t* text, int nameEnd, int tagEnd, int n, AttribSpan& out);
bool FindAttribByName(const wchar_t* text, int nameEnd, int tagEnd, const wchar_t* name, int nameLen,
                      bool ignoreCase, AttribSpan& out);

// ---- Result records ----------------------------------------------------------------------

// Appends <name textAttr="..." numAttr="..." num2Attr="..."/> while the result text is short.
void AddResult(CString& result, const wchar_t* name, const wchar_t* textAttr = nullptr,
               const CString& textValue = CString(), const wchar_t* numAttr = nullptr, long long num = 0,
               const wchar_t* num2Attr = nullptr, long long num2 = 0);

// ---- Engine ------------------------------------------------------------------------------

struct MarkupEngine {
    // Index.
    static ElemSlot& Slot(const CMarkup& m, int n) { return (*m.index_)[n]; }
    static int AllocSlot(CMarkup& m);
    static void ReleaseTree(CMarkup& m, int slot);  // the slot and all its descendants
    static int StartTagLen(const CMarkup& m, int slot);
    static int EndTagLen(const CMarkup& m, int slot);
    static void SetTagLengths(CMarkup& m, int slot, int startLen, int endLen);
    static int ContentStart(const CMarkup& m, int slot);  // for slot 0: 0
    static int ContentEnd(const CMarkup& m, int slot);    // for slot 0: text length
    static int ElemEnd(const CMarkup& m, int slot) { return Slot(m, slot).start + Slot(m, slot).length; }
    static int LastChild(const CMarkup& m, int parent);
    static int PrevSibling(const CMarkup& m, int slot);                    // 0 for a first child
    static void LinkAfter(CMarkup& m, int parent, int after, int slot);    // after 0: as first
    static void LinkBefore(CMarkup& m, int parent, int before, int slot);  // before 0: as last
    static void Unlink(CMarkup& m, int slot);
    static void MarkIllFormed(CMarkup& m, int slot);

    // Parsing. ParseDocument indexes the whole text; ParseRange indexes [from, to) as content of
    // parent and links the elements found as its children after `after` (0: as the first ones);
    // it returns the number of faults found and the first and last new top-level slots.
    static void ParseDocument(CMarkup& m);
    static void CopyDocument(CMarkup& to, const CMarkup& from);
    static int ParseRange(CMarkup& m, int parent, int after, int from, int to, int* firstNew, int* lastNew);

    // Editing support: replaces [pos, pos+oldLen) by text and moves every other live slot.
    // Slot `except` is the caller's to fix. `growParent` receives the text as content even when
    // it lands exactly at the end of an element without end tag (with its ancestors).
    static void Splice(CMarkup& m, int pos, int oldLen, const CString& text, int except, int growParent = -1);

    // Positions.
    static void SetMainElem(CMarkup& m, int slot);
    static bool AllowsEdit(const CMarkup& m) {
        return !(m.docFlags_ & (CMarkup::DocReadFile | CMarkup::DocWriteFile));
    }
    static bool IgnoreCase(const CMarkup& m) { return (m.docFlags_ & CMarkup::DocIgnoreCase) != 0; }
    static bool NameMatches(const CMarkup& m, int slot, const wchar_t* name);
    // Next element under parent after `after` (0: from the first) whose name matches.
    static int FindElemAfter(const CMarkup& m, int parent, int after, const wchar_t* name);
    static int NodeEndOfMain(const CMarkup& m);  // end offset of the main position's node
    static void DropSavedPositions(CMarkup& m);  // entries that point at released slots

    // Readers shared by the main and child forms.
    static CString TagName(const CMarkup& m, int slot);
    static CString ElemData(const CMarkup& m, int slot);
    static CString Attrib(const CMarkup& m, int slot, const wchar_t* name);
    static CString SubDoc(const CMarkup& m, int slot);

    // Edits shared by the main and child forms.
    static bool AddElem(CMarkup& m, const wchar_t* name, const wchar_t* data, int flags, bool insert,
                        bool child);
    static bool SetAttrib(CMarkup& m, const wchar_t* name, const wchar_t* value, int flags, bool child);
    static bool SetElemData(CMarkup& m, int slot, const wchar_t* data, int flags);
    static bool AddSubDoc(CMarkup& m, const wchar_t* subDoc, bool insert, bool child);
    static bool RemoveElem(CMarkup& m, int slot);
    static bool AddNode(CMarkup& m, int type, const wchar_t* text, bool insert);
    static int OpenEmptyElement(CMarkup& m, int slot, const CString& inner);
    static bool SetNodeData(CMarkup& m, const wchar_t* data, int flags);
    static bool SetElemContent(CMarkup& m, const wchar_t* content);

    // Ends every edit. A document with faults is indexed again from its text, since an edit
    // next to damaged markup can change how that markup reads; the positions (and saved
    // positions) follow their elements by offset. Returns result.
    static bool Done(CMarkup& m, bool result);
};

CString IntToText(int value);
