// CMarkup as a whole document: construction, copying, SetDoc, Load and Save, the result records
// and their readable form (GetError).
#include "markup_engine.h"
#include "markup_savedpos.h"

#include <string>

// Gives the decimal text of value, with a leading minus for negatives, by way of std::to_wstring.
CString IntToText(int value) {
    return CString(std::to_wstring(value));
}

// Appends one self-closing record such as <name attr="value" n="5"/> to result. Names given as
// null leave their attribute out. GetError later reads this text back with SetDoc and FindElem.
// The text value is escaped with quotes escaped, so it cannot close its double-quoted attribute
// early.
void AddResult(CString& result, const wchar_t* name, const wchar_t* textAttr, const CString& textValue,
               const wchar_t* numAttr, long long num, const wchar_t* num2Attr, long long num2) {
    // Once result holds 1000 or more characters, new records are dropped so the record text stays
    // bounded. A record started below the limit is still appended whole, so the text can end up
    // past 1000.
    if (result.GetLength() >= 1000) return;
    std::wstring rec = L"<";
    rec += name;
    if (textAttr) {
        rec += L' ';
        rec += textAttr;
        rec += L"=\"";
        rec += CMarkup::EscapeText(textValue, CMarkup::NodeEscapeQuotes).str();
        rec += L'"';
    }
    // Numeric attributes are plain decimal and need no escaping.
    if (numAttr) rec += L' ' + std::wstring(numAttr) + L"=\"" + std::to_wstring(num) + L'"';
    if (num2Attr) rec += L' ' + std::wstring(num2Attr) + L"=\"" + std::to_wstring(num2) + L'"';
    rec += L"/>";
    result += CString(rec);
}

namespace {

// Resets the index to slot 0 alone, the document-level slot with every field zero. IsWellFormed
// reads that as a document with no root element.
void InitEmptyIndex(CMarkup& m, MarkupElemIndex& index) {
    index.Clear();
    index.Reserve(8);
    index[0] = ElemSlot{0, 0, 0, 0, 0, 0, 0, 0};
    (void)m;
}

}  // namespace

CMarkup::CMarkup() : index_(new MarkupElemIndex) {
    InitEmptyIndex(*this, *index_);
}

// SetDoc's return value is dropped here, so a caller learns the outcome from IsWellFormed or
// GetError.
CMarkup::CMarkup(MCD_CSTR szDoc) : index_(new MarkupElemIndex) {
    InitEmptyIndex(*this, *index_);
    SetDoc(szDoc);
}

// nFlags is stored as given, unlike SetDocFlags, which strips the file flags.
CMarkup::CMarkup(int nFlags) : docFlags_(nFlags), index_(new MarkupElemIndex) {
    InitEmptyIndex(*this, *index_);
}

// The copy constructor copies without the AllowsEdit check that assignment makes.
CMarkup::CMarkup(const CMarkup& markup) : index_(new MarkupElemIndex) {
    MarkupEngine::CopyDocument(*this, markup);
}

CMarkup& CMarkup::operator=(const CMarkup& markup) {
    if (this == &markup) return *this;
    // If either document refuses editing, assignment leaves this one unchanged and still returns
    // it, so the caller gets no signal.
    if (!MarkupEngine::AllowsEdit(*this) || !MarkupEngine::AllowsEdit(markup)) return *this;
    MarkupEngine::CopyDocument(*this, markup);
    return *this;
}

