// Documents of other origins (fixtures/): an XHTML page, a large drawing and a word-processing
// document part. Each is loaded, navigated, edited and saved; an unedited save gives back the
// same bytes, and an edited save differs only where the edit was made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utilvex/markup.h"
#include "xml_test_support.h"

namespace {

// Replaces only the first match. A fatal failure here returns from this helper alone, so the
// calling test goes on and then fails its byte comparison; the streamed `from` shows which text
// was missing.
void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Each search restarts one character past the last hit, so overlapping matches count: "aa" in
// "aaa" gives 2.
size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class Fixture : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(Fixture, UneditedSaveGivesTheSameBytes) {
    const std::string original = ReadBytes(FixturePath(GetParam()));
    ASSERT_FALSE(original.empty());
    CMarkup xml;
    ASSERT_TRUE(xml.Load(FixturePath(GetParam()))) << xml.GetError().str().c_str();
    // The test expects the error text to have no mention of "detection" once a file declaring its
    // encoding has loaded.
    EXPECT_EQ(xml.GetError().Find(L"detection"), -1) << "the encoding is declared";
    const std::wstring out = ScratchPath(L"same.xml");
    ASSERT_TRUE(xml.Save(out));
    // Byte equality covers everything a save could change: encoding, declaration, line ends,
    // entity forms and whitespace.
    EXPECT_EQ(ReadBytes(out), original);
}

INSTANTIATE_TEST_SUITE_P(All, Fixture, ::testing::Values(L"page.xhtml", L"drawing.svg", L"document.xml"));

TEST(FixtureXhtml, NavigateEditSave) {
    const std::wstring path = FixturePath(L"page.xhtml");
    CMarkup xml;
    ASSERT_TRUE(xml.Load(path));
    // The name is returned as the document spells it: "utf-8" here, "UTF-8" in the office part
    // below.
    EXPECT_STREQ(CMarkup::GetDeclaredEncoding(xml.GetDoc()).GetString(), L"utf-8");
    ASSERT_TRUE(xml.FindElem(L"html"));
    EXPECT_STREQ(xml.GetAttrib(L"xml:lang").GetString(), L"zh-CN");
    // After IntoElem, FindElem searches the children of html, while FindChildElem looks one level
    // lower again without moving the main position.
    xml.IntoElem();
    ASSERT_TRUE(xml.FindElem(L"head"));
    ASSERT_TRUE(xml.FindChildElem(L"title"));
    EXPECT_EQ(xml.GetChildData().str(), std::wstring(L"\u4E91\u624B\u673A \u2013 \u4F7F\u7528\u8BF4\u660E"));
    ASSERT_TRUE(xml.FindChildElem(L"script"));
    EXPECT_NE(xml.GetChildData().Find(L"e.style.display == 'none'"), -1) << "CDATA taken as it stands";
    ASSERT_TRUE(xml.FindElem(L"body"));
    xml.IntoElem();
    ASSERT_TRUE(xml.FindElem(L"div"));
    xml.IntoElem();
    ASSERT_TRUE(xml.FindElem(L"ul"));
    xml.IntoElem();
    std::vector<std::wstring> hrefs, texts;
    // Each FindElem moves to the next li sibling, and FindChildElem then searches that li's
    // children. When no li is left, the main position stays on the last li.
    while (xml.FindElem(L"li")) {
        ASSERT_TRUE(xml.FindChildElem(L"a"));
        hrefs.push_back(xml.GetChildAttrib(L"href").str());
        texts.push_back(xml.GetChildData().str());
    }
    EXPECT_EQ(hrefs,
              (std::vector<std::wstring>{L"index.html", L"download.html?lang=zh&os=win", L"manual.html"}));
    // The file holds "&amp;" here (see the expected bytes below); GetChildData gives the plain
    // ampersand.
    EXPECT_EQ(texts[2], std::wstring(L"\u8BF4\u660E & \u5E2E\u52A9"));
    // This lands on the last li (manual.html), as the expected bytes confirm.
    ASSERT_TRUE(xml.SetAttrib(L"class", L"current active"));
    // The new li goes in as the next sibling of the current one.
    ASSERT_TRUE(xml.AddElem(L"li", L"\u65B0"));
    xml.OutOfElem();
    // Two steps out: main is then the first div in body, so FindElem(L"div") moves on to the next
    // div.
    xml.OutOfElem();
    ASSERT_TRUE(xml.FindElem(L"div"));
    xml.IntoElem();
    ASSERT_TRUE(xml.FindElem(L"h1"));
    EXPECT_EQ(xml.GetData().str(), std::wstring(L"\u5F00\u59CB\u4F7F\u7528\u00A0\u00A9 2026"));
    ASSERT_TRUE(xml.FindElem(L"p"));
    EXPECT_STREQ(xml.GetData().GetString(), L"") << "mixed content with child elements";
    ASSERT_TRUE(xml.FindElem(L"img"));
    EXPECT_EQ(xml.GetAttrib(L"alt").str(), std::wstring(L"\u622A\u56FE \"1\""));

    const std::wstring out = ScratchPath(L"page.xhtml");
    ASSERT_TRUE(xml.Save(out));
    std::string expected = ReadBytes(path);
    // The original line keeps its "\n" end, and the added element is followed by "\r\n". The test
    // requires exactly these bytes.
    ReplaceOnce(expected,
                "<li class=\"current\"><a href=\"manual.html\">" + Utf8(L"\u8BF4\u660E") + " &amp; " +
                    Utf8(L"\u5E2E\u52A9") + "</a></li>\n",
                "<li class=\"current active\"><a href=\"manual.html\">" + Utf8(L"\u8BF4\u660E") + " &amp; " +
                    Utf8(L"\u5E2E\u52A9") + "</a></li>\n<li>" + Utf8(L"\u65B0") + "</li>\r\n");
    EXPECT_EQ(ReadBytes(out), expected);
}

TEST(FixtureSvg, LargeDrawing) {
    const std::wstring path = FixturePath(L"drawing.svg");
    const std::string bytes = ReadBytes(path);
    CMarkup xml;
    ASSERT_TRUE(xml.Load(path));
    ASSERT_TRUE(xml.FindElem(L"svg"));
    EXPECT_STREQ(xml.GetAttrib(L"viewBox").GetString(), L"0 0 2000 2000");
    xml.IntoElem();
    ASSERT_TRUE(xml.FindElem(L"defs"));
    xml.IntoElem();
    ASSERT_TRUE(xml.FindElem(L"style"));
    EXPECT_STREQ(xml.GetData().GetString(),
                 L" .c { fill: url(#g1); stroke: #333; } text > tspan { font-weight: bold; } ");
    // Back to the children of svg, with defs as the main position, so the g loop scans the
    // siblings after defs.
    xml.OutOfElem();
    size_t circles = 0, rects = 0, paths = 0, texts = 0, rows = 0;
    std::wstring lastTspan;
    while (xml.FindElem(L"g")) {
        ++rows;
        xml.IntoElem();
        // With no name, FindElem takes each element in turn, whatever its tag.
        while (xml.FindElem()) {
            const CString name = xml.GetTagName();
            if (name == L"circle") ++circles;
            if (name == L"rect") ++rects;
            if (name == L"path") ++paths;
            if (name == L"text") {
                ++texts;
                EXPECT_STREQ(xml.GetData().GetString(), L"");
                ASSERT_TRUE(xml.FindChildElem(L"tspan"));
                lastTspan = xml.GetChildData().str();
            }
        }
        xml.OutOfElem();
    }
    EXPECT_EQ(rows, 40u);
    // Counting start tags in the raw bytes checks that the walk reached every shape in the file,
    // not only those it expected.
    EXPECT_EQ(circles, CountOf(bytes, "<circle "));
    EXPECT_EQ(rects, CountOf(bytes, "<rect "));
    EXPECT_EQ(paths, CountOf(bytes, "<path "));
    EXPECT_EQ(texts, CountOf(bytes, "<text "));
    EXPECT_EQ(circles + rects + paths + texts, 4000u);
    EXPECT_EQ(lastTspan, L"#39");
    // FindElem searches forward from the last g, so a use element after the rows is found.
    ASSERT_TRUE(xml.FindElem(L"use"));
    EXPECT_STREQ(xml.GetAttrib(L"xlink:href").GetString(), L"#row0");

    // Remove the circles of row 5 and move row 0.
    xml.ResetPos();
    xml.FindElem();
    xml.IntoElem();
    // The first g after defs is row0, the one whose transform the expected bytes change.
    ASSERT_TRUE(xml.FindElem(L"g"));
    ASSERT_TRUE(xml.SetAttrib(L"transform", L"translate(5,0)"));
    // Five more matches reach the sixth g, checked to be row5.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(xml.FindElem(L"g"));
    EXPECT_STREQ(xml.GetAttrib(L"id").GetString(), L"row5");
    xml.IntoElem();
    int removed = 0;
    // RemoveElem leaves the position on the previous element, so the next FindElem(L"circle")
    // continues with the following circle rather than skipping one.
    while (xml.FindElem(L"circle")) {
        ASSERT_TRUE(xml.RemoveElem());
        ++removed;
    }
    const std::wstring out = ScratchPath(L"drawing.svg");
    ASSERT_TRUE(xml.Save(out));

    std::string expected = bytes;
    ReplaceOnce(expected, "<g id=\"row0\" transform=\"translate(0,0)\">",
                "<g id=\"row0\" transform=\"translate(5,0)\">");
    const size_t rowStart = expected.find("<g id=\"row5\"");
    size_t rowEnd = expected.find("</g>", rowStart);
    int expectedRemoved = 0;
    // Each circle is erased from its '<' up to the next '<' after its "/>", taking the blanks that
    // follow it. rowEnd shrinks by the same length so the bound stays on row5's "</g>". For
    // example, 40 bytes erased moves rowEnd back 40. The search restarts at `at` because the later
    // text has shifted there.
    for (size_t at = expected.find("<circle ", rowStart); at != std::string::npos && at < rowEnd;
         at = expected.find("<circle ", at)) {
        const size_t next = expected.find('<', expected.find("/>", at) + 2);
        expected.erase(at, next - at);
        rowEnd -= next - at;
        ++expectedRemoved;
    }
    EXPECT_EQ(removed, expectedRemoved);
    EXPECT_GT(removed, 0);
    EXPECT_EQ(ReadBytes(out), expected);
    CMarkup reread;
    EXPECT_TRUE(reread.Load(out));
    // The saved file, parsed again, must give the same tree as the edited object.
    EXPECT_EQ(DumpTree(reread), DumpTree(xml));
}

// Depth-first and in document order, so w:t texts come out as they read in the document, including
// those inside table cells.
void CollectTexts(CMarkup& xml, std::vector<std::wstring>& out) {
    while (xml.FindElem()) {
        if (xml.GetTagName() == L"w:t") out.push_back(xml.GetData().str());
        xml.IntoElem();
        CollectTexts(xml, out);
        xml.OutOfElem();
    }
}

TEST(FixtureOfficePart, NavigateEditSave) {
    const std::wstring path = FixturePath(L"document.xml");
    CMarkup xml;
    ASSERT_TRUE(xml.Load(path));
    EXPECT_STREQ(CMarkup::GetDeclaredEncoding(xml.GetDoc()).GetString(), L"UTF-8");
    std::vector<std::wstring> texts;
    CollectTexts(xml, texts);
    EXPECT_EQ(texts,
              (std::vector<std::wstring>{L"Quarterly report", L"\u9500\u552E\u989D ", L"\u589E\u957F 12%",
                                         L"Q1", L"1 024", L"Q2", L"2 048", L"A & B <draft> "}));
    xml.ResetPos();
    ASSERT_TRUE(xml.FindElem(L"w:document"));
    xml.IntoElem();
    ASSERT_TRUE(xml.FindElem(L"w:body"));
    xml.IntoElem();
    int paragraphs = 0;
    while (xml.FindElem(L"w:p")) ++paragraphs;
    EXPECT_EQ(paragraphs, 3);
    // Keeps w:body as parent and puts the main position back before its first child, so the search
    // for w:tbl starts over.
    xml.ResetMainPos();
    ASSERT_TRUE(xml.FindElem(L"w:tbl"));
    xml.IntoElem();
    // The first row is skipped unchecked. The cell, paragraph and run of the second row lead to
    // the w:t holding "Q2".
    xml.FindElem(L"w:tr");
    ASSERT_TRUE(xml.FindElem(L"w:tr"));
    xml.IntoElem();
    ASSERT_TRUE(xml.FindElem(L"w:tc"));
    xml.IntoElem();
    xml.FindElem(L"w:p");
    xml.IntoElem();
    xml.FindElem(L"w:r");
    ASSERT_TRUE(xml.FindChildElem(L"w:t"));
    ASSERT_TRUE(xml.SetChildData(L"Q2 (est.)"));
    xml.ResetPos();
    xml.FindElem();
    xml.IntoElem();
    xml.FindElem(L"w:body");
    xml.IntoElem();
    ASSERT_TRUE(xml.FindElem(L"w:sectPr"));
    ASSERT_TRUE(xml.FindChildElem(L"w:pgSz"));
    // Integer values are written as decimal text. Swapping w:w and w:h keeps the attribute order,
    // as the expected replacement shows.
    ASSERT_TRUE(xml.SetChildAttrib(L"w:w", 16838));
    ASSERT_TRUE(xml.SetChildAttrib(L"w:h", 11906));
    const std::wstring out = ScratchPath(L"document.xml");
    ASSERT_TRUE(xml.Save(out));
    std::string expected = ReadBytes(path);
    ReplaceOnce(expected, "<w:t>Q2</w:t>", "<w:t>Q2 (est.)</w:t>");
    ReplaceOnce(expected, "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>", "<w:pgSz w:w=\"16838\" w:h=\"11906\"/>");
    EXPECT_EQ(ReadBytes(out), expected);
}

}  // namespace
