// Editing in place: the exact text each edit leaves, and an index that stays true to the text
// (the structure read through the edited index equals a fresh parse of the edited text).
#include <gtest/gtest.h>

#include "utilvex/markup.h"
#include "xml_test_support.h"

#include <string>

namespace {

// The text form of n, for comparing with values read back; for example, 9973 gives "9973".
CString IntToTextForTest(int n) {
    return CString(std::to_wstring(n));
}

// Rebuilds a document from the edited text alone and compares its dumped tree with the edited one.
// Any index an edit has left out of step with the text shows up as a difference, and the failure
// message prints the text.
void ExpectIndexMatchesText(CMarkup& xml) {
    CMarkup fresh(xml.GetDoc());
    EXPECT_EQ(DumpTree(xml), DumpTree(fresh)) << xml.GetDoc().str().c_str();
}

TEST(MarkupEdit, BuildsADocumentLineByLine) {
    CMarkup xml;
    ASSERT_TRUE(xml.AddElem(L"root"));
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<root/>\r\n");
    ASSERT_TRUE(xml.AddChildElem(L"a", L"1"));
    // Adding a child to an empty element turns `<root/>` into a start tag and an end tag, with
    // each node on its own line.
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<root>\r\n<a>1</a>\r\n</root>\r\n") << "empty parent opened";
    ASSERT_TRUE(xml.AddChildElem(L"b"));
    // InsertChildElem goes before the current child b, which is why z ends up between a and b. Its
    // data and the attribute value are both escaped.
    ASSERT_TRUE(xml.InsertChildElem(L"z", L"x<y"));
    ASSERT_TRUE(xml.AddChildAttrib(L"k", L"v\"q"));
    ASSERT_TRUE(xml.IntoElem());
    EXPECT_STREQ(xml.GetTagName().GetString(), L"z");
    // After IntoElem, z is the current element, so AddElem places n right after it, and
    // NodeNoLines keeps n on z's line.
    ASSERT_TRUE(xml.AddElem(L"n", 5, CMarkup::NodeNoLines));
    EXPECT_STREQ(xml.GetDoc().GetString(),
                 L"<root>\r\n<a>1</a>\r\n<z k=\"v&quot;q\">x&lt;y</z><n>5</n>\r\n<b/>\r\n</root>\r\n");
    EXPECT_STREQ(xml.GetTagName().GetString(), L"n");
    EXPECT_TRUE(xml.IsWellFormed());
    ExpectIndexMatchesText(xml);
}

TEST(MarkupEdit, NewNodeAfterTextStartsOnANewLine) {
    CMarkup xml(L"<p>hello</p>");
    xml.FindElem();
    ASSERT_TRUE(xml.AddChildElem(L"b"));
    // The new line breaks go after the text "hello" and before the end tag.
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<p>hello\r\n<b/>\r\n</p>");
    ExpectIndexMatchesText(xml);
}

TEST(MarkupEdit, EmptyElementForms) {
    CMarkup xml(L"<r/>");
    xml.FindElem();
    EXPECT_TRUE(xml.AddChildElem(L"e", L"", CMarkup::NodeSpaceBeforeSlash | CMarkup::NodeNoLines));
    EXPECT_TRUE(xml.AddChildElem(L"br", L"", CMarkup::NodeNoEndTag | CMarkup::NodeNoLines));
    // NodeNoEndTag combined with data is refused, as is data set later on such an element.
    EXPECT_FALSE(xml.AddChildElem(L"br", L"x", CMarkup::NodeNoEndTag)) << "no end tag, no data";
    EXPECT_FALSE(xml.SetChildData(L"x")) << "an element without end tag takes no data";
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<r><e /><br></r>");
    EXPECT_FALSE(xml.AddChildElem(L"bad name"));
    // A name with a space and an empty name are both refused.
    EXPECT_FALSE(xml.AddChildElem(L""));
}

TEST(MarkupEdit, CDataSplitAndRefusal) {
    CMarkup xml(L"<r><a>old</a></r>");
    xml.FindElem();
    xml.FindChildElem();
    ASSERT_TRUE(xml.SetChildData(L"x]]>y", CMarkup::NodeCData));
    // The "]]>" in the data is split across two CDATA sections: the first ends with "]]" and the
    // second starts with ">". Reading the data joins them back.
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<r><a><![CDATA[x]]]]><![CDATA[>y]]></a></r>");
    EXPECT_STREQ(xml.GetChildData().GetString(), L"x]]>y");
    xml.IntoElem();
    const CString before = xml.GetDoc();
    // AddNode does not split: the CDATA node is refused and the text stays exactly as before.
    EXPECT_FALSE(xml.AddNode(CMarkup::TypeCDataSection, L"a]]>b"));
    EXPECT_EQ(xml.GetDoc(), before);
    EXPECT_TRUE(xml.AddNode(CMarkup::TypeCDataSection, L"a]]b"));
    ExpectIndexMatchesText(xml);
}