// Copies every position field, so the copy has the same current element, child and node as the
// source. It then rebuilds the index slot by slot.
void MarkupEngine::CopyDocument(CMarkup& to, const CMarkup& from) {
    to.docText_ = from.docText_;
    to.resultText_ = from.resultText_;
    to.parentPos_ = from.parentPos_;
    to.mainPos_ = from.mainPos_;
    to.childPos_ = from.childPos_;
    to.nextFreeSlot_ = from.nextFreeSlot_;
    to.releasedHead_ = from.releasedHead_;
    to.nodeType_ = from.nodeType_;
    to.nodeOffset_ = from.nodeOffset_;
    to.nodeLength_ = from.nodeLength_;
    to.docFlags_ = from.docFlags_;
    to.fileName_ = from.fileName_;
    to.index_->Clear();
    // Only slots below nextFreeSlot_ are in use, so only that many are copied. releasedHead_ is
    // copied with them, so the chain of released slots in that range stays intact.
    to.index_->Reserve(from.nextFreeSlot_);
    for (int n = 0; n < from.nextFreeSlot_; ++n) (*to.index_)[n] = (*from.index_)[n];
    // The old maps of to are deleted first. The source's maps are then copied into a new object,
    // so the two documents never share one map.
    delete to.savedPosMaps_;
    to.savedPosMaps_ = from.savedPosMaps_ ? new MarkupSavedPosMaps(*from.savedPosMaps_) : nullptr;
}

CMarkup::~CMarkup() {
    delete index_;
    delete savedPosMaps_;
}

bool CMarkup::SetDoc(MCD_CSTR szDoc) {
    if (!MarkupEngine::AllowsEdit(*this)) return false;
    resultText_.Empty();
    // Saved positions refer to the old text, so they are cleared before that text is replaced.
    if (savedPosMaps_) savedPosMaps_->ClearEntries();
    // A null string empties the document and resets every position. It returns false because there
    // is no root element.
    if (!szDoc.pcsz) {
        docText_.Empty();
        InitEmptyIndex(*this, *index_);
        // Slot 0 is the document itself, so the first free slot is 1.
        nextFreeSlot_ = 1;
        releasedHead_ = 0;
        parentPos_ = mainPos_ = childPos_ = 0;
        nodeType_ = nodeOffset_ = nodeLength_ = 0;
        return false;
    }
    docText_ = szDoc.pcsz;
    MarkupEngine::ParseDocument(*this);
    return IsWellFormed();
}

// Well-formed means three things: slot 0 has a first child (the root), that root has no next
// sibling, and the parser did not flag the document ill-formed. For example, "<a/><b/>" gives root
// a with next b, so the result is false.
bool CMarkup::IsWellFormed() {
    const ElemSlot& doc = MarkupEngine::Slot(*this, 0);
    const int root = doc.firstChild;
    return root && !MarkupEngine::Slot(*this, root).next && !(doc.flags & kSlotIllFormed);
}

void CMarkup::SetDocFlags(int nFlags) {
    // The read, write and append flags describe file operations, not the document, so SetDocFlags
    // never keeps them.
    docFlags_ = nFlags & ~(DocReadFile | DocWriteFile | DocAppendFile);
}

bool CMarkup::Load(MCD_CSTR szFileName) {
    if (!MarkupEngine::AllowsEdit(*this) || !szFileName.pcsz) return false;
    // fileName_ is set before the read, so even a failed Load changes the name that Save() will
    // use.
    fileName_ = szFileName.pcsz;
    resultText_.Empty();
    CString text;
    if (!ReadTextFile(szFileName, text, &resultText_, &docFlags_, nullptr))
        return false;  // the document and positions stay as they were; the reason is on record
    // Saved positions are cleared only after a successful read, because a failed read leaves the
    // old document in place.
    if (savedPosMaps_) savedPosMaps_->ClearEntries();
    docText_ = std::move(text.str());
    MarkupEngine::ParseDocument(*this);
    return IsWellFormed();
}

bool CMarkup::Save(MCD_CSTR szFileName) {
    // An empty name is refused. Save() with no earlier Load passes an empty fileName_ and
    // therefore returns false.
    if (!MarkupEngine::AllowsEdit(*this) || !szFileName.pcsz || !*szFileName.pcsz) return false;
    resultText_.Empty();
    return WriteTextFile(szFileName, docText_, &resultText_, &docFlags_, nullptr);
}

bool CMarkup::Save() {
    // Saves to the name last given to Load.
    return Save(MCD_CSTR(fileName_.GetString()));
}

// ---- GetError ----------------------------------------------------------------------------

