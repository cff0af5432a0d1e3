// Navigation and reading: positions, name matching, data, attributes, nodes and saved positions.
#include <gtest/gtest.h>

#include <vector>

#include "utilvex/markup.h"
#include "xml_test_support.h"

namespace {

// The sample holds each case the tests read: an XML declaration, a comment before the root,
// escaped and single-quoted attribute values, an item whose data mixes CDATA, a reference and a
// comment, an empty element, and an item nested in group so it is a grandchild of order.
const wchar_t kOrder[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    L"<!-- order file -->\r\n"
    L"<order id=\"A&amp;1\" state='open'>\r\n"
    L"  <item sku=\"k1\" qty=\"2\">Tea &lt;green&gt;</item>\r\n"
    L"  <item sku=\"k2\"><![CDATA[a<b]]> &amp; <!-- skipped -->c</item>\r\n"
    L"  <note/>\r\n"
    L"  <group><item sku=\"inner\"/></group>\r\n"
    L"</order>\r\n";

// FindElem moves the main position and FindChildElem moves the child position under it. IntoElem
// and OutOfElem shift that pair one level down or up.
TEST(MarkupNavigate, FindsElementsAndReadsDataAndAttributes) {
    CMarkup xml(kOrder);
    ASSERT_TRUE(xml.IsWellFormed());
    ASSERT_TRUE(xml.FindElem(L"order"));
    // Values come back with references resolved, so A&amp;1 reads as A&1, and a missing attribute
    // reads as empty.
    EXPECT_STREQ(xml.GetAttrib(L"id").GetString(), L"A&1");
    EXPECT_STREQ(xml.GetAttrib(L"state").GetString(), L"open");
    EXPECT_STREQ(xml.GetAttrib(L"missing").GetString(), L"");
    EXPECT_STREQ(xml.GetAttribName(0).GetString(), L"id");
    EXPECT_STREQ(xml.GetAttribName(1).GetString(), L"state");
    // An index past the last attribute gives an empty name, which is how AttribText in the support
    // file knows to stop.
    EXPECT_STREQ(xml.GetAttribName(2).GetString(), L"");
    EXPECT_STREQ(xml.GetData().GetString(), L"") << "an element with children has no data";

    ASSERT_TRUE(xml.FindChildElem(L"item"));
    EXPECT_STREQ(xml.GetChildTagName().GetString(), L"item");
    EXPECT_STREQ(xml.GetChildAttrib(L"sku").GetString(), L"k1");
    EXPECT_STREQ(xml.GetChildData().GetString(), L"Tea <green>");
    ASSERT_TRUE(xml.FindChildElem(L"item"));
    // The second item's pieces are joined: the CDATA a<b is kept raw, the text " &amp; " becomes "
    // & ", the comment is dropped, and then c is added, giving a<b & c.
    EXPECT_STREQ(xml.GetChildData().GetString(), L"a<b & c");
    EXPECT_FALSE(xml.FindChildElem(L"item")) << "the item inside group is not a child";
    EXPECT_STREQ(xml.GetChildAttrib(L"sku").GetString(), L"k2") << "failure keeps the position";

    // ResetChildPos makes the next FindChildElem start again from the first child of order, so
    // group is found even though it lies after the items already passed.
    xml.ResetChildPos();
    ASSERT_TRUE(xml.FindChildElem(L"group"));
    ASSERT_TRUE(xml.IntoElem());
    EXPECT_STREQ(xml.GetTagName().GetString(), L"group");
    ASSERT_TRUE(xml.FindChildElem());
    EXPECT_STREQ(xml.GetChildAttrib(L"sku").GetString(), L"inner");
    ASSERT_TRUE(xml.OutOfElem());
    EXPECT_STREQ(xml.GetTagName().GetString(), L"order");
    // After leaving group, the element just left becomes the child position again.
    EXPECT_STREQ(xml.GetChildTagName().GetString(), L"group");
    EXPECT_FALSE(xml.OutOfElem()) << "already at the top";
}

TEST(MarkupNavigate, NameForms) {
    CMarkup xml(kOrder);
    EXPECT_FALSE(xml.FindElem(L"/order")) << "a name that begins with / finds nothing";
    // After the failed search, ResetPos puts the main position back before the root so the next
    // FindElem starts from the top of the document.
    xml.ResetPos();
    EXPECT_TRUE(xml.FindElem(L"order[1]"));
    xml.IntoElem();
    // The bracketed condition is only checked for its form. The match is still the first item, sku
    // k1, and not the k2 that the condition names.
    EXPECT_TRUE(xml.FindElem(L"item[@sku='k2']")) << "well-formed tail, not narrowing";
    EXPECT_STREQ(xml.GetAttrib(L"sku").GetString(), L"k1");
    // A path tail after / is accepted too, and this call finds an item after the one already
    // found.
    EXPECT_TRUE(xml.FindElem(L"item/@sku"));
    EXPECT_FALSE(xml.FindElem(L"note[x]")) << "bad form finds nothing";
    EXPECT_FALSE(xml.FindElem(L"note[")) << "bad form finds nothing";
    // The failed bad-form searches leave the position where note can still be found.
    EXPECT_TRUE(xml.FindElem(L"note"));
    EXPECT_FALSE(xml.FindElem(L"NOTE")) << "names compare with their case";
}

TEST(MarkupNavigate, FindNodeWalksEveryNodeKind) {
    CMarkup xml(kOrder);
    std::vector<int> types;
    std::vector<std::wstring> names;
    // With no type given, FindNode walks only the top level, not into order, and returns 0 when no
    // node is left.
    while (int type = xml.FindNode()) {
        types.push_back(type);
        names.push_back(xml.GetTagName().str());
    }
    // By position the kinds are: declaration, line break, comment, line break, root element, and
    // the line break after </order>. Each break between top-level nodes comes back as its own node
    // of type 4.
    const std::vector<int> expected{16, 4, 32, 4, 1, 4};
    EXPECT_EQ(types, expected);
    EXPECT_EQ(names[0], L"xml");
    EXPECT_EQ(names[2], L"#comment");
    EXPECT_EQ(names[4], L"order");

    xml.ResetPos();
    EXPECT_EQ(xml.FindNode(CMarkup::TypeComment), CMarkup::TypeComment);
    EXPECT_STREQ(xml.GetData().GetString(), L" order file ");
    EXPECT_TRUE(xml.FindElem()) << "the next element after a node";
    EXPECT_STREQ(xml.GetTagName().GetString(), L"order");
    xml.IntoElem();
    // Inside order the first node is the blank run before item, so asking for TypeElement skips it
    // and lands on the first item.
    EXPECT_EQ(xml.FindNode(CMarkup::TypeElement), CMarkup::TypeElement);
    xml.IntoElem();
    EXPECT_EQ(xml.FindNode(CMarkup::TypeText), CMarkup::TypeText);
    EXPECT_STREQ(xml.GetData().GetString(), L"Tea <green>");
    EXPECT_STREQ(xml.GetTagName().GetString(), L"#text");
    // After the single text node of the first item nothing is left at that level.
    EXPECT_EQ(xml.FindNode(), 0);

    xml.ResetPos();
    ASSERT_EQ(xml.FindNode(CMarkup::TypeProcessingInstruction), CMarkup::TypeProcessingInstruction);
    // A processing instruction's pseudo-attributes read like element attributes. Index 1 is
    // encoding because version comes first.
    EXPECT_STREQ(xml.GetAttrib(L"encoding").GetString(), L"UTF-8");
    EXPECT_STREQ(xml.GetAttribName(1).GetString(), L"encoding");
}

TEST(MarkupNavigate, ContentAndSubDocuments) {
    CMarkup xml(kOrder);
    xml.FindElem();
    xml.FindChildElem(L"note");
    // A child subdocument takes the blanks after the element up to the next tag, here the line
    // break and two spaces before <group>.
    EXPECT_STREQ(xml.GetChildSubDoc().GetString(), L"<note/>\r\n  ") << "blanks up to the next tag";
    xml.ResetChildPos();
    xml.FindChildElem(L"group");
    EXPECT_STREQ(xml.GetChildSubDoc().GetString(), L"<group><item sku=\"inner\"/></group>\r\n");
    xml.IntoElem();
    // GetElemContent gives only what lies between group's start and end tags.
    EXPECT_STREQ(xml.GetElemContent().GetString(), L"<item sku=\"inner\"/>");
    xml.OutOfElem();
    const std::wstring all = kOrder;
    // to ends after the 8 code units of </order>, so the root's subdocument stops at its end tag
    // and leaves out the final line break.
    const size_t from = all.find(L"<order"), to = all.find(L"</order>") + 8;
    EXPECT_EQ(xml.GetSubDoc().str(), all.substr(from, to - from)) << "no blanks at the end of the text";
}

TEST(MarkupNavigate, SavedPositions) {
    CMarkup xml(kOrder);
    xml.FindElem();
    xml.FindChildElem(L"note");
    // SavePos records the main position (order) and the child position (note) together under the
    // name, in the default map.
    EXPECT_TRUE(xml.SavePos(L"note"));
    xml.ResetChildPos();
    xml.FindChildElem(L"group");
    xml.IntoElem();
    // The second argument selects map 3, whose names are kept apart from the default map.
    EXPECT_TRUE(xml.SavePos(L"inGroup", 3));
    xml.ResetPos();
    EXPECT_TRUE(xml.RestorePos(L"note"));
    EXPECT_STREQ(xml.GetChildTagName().GetString(), L"note");
    EXPECT_STREQ(xml.GetTagName().GetString(), L"order");
    EXPECT_FALSE(xml.RestorePos(L"inGroup")) << "other map";
    EXPECT_TRUE(xml.RestorePos(L"inGroup", 3));
    // RestorePos brings back the main position too, so group is the parent again and its inner
    // item is a child.
    EXPECT_TRUE(xml.FindChildElem(L"item")) << "parent restored: group";
    EXPECT_FALSE(xml.RestorePos(L"unknown"));
    // An empty name cannot be saved.
    EXPECT_FALSE(xml.SavePos(MCD_CSTR()));
    EXPECT_TRUE(xml.SetMapSize(31, 5));
    // Names whose code units add up alike share a bucket and still stay apart.
    xml.ResetPos();
    xml.FindElem();
    // 'a'+'b' and 'b'+'a' both add up to 195. ab is saved while order has no child position yet.
    EXPECT_TRUE(xml.SavePos(L"ab", 5));
    xml.FindChildElem(L"item");
    EXPECT_TRUE(xml.SavePos(L"ba", 5));
    EXPECT_TRUE(xml.RestorePos(L"ab", 5));
    // ab comes back with its own empty child position, not the item saved under ba.
    EXPECT_STREQ(xml.GetChildTagName().GetString(), L"");
    EXPECT_STREQ(xml.GetTagName().GetString(), L"order");
    // Removing the element drops the positions inside it.
    xml.ResetPos();
    xml.FindElem();
    xml.FindChildElem(L"note");
    // note was saved in the default map at the start of the test, and removing that element makes
    // the name fail.
    xml.RemoveChildElem();
    EXPECT_FALSE(xml.RestorePos(L"note"));
}

TEST(MarkupNavigate, CopyAndAssignmentAreIndependent) {
    CMarkup a(kOrder);
    a.FindElem();
    a.FindChildElem(L"item");
    // The copy takes the document and both positions.
    CMarkup b(a);
    EXPECT_STREQ(b.GetChildAttrib(L"sku").GetString(), L"k1") << "positions copied";
    b.SetChildAttrib(L"sku", L"changed");
    EXPECT_STREQ(a.GetChildAttrib(L"sku").GetString(), L"k1");
    CMarkup c;
    c = b;
    // DumpTree resets and walks each object, so equal dumps show that the assignment carried over
    // b's changed sku.
    EXPECT_EQ(DumpTree(c), DumpTree(b));
}

}  // namespace
