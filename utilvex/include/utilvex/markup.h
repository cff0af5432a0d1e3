// CMarkup: an XML document kept as one wide text, navigated and edited in place.
//
// There is no node tree: the text is the document, and an index of element positions (start,
// length, tag lengths, parent/child/sibling links) says where each element lives. Navigation
// moves three positions over that index (parent, main, child); every edit splices the text and
// moves the index entries behind the splice. Faults never stop the parser: they mark the element
// ill-formed and leave a record in the result text (GetResult, GetError). A document with faults
// stays usable; after each edit of one, the index is built again from its text (an edit beside
// damaged markup can change how that markup reads), and the positions follow their elements.
//
// All operations report failure by their result (false, empty text or 0); nothing throws across
// the library boundary. One document object is used by one thread at a time; the static
// members share no state.
#pragma once

#include "utilvex/cstring.h"
#include "utilvex/export.h"

struct MarkupSavedPosMaps;  // library-internal
struct MarkupElemIndex;     // library-internal

// Text argument of the interface: a borrowed pointer to zero-terminated wide text (never owned).
struct MCD_CSTR {
    MCD_CSTR() : pcsz(nullptr) {}
    MCD_CSTR(const wchar_t* text) : pcsz(text) {}
    MCD_CSTR(const CString& text) : pcsz(text.GetString()) {}
    MCD_CSTR(const std::wstring& text) : pcsz(text.c_str()) {}
    operator const wchar_t*() const { return pcsz; }
    const wchar_t* pcsz;  // borrowed
};

class UTILVEX_API CMarkup {
public:
    // Document flags (GetDocFlags, SetDocFlags, the constructor with flags).
    enum DocFlags {
        DocUtf16LeFile = 0x1,   // file is UTF-16 LE; saving writes UTF-16 LE
        DocUtf8Bom = 0x4,       // file had a UTF-8 byte-order mark; saving writes one
        DocIgnoreCase = 0x8,    // tag and attribute names compare without ASCII case
        DocReadFile = 0x10,     // streamed file modes: no exported way starts them, but
        DocWriteFile = 0x20,    //   while one is set the document refuses loads, saves
        DocAppendFile = 0x40,   //   and edits
        DocUtf16BeFile = 0x80,  // file is UTF-16 BE
    };
    // Node flags: the last argument of the add, insert, set-data and set-attribute operations.
    enum NodeFlags {
        NodeCData = 0x1,             // write the data as a CDATA section
        NodeNoLines = 0x2,           // add no line breaks around the new node
        NodeSpaceBeforeSlash = 0x4,  // close an empty element with " />"
        NodeKeepRefs = 0x8,          // keep well-formed references in the data as they stand
        NodeNoEndTag = 0x10,         // element without end tag (its data must be empty)
        NodeEscapeQuotes = 0x100,    // escape quotes too (always on for attribute values)
    };
    // Node types: GetNodeType, FindNode and the type argument of AddNode/InsertNode.
    enum NodeTypes {
        TypeNone = 0,
        TypeElement = 1,
        TypeText = 2,
        TypeWhitespace = 4,
        TypeCDataSection = 8,
        TypeProcessingInstruction = 16,
        TypeComment = 32,
        TypeDocumentType = 64,
        TypeLoneEndTag = 128,
        TypeNodeError = 0x8000,
    };

    CMarkup();
    CMarkup(MCD_CSTR szDoc);  // parsed at once
    CMarkup(int nFlags);      // empty document, flags taken as given
    CMarkup(const CMarkup& markup);
    CMarkup& operator=(const CMarkup& markup);
    ~CMarkup();

    // Document.
    bool SetDoc(MCD_CSTR szDoc);
    const CString& GetDoc() const { return docText_; }
    bool IsWellFormed();
    bool Load(MCD_CSTR szFileName);
    bool Save(MCD_CSTR szFileName);
    bool Save();
    const CString& GetResult() const { return resultText_; }
    CString GetError() const;
    int GetDocFlags() const { return docFlags_; }
    void SetDocFlags(int nFlags);

    // Navigation.
    bool ResetPos();
    bool ResetMainPos();
    bool ResetChildPos();
    bool FindElem(MCD_CSTR szName = MCD_CSTR());
    bool FindChildElem(MCD_CSTR szName = MCD_CSTR());
    bool IntoElem();
    bool OutOfElem();
    int FindNode(int nType = 0);
    int GetNodeType() const { return nodeType_; }

    // Reading.
    CString GetTagName() const;
    CString GetChildTagName() const;
    CString GetData() const;
    CString GetChildData() const;
    CString GetAttrib(MCD_CSTR szAttrib) const;
    CString GetChildAttrib(MCD_CSTR szAttrib) const;
    CString GetAttribName(int n) const;
    CString GetElemContent() const;
    CString GetSubDoc() const;
    CString GetChildSubDoc() const;