TEST(MarkupEdit, AttributesKeepTheirQuotesAndGoBeforeTheSlash) {
    CMarkup xml(L"<r><a x='1'/><b /><c x=1 y>t</c></r>");
    xml.FindElem();
    xml.FindChildElem(L"a");
    // The existing single quotes are kept, so the apostrophe in the value has to be escaped.
    EXPECT_TRUE(xml.SetChildAttrib(L"x", L"it's"));
    xml.FindChildElem(L"b");
    // A new attribute on `<b />` goes before the space and the slash.
    EXPECT_TRUE(xml.SetChildAttrib(L"y", 3));
    xml.FindChildElem(L"c");
    // The unquoted x=1 is rewritten with double quotes, and the valueless y gains a quoted value.
    EXPECT_TRUE(xml.SetChildAttrib(L"x", L"2"));
    EXPECT_TRUE(xml.SetChildAttrib(L"y", L"<&>"));
    EXPECT_FALSE(xml.SetChildAttrib(L"bad name", L"1"));
    EXPECT_STREQ(xml.GetDoc().GetString(),
                 L"<r><a x='it&apos;s'/><b y=\"3\" /><c x=\"2\" y=\"&lt;&amp;&gt;\">t</c></r>");
    EXPECT_STREQ(xml.GetChildAttrib(L"y").GetString(), L"<&>");
    ExpectIndexMatchesText(xml);
}

TEST(MarkupEdit, SetDataReplacesContentAndOpensEmptyElements) {
    CMarkup xml(L"<r><a>old &amp; text</a><e/><f><g/></f></r>");
    xml.FindElem();
    xml.FindChildElem(L"a");
    EXPECT_TRUE(xml.SetChildData(L"new & <x>"));
    xml.FindChildElem(L"e");
    // With NodeKeepRefs, existing references stay as written and only the bare & is escaped.
    // Reading decodes all of them, so &#65; comes back as "A".
    EXPECT_TRUE(xml.SetChildData(L"&amp; & &#65;", CMarkup::NodeKeepRefs));
    xml.FindChildElem(L"f");
    // An element that holds child elements takes no data.
    EXPECT_FALSE(xml.SetChildData(L"x")) << "an element with children";
    EXPECT_STREQ(xml.GetDoc().GetString(),
                 L"<r><a>new &amp; &lt;x&gt;</a><e>&amp; &amp; &#65;</e><f><g/></f></r>");
    xml.ResetChildPos();
    xml.FindChildElem(L"e");
    EXPECT_STREQ(xml.GetChildData().GetString(), L"& & A");
    ExpectIndexMatchesText(xml);
}

TEST(MarkupEdit, RemoveElementsAndNodes) {
    CMarkup xml(L"<r>\r\n<a/>\r\n<b><c/></b>\r\n<!-- n -->\r\n</r>");
    xml.FindElem();
    xml.IntoElem();
    xml.FindElem(L"b");
    // The line break after the removed element goes with it, and the position moves to the
    // previous sibling a.
    ASSERT_TRUE(xml.RemoveElem());
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<r>\r\n<a/>\r\n<!-- n -->\r\n</r>");
    EXPECT_STREQ(xml.GetTagName().GetString(), L"a") << "the previous sibling";
    EXPECT_EQ(xml.FindNode(CMarkup::TypeComment), CMarkup::TypeComment);
    ASSERT_TRUE(xml.RemoveNode());
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<r>\r\n<a/>\r\n</r>");
    ASSERT_TRUE(xml.RemoveElem());
    // With a removed and no sibling before it, there is no current node, so the type is 0 and a
    // further RemoveElem fails.
    EXPECT_EQ(xml.GetNodeType(), 0) << "no previous sibling";
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<r>\r\n</r>");
    EXPECT_FALSE(xml.RemoveElem());
    ExpectIndexMatchesText(xml);
}

