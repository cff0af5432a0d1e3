// Parsing: well-formedness and the readable fault messages, for sound and damaged documents.
#include <gtest/gtest.h>

#include "utilvex/markup.h"

namespace {

// One table row holds the text given to SetDoc, whether it parses as well-formed, and the exact
// first fault message, which is empty when the text is well-formed.
struct ParseCase {
    const wchar_t* doc;
    bool wellFormed;
    const wchar_t* error;  // GetError after SetDoc
};

class ParseFaults : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFaults, WellFormednessAndMessage) {
    const ParseCase& c = GetParam();
    CMarkup xml;
    // SetDoc returns the well-formedness of the text, and IsWellFormed must agree with it
    // afterwards.
    EXPECT_EQ(xml.SetDoc(c.doc), c.wellFormed) << CString(c.doc).str().c_str();
    EXPECT_EQ(xml.IsWellFormed(), c.wellFormed);
    EXPECT_STREQ(xml.GetError().GetString(), c.error);
    EXPECT_EQ(xml.GetDoc(), CString(c.doc)) << "the parser never changes the text";
}

// Offsets count wide code units to the '<' of the tag at fault. In <a><b></a>, the start tag b is
// at 3 and the </a> it meets is at 6. In the DOCTYPE row, offset 14 is the x inside the brackets.
// The long well-formed row accepts an internal subset with an element declaration, a comment and
// %p;. The last row shows that end tags compare with case by default.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseFaults,
    ::testing::Values(
        ParseCase{L"<a/><b/>", false, L"root element has sibling"}, ParseCase{L"", false, L"no root element"},
        ParseCase{L"  just text  ", false, L"no root element"},
        ParseCase{L"<a></b></a>", false, L"lone end tag 'b' at offset 3"},
        ParseCase{L"<a><b></a>", false, L"start tag 'b' at offset 3 expecting end tag at offset 6"},
        ParseCase{L"<a><b>", false, L"start tag 'b' at offset 3 expecting end tag at offset 6"},
        ParseCase{L"<a><1/></a>", false, L"tag syntax error at offset 3 expecting tag name / ! or ?"},
        ParseCase{L"<a><!x></a>", false, L"tag syntax error at offset 3 expecting 'DOCTYPE' [ or -"},
        ParseCase{L"<a><!-x></a>", false, L"tag syntax error at offset 3 expecting - to begin comment"},
        ParseCase{L"<a><![CDAT[x]]></a>", false, L"tag syntax error at offset 3 expecting 'CDATA'"},
        ParseCase{L"<!DOCTYPE a [ x ]><a/>", false,
                  L"tag syntax error at offset 14 expecting markup declaration"},
        ParseCase{L"<a><!-- never closed", false, L"unterminated tag at offset 3"},
        ParseCase{L"<a><![CDATA[ never closed", false, L"unterminated tag at offset 3"},
        ParseCase{L"<a x='1", false, L"unterminated tag at offset 0"},
        ParseCase{L"<a></a", false, L"unterminated tag at offset 3"},
        ParseCase{L"<a><?pi never closed</a>", false, L"unterminated tag at offset 3"},
        ParseCase{L"<a>x</a><", false, L"unterminated tag at offset 8"},
        ParseCase{L"<a><b><c></a>", false, L"start tag 'c' at offset 6 expecting end tag at offset 9"},
        ParseCase{L"<?xml version=\"1.0\"?>\r\n<!DOCTYPE a [<!ELEMENT a ANY><!-- x -->%p;]>\r\n"
                  L"<!-- c --><a x='1' y=\"2\">t<![CDATA[<>]]><b/></a>\r\n",
                  true, L""},
        ParseCase{L"<a>&lt;&amp;&#x41;</a>", true, L""},
        ParseCase{L"<A></a>", false, L"lone end tag 'a' at offset 3"}));

// In this text the stray </x> is at 3, <b> at 7 meets </a> at 10, and <c/> follows the root.
// GetError names only the first fault, while GetResult lists all three as elements.
TEST(MarkupParse, OnlyTheFirstParseFaultGivesAMessage) {
    CMarkup xml;
    EXPECT_FALSE(xml.SetDoc(L"<a></x><b></a><c/>"));
    EXPECT_STREQ(xml.GetError().GetString(), L"lone end tag 'x' at offset 3");
    // ...but every fault is on record.
    const CString result = xml.GetResult();
    EXPECT_NE(result.Find(L"<lone_end_tag tagname=\"x\" offset=\"3\"/>"), -1) << result.str().c_str();
    EXPECT_NE(result.Find(L"<unended_start_tag tagname=\"b\" offset=\"7\" offset2=\"10\"/>"), -1);
    EXPECT_NE(result.Find(L"<root_has_sibling/>"), -1);
}

TEST(MarkupParse, IgnoreCaseFlagMatchesEndTagsWithoutCase) {
    // The flag is given at construction, before SetDoc. It covers end-tag matching and also the
    // names that FindElem and FindChildElem compare.
    CMarkup xml(CMarkup::DocIgnoreCase);
    EXPECT_TRUE(xml.SetDoc(L"<A><b></B></a>"));
    EXPECT_TRUE(xml.FindElem(L"a"));
    EXPECT_TRUE(xml.FindChildElem(L"B"));
}

TEST(MarkupParse, DamagedDocumentStaysUsable) {
    CMarkup xml;
    // b and c are never closed, so SetDoc reports a fault. The tree still nests c in b and b in r
    // for navigation and editing.
    EXPECT_FALSE(xml.SetDoc(L"<r><a>1</a><b><c>2</r>"));
    ASSERT_TRUE(xml.FindElem(L"r"));
    ASSERT_TRUE(xml.FindChildElem(L"a"));
    EXPECT_STREQ(xml.GetChildData().GetString(), L"1");
    ASSERT_TRUE(xml.FindChildElem(L"b"));
    xml.IntoElem();
    ASSERT_TRUE(xml.FindChildElem(L"c"));
    EXPECT_STREQ(xml.GetChildData().GetString(), L"2");
    // Adding to the damaged tree still writes the new element into the document text.
    EXPECT_TRUE(xml.AddChildElem(L"d", L"new"));
    EXPECT_NE(xml.GetDoc().Find(L"<d>new</d>"), -1);
}

TEST(MarkupParse, LargeIndexAcrossSegments) {
    // More elements than one index segment holds (65,536).
    std::wstring doc = L"<r>";
    // 70,000 empty items push the index past one segment. Reading n = 69999 last shows that the
    // order holds across the segment boundary.
    for (int i = 0; i < 70000; ++i) doc += L"<i n=\"" + std::to_wstring(i) + L"\"/>";
    doc += L"</r>";
    CMarkup xml;
    ASSERT_TRUE(xml.SetDoc(doc.c_str()));
    ASSERT_TRUE(xml.FindElem());
    int count = 0;
    CString last;
    while (xml.FindChildElem(L"i")) {
        ++count;
        last = xml.GetChildAttrib(L"n");
    }
    EXPECT_EQ(count, 70000);
    EXPECT_STREQ(last.GetString(), L"69999");
}

}  // namespace