    // Editing.
    bool AddElem(MCD_CSTR szName, MCD_CSTR szData = MCD_CSTR(), int nFlags = 0);
    bool InsertElem(MCD_CSTR szName, MCD_CSTR szData = MCD_CSTR(), int nFlags = 0);
    bool AddChildElem(MCD_CSTR szName, MCD_CSTR szData = MCD_CSTR(), int nFlags = 0);
    bool InsertChildElem(MCD_CSTR szName, MCD_CSTR szData = MCD_CSTR(), int nFlags = 0);
    bool AddElem(MCD_CSTR szName, int nValue, int nFlags = 0);
    bool InsertElem(MCD_CSTR szName, int nValue, int nFlags = 0);
    bool AddChildElem(MCD_CSTR szName, int nValue, int nFlags = 0);
    bool InsertChildElem(MCD_CSTR szName, int nValue, int nFlags = 0);
    bool AddAttrib(MCD_CSTR szAttrib, MCD_CSTR szValue);
    bool AddChildAttrib(MCD_CSTR szAttrib, MCD_CSTR szValue);
    bool AddAttrib(MCD_CSTR szAttrib, int nValue);
    bool AddChildAttrib(MCD_CSTR szAttrib, int nValue);
    bool SetAttrib(MCD_CSTR szAttrib, MCD_CSTR szValue, int nFlags = 0);
    bool SetChildAttrib(MCD_CSTR szAttrib, MCD_CSTR szValue, int nFlags = 0);
    bool SetAttrib(MCD_CSTR szAttrib, int nValue, int nFlags = 0);
    bool SetChildAttrib(MCD_CSTR szAttrib, int nValue, int nFlags = 0);
    bool SetData(MCD_CSTR szData, int nFlags = 0);
    bool SetChildData(MCD_CSTR szData, int nFlags = 0);
    bool SetData(int nValue);
    bool SetChildData(int nValue);
    bool SetElemContent(MCD_CSTR szContent);
    bool AddSubDoc(MCD_CSTR szSubDoc);
    bool InsertSubDoc(MCD_CSTR szSubDoc);
    bool AddChildSubDoc(MCD_CSTR szSubDoc);
    bool InsertChildSubDoc(MCD_CSTR szSubDoc);
    bool AddNode(int nType, MCD_CSTR szText);
    bool InsertNode(int nType, MCD_CSTR szText);
    bool RemoveElem();
    bool RemoveChildElem();
    bool RemoveNode();

    // Saved positions.
    bool SavePos(MCD_CSTR szPosName = MCD_CSTR(L""), int nMap = 0);
    bool RestorePos(MCD_CSTR szPosName = MCD_CSTR(L""), int nMap = 0);
    bool SetMapSize(int nSize, int nMap = 0);

    // Text operations.
    static CString EscapeText(MCD_CSTR szText, int nFlags = 0);
    // nTextLength: characters to read (not past the text's end), -1 for up to the zero.
    static CString UnescapeText(MCD_CSTR szText, int nTextLength = -1);
    static bool DetectUTF8(const char* pText, int nTextLen, int* pnNonASCII = nullptr,
                           bool* bErrorAtEnd = nullptr);
    // One code point to UTF-8 / UTF-16: writes into the buffer when it is not null and adds
    // the number of units to nLen either way.
    static void EncodeCharUTF8(int nUChar, char* pszUTF8, int& nUTF8Len);
    static void EncodeCharUTF16(int nUChar, wchar_t* pwszUTF16, int& nUTF16Len);
    // One code point from UTF-8 / UTF-16, advancing the pointer; -1 for a bad sequence.
    static int DecodeCharUTF8(const char*& pszUTF8, const char* pszUTF8End = nullptr);
    static int DecodeCharUTF16(const wchar_t*& pwszUTF16, const wchar_t* pszUTF16End = nullptr);
    // Buffer conversions; a null output buffer only counts. The UTF-8 count is in bytes, the
    // source UTF-16 text ends at its zero; results are unit counts of the output.
    static int UTF16To8(char* pszUTF8, const wchar_t* pwszUTF16, int nUTF8Count);
    static int UTF8To16(wchar_t* pwszUTF16, const char* pszUTF8, int nUTF8Count);
    static CString GetDeclaredEncoding(MCD_CSTR szDoc);
    static int GetEncodingCodePage(MCD_CSTR pszEncoding);
    static bool ReadTextFile(MCD_CSTR szFileName, CString& strDoc, CString* pstrResult = nullptr,
                             int* pnDocFlags = nullptr, CString* pstrEncoding = nullptr);
    static bool WriteTextFile(MCD_CSTR szFileName, const CString& strDoc, CString* pstrResult = nullptr,
                              int* pnDocFlags = nullptr, CString* pstrEncoding = nullptr);

private:
    friend struct MarkupEngine;  // the parser, navigation and editing code of the library
    bool SetElemContentInIndex(MCD_CSTR szContent);

    CString docText_;     // the document exactly as loaded or built
    CString resultText_;  // result records of the last load, save or parse
    int parentPos_ = 0;   // element slots, 0 = none (slot 0 is the document itself)
    int mainPos_ = 0;
    int childPos_ = 0;
    int nextFreeSlot_ = 1;  // slot the next new element takes
    int releasedHead_ = 0;  // first released slot, chained through next-sibling
    int nodeType_ = 0;      // main position's node type, offset and length in the text
    int nodeOffset_ = 0;
    int nodeLength_ = 0;
    int docFlags_ = 0;
    void* fileState_ = nullptr;                   // streamed file mode; never started through this interface
    MarkupSavedPosMaps* savedPosMaps_ = nullptr;  // owned
    MarkupElemIndex* index_ = nullptr;            // owned
    CString fileName_;                            // path of the last Load; Save() writes there
};

// Attribute at the end of a "|"-separated chain of element names, e.g. "root|group|item".
UTILVEX_API int ReadXmlSPosVales(const CString& strFilePath, const CString& strElemChain,
                                 const CString& strAttrib, CString& strValue);
UTILVEX_API int ReadXmlSPosValesQuick(CMarkup& xml, const CString& strElemChain, const CString& strAttrib,
                                      CString& strValue);
UTILVEX_API int WriteXmlSPosValesQuick(CMarkup& xml, const CString& strElemChain, const CString& strAttrib,
                                       const CString& strValue);
UTILVEX_API int WriteXmlSPosValesQuickNoSave(CMarkup& xml, const CString& strElemChain,
                                             const CString& strAttrib, const CString& strValue);