TEST(MarkupEdit, ElementContentAsMarkup) {
    CMarkup xml(L"<r><a/><z/></r>");
    xml.FindElem();
    xml.FindChildElem(L"a");
    EXPECT_TRUE(xml.SavePos(L"a"));
    // The main position is r, so r's whole content, both a and z, is replaced.
    ASSERT_TRUE(xml.SetElemContent(L"<b>1</b><c x='2'/>"));
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<r><b>1</b><c x='2'/></r>");
    EXPECT_FALSE(xml.RestorePos(L"a")) << "positions inside the old content are gone";
    EXPECT_TRUE(xml.FindChildElem(L"c"));
    EXPECT_STREQ(xml.GetChildAttrib(L"x").GetString(), L"2");
    ExpectIndexMatchesText(xml);
    xml.FindElem();
    // Content that is not well-formed is still written in; only the false return reports it.
    EXPECT_FALSE(xml.SetElemContent(L"<b>")) << "not well-formed, set all the same";
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<r><b></r>");
    EXPECT_FALSE(xml.IsWellFormed());

    CMarkup empty(L"<r/>");
    empty.FindElem();
    ASSERT_TRUE(empty.SetElemContent(L"<x/>"));
    EXPECT_STREQ(empty.GetDoc().GetString(), L"<r><x/></r>");
    ExpectIndexMatchesText(empty);
}

TEST(MarkupEdit, SubDocuments) {
    CMarkup xml(L"<r/>");
    xml.FindElem();
    // The sub document's declaration and trailing line break are dropped. The child position moves
    // to s, so its attribute can be read at once.
    ASSERT_TRUE(xml.AddChildSubDoc(L"<?xml version='1.0'?>\r\n<s a='1'><t/></s>\r\n"));
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<r>\r\n<s a='1'><t/></s>\r\n</r>");
    EXPECT_STREQ(xml.GetChildAttrib(L"a").GetString(), L"1");
    const CString before = xml.GetDoc();
    // A sub document with a mismatched tag, or with two roots, is refused and leaves the text
    // unchanged.
    EXPECT_FALSE(xml.AddChildSubDoc(L"<s><t></s>"));
    EXPECT_FALSE(xml.AddChildSubDoc(L"<s/><t/>"));
    EXPECT_EQ(xml.GetDoc(), before);
    // Inserted before the current child s.
    ASSERT_TRUE(xml.InsertChildSubDoc(L"<first/>"));
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<r>\r\n<first/>\r\n<s a='1'><t/></s>\r\n</r>");
    ExpectIndexMatchesText(xml);
}

TEST(MarkupEdit, NodesOfEveryKind) {
    CMarkup xml(L"<r/>\r\n");
    // With no position yet, InsertNode puts the declaration at the start of the document.
    ASSERT_TRUE(xml.InsertNode(CMarkup::TypeProcessingInstruction, L"xml version=\"1.0\""));
    EXPECT_EQ(xml.GetNodeType(), CMarkup::TypeProcessingInstruction);
    ASSERT_TRUE(xml.FindElem());
    ASSERT_TRUE(xml.AddNode(CMarkup::TypeComment, L" end "));
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<?xml version=\"1.0\"?>\r\n<r/>\r\n<!-- end -->\r\n");
    // A comment containing "--" is refused. So are an unknown node type and a doctype followed by
    // more markup.
    EXPECT_FALSE(xml.AddNode(CMarkup::TypeComment, L"a--b"));
    EXPECT_FALSE(xml.AddNode(12345, L"x"));
    EXPECT_FALSE(xml.AddNode(CMarkup::TypeDocumentType, L"<!DOCTYPE r><x/>")) << "one declaration only";
    xml.ResetPos();
    xml.FindElem();
    xml.IntoElem();
    // Inside the root with no current child, the text node goes first and is escaped.
    ASSERT_TRUE(xml.AddNode(CMarkup::TypeText, L"a<b"));
    EXPECT_EQ(xml.GetNodeType(), CMarkup::TypeText);
    ASSERT_TRUE(xml.AddNode(CMarkup::TypeElement, L"e"));
    EXPECT_STREQ(xml.GetDoc().GetString(),
                 L"<?xml version=\"1.0\"?>\r\n<r>a&lt;b\r\n<e/>\r\n</r>\r\n<!-- end -->\r\n");
    ASSERT_TRUE(xml.FindNode(CMarkup::TypeText | CMarkup::TypeWhitespace));
    ExpectIndexMatchesText(xml);
    EXPECT_TRUE(xml.IsWellFormed());
    xml.ResetPos();
    // A document type declaration with an internal subset is accepted, and the document stays
    // well-formed.
    ASSERT_TRUE(xml.InsertNode(CMarkup::TypeDocumentType, L"<!DOCTYPE r [<!ELEMENT r ANY>]>"));
    ASSERT_TRUE(xml.FindElem());
    EXPECT_TRUE(xml.IsWellFormed());
    xml.IntoElem();
    // A lone end tag can be added, but the document no longer counts as well-formed afterwards.
    ASSERT_TRUE(xml.AddNode(CMarkup::TypeLoneEndTag, L"q"));
    EXPECT_FALSE(xml.IsWellFormed()) << "a lone end tag is a fault";
}