namespace {

// Matches the ten record names that describe parse faults. GetError describes only the first of
// them that it meets.
bool IsParseRecord(const CString& name) {
    static const wchar_t* const kParseRecords[] = {
        L"root_has_sibling",     L"no_root_element",        L"lone_end_tag",       L"unended_start_tag",
        L"first_tag_syntax",     L"exclamation_tag_syntax", L"doctype_tag_syntax", L"comment_tag_syntax",
        L"cdata_section_syntax", L"unterminated_tag_syntax"};
    for (const wchar_t* record : kParseRecords)
        if (name == record) return true;
    return false;
}

// Builds "encoding length N", or "length N" when the record has no encoding. For example, <read
// encoding="UTF-8" length="120"/> gives "UTF-8 length 120".
CString LengthText(const CMarkup& rec) {
    CString text = rec.GetAttrib(L"encoding");
    if (!text.IsEmpty()) text += L" ";
    return text + L"length " + rec.GetAttrib(L"length");
}

// Turns one record into readable text. A name not listed gives empty text, which GetError skips.
CString RecordMessage(const CMarkup& rec, const CString& name) {
    const CString offset = rec.GetAttrib(L"offset");
    // Built once for all the syntax records; offset is empty text when the record has none.
    const CString syntax = L"tag syntax error at offset " + offset;
    if (name == L"root_has_sibling") return L"root element has sibling";
    if (name == L"no_root_element") return L"no root element";
    if (name == L"lone_end_tag")
        return L"lone end tag '" + rec.GetAttrib(L"tagname") + L"' at offset " + offset;
    if (name == L"unended_start_tag")
        return L"start tag '" + rec.GetAttrib(L"tagname") + L"' at offset " + offset +
               L" expecting end tag at offset " + rec.GetAttrib(L"offset2");
    if (name == L"first_tag_syntax") return syntax + L" expecting tag name / ! or ?";
    if (name == L"exclamation_tag_syntax") return syntax + L" expecting 'DOCTYPE' [ or -";
    if (name == L"doctype_tag_syntax") return syntax + L" expecting markup declaration";
    if (name == L"comment_tag_syntax") return syntax + L" expecting - to begin comment";
    if (name == L"cdata_section_syntax") return syntax + L" expecting 'CDATA'";
    if (name == L"unterminated_tag_syntax") return L"unterminated tag at offset " + offset;
    if (name == L"file_error") return rec.GetAttrib(L"msg");
    if (name == L"bom") return L"BOM +";
    if (name == L"read" || name == L"write") return LengthText(rec);
    if (name == L"converted_to") return L"to " + LengthText(rec);
    if (name == L"converted_from") return LengthText(rec) + L" to";
    if (name == L"nulls_removed") return L"removed " + rec.GetAttrib(L"count") + L" nulls";
    if (name == L"conversion_loss") return L"(chars lost in conversion!)";
    if (name == L"utf8_detection") return L"(used UTF-8 detection)";
    if (name == L"endian_swap") return L"endian swap";
    if (name == L"truncation_error") return rec.GetAttrib(L"encoding") + L" adjustment error";
    return CString();
}

}  // namespace

// Parses resultText_ into a document of sibling records and joins their messages with single
// spaces. SetDoc's result is not checked, since several sibling records never form a well-formed
// document. FindElem still walks them in the order they were written. For example, <read
// encoding="UTF-8" length="120"/><no_root_element/> gives "UTF-8 length 120 no root element".
CString CMarkup::GetError() const {
    CMarkup records;
    records.SetDoc(resultText_);
    CString out;
    bool parseMessageGiven = false;
    while (records.FindElem()) {
        const CString name = records.GetTagName();
        if (IsParseRecord(name)) {
            if (parseMessageGiven) continue;
            parseMessageGiven = true;
        }
        const CString message = RecordMessage(records, name);
        if (message.IsEmpty()) continue;
        if (!out.IsEmpty()) out += L" ";
        out += message;
    }
    return out;
}
