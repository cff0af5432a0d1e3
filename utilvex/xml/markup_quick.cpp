// The quick path functions: one attribute at the end of a "|"-separated chain of element names,
// read from or written to a loaded document (or a file).
#include "utilvex/markup.h"

#include <vector>

namespace {

// Splits at every "|", keeping empty pieces.
std::vector<CString> SplitChain(const CString& chain) {
    std::vector<CString> pieces;
    int start = 0;
    for (int i = 0; i <= chain.GetLength(); ++i) {
        if (i == chain.GetLength() || chain[i] == L'|') {
            pieces.push_back(chain.Mid(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

// Walks to the element named by the last piece: it is the child position afterwards.
bool WalkChain(CMarkup& xml, const CString& chain) {
    const std::vector<CString> pieces = SplitChain(chain);
    if (pieces.size() < 2) return false;
    xml.ResetPos();
    if (!xml.FindElem(pieces[0])) return false;
    for (size_t i = 1; i < pieces.size(); ++i) {
        if (!xml.FindChildElem(pieces[i])) return false;
        if (i + 1 < pieces.size()) xml.IntoElem();
    }
    return true;
}

int WriteChain(CMarkup& xml, const CString& chain, const CString& attrib, const CString& value, bool save) {
    if (!WalkChain(xml, chain)) return 0;
    if (!xml.SetChildAttrib(attrib, value, 0)) return 0;
    if (save) xml.Save();  // a failed save leaves the result as it is
    return 1;
}

}  // namespace

int ReadXmlSPosValesQuick(CMarkup& xml, const CString& strElemChain, const CString& strAttrib,
                          CString& strValue) {
    if (!WalkChain(xml, strElemChain)) return 0;
    strValue = xml.GetChildAttrib(strAttrib);
    return strValue.GetLength();
}

int ReadXmlSPosVales(const CString& strFilePath, const CString& strElemChain, const CString& strAttrib,
                     CString& strValue) {
    CMarkup xml;
    if (!xml.Load(strFilePath)) return 0;
    return ReadXmlSPosValesQuick(xml, strElemChain, strAttrib, strValue);
}

int WriteXmlSPosValesQuick(CMarkup& xml, const CString& strElemChain, const CString& strAttrib,
                           const CString& strValue) {
    return WriteChain(xml, strElemChain, strAttrib, strValue, true);
}

int WriteXmlSPosValesQuickNoSave(CMarkup& xml, const CString& strElemChain, const CString& strAttrib,
                                 const CString& strValue) {
    return WriteChain(xml, strElemChain, strAttrib, strValue, false);
}