TEST(MarkupEdit, StreamFlagsBlockEdits) {
    CMarkup xml(CMarkup::DocReadFile);
    // With DocReadFile set, setting the document, adding an element and saving a position are all
    // refused.
    EXPECT_FALSE(xml.SetDoc(L"<a/>"));
    EXPECT_FALSE(xml.AddElem(L"a"));
    EXPECT_FALSE(xml.SavePos(L"x"));
    xml.SetDocFlags(CMarkup::DocReadFile | CMarkup::DocIgnoreCase);
    EXPECT_EQ(xml.GetDocFlags(), CMarkup::DocIgnoreCase) << "SetDocFlags clears the file bits";
    EXPECT_TRUE(xml.SetDoc(L"<a/>"));
}

}  // namespace

namespace {

TEST(MarkupEdit, AttributesAddedOneAfterAnother) {
    // The start tag mixes single and double quotes, an escaped value and a non-ASCII attribute
    // name. Each added attribute must still find the tag's end correctly, and the index is checked
    // after every edit.
    CMarkup xml(L"<b b2='w&lt;\"' \u4E2D1=\"mp;'\"></b>");
    ASSERT_TRUE(xml.FindElem());
    ASSERT_TRUE(xml.SetAttrib(L"b", L"&amp;>"));
    ExpectIndexMatchesText(xml);
    xml.FindElem();
    ASSERT_TRUE(xml.SetAttrib(L"_n", L"'&#65;>"));
    ExpectIndexMatchesText(xml);
}

}  // namespace

namespace {

TEST(MarkupEdit, DeclarationAttributesAreEditable) {
    CMarkup xml(L"<?xml version=\"1.0\"?>\r\n<a/>");
    ASSERT_EQ(xml.FindNode(CMarkup::TypeProcessingInstruction), CMarkup::TypeProcessingInstruction);
    // An attribute the declaration lacks is appended after the existing ones, while an existing
    // one is changed in place.
    ASSERT_TRUE(xml.SetAttrib(L"encoding", L"GB2312"));
    ASSERT_TRUE(xml.SetAttrib(L"version", L"1.1"));
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<?xml version=\"1.1\" encoding=\"GB2312\"?>\r\n<a/>");
    EXPECT_STREQ(xml.GetAttrib(L"encoding").GetString(), L"GB2312");
    // The root is still found after the declaration grew longer in front of it.
    EXPECT_TRUE(xml.FindElem(L"a"));
    ExpectIndexMatchesText(xml);
}

}  // namespace

namespace {

TEST(MarkupEdit, BuildingALargeDocumentByAppending) {
    // Appending moves nothing after it: building stays linear in the number of elements.
    CMarkup xml;
    ASSERT_TRUE(xml.AddElem(L"log"));
    // 70000 appends, each with an attribute, run through the same index updates that each edit
    // makes.
    for (int i = 0; i < 70000; ++i) {
        ASSERT_TRUE(xml.AddChildElem(L"entry", i));
        ASSERT_TRUE(xml.SetChildAttrib(L"n", i % 7));
    }
    xml.ResetPos();
    ASSERT_TRUE(xml.FindElem());
    int count = 0;
    while (xml.FindChildElem()) {
        // The step of 9973 spreads the sampled checks over the whole run: entries 0, 9973, 19946
        // and so on.
        if (count % 9973 == 0) {
            EXPECT_EQ(xml.GetChildData(), IntToTextForTest(count));
            EXPECT_EQ(xml.GetChildAttrib(L"n"), IntToTextForTest(count % 7));
        }
        ++count;
    }
    EXPECT_EQ(count, 70000);
    CMarkup fresh(xml.GetDoc());
    EXPECT_TRUE(fresh.IsWellFormed());
    // 39 characters cover "<log>\r\n" (7), the first entry with its line break (24) and "<entry n"
    // (8).
    EXPECT_EQ(fresh.GetDoc().Left(39).str(), std::wstring(L"<log>\r\n<entry n=\"0\">0</entry>\r\n<entry n"));
}

}  // namespace
