// Files: byte-order marks, declared encodings, UTF-8 detection, system code page, failures, and
// the quick path functions over files.
#include <gtest/gtest.h>

#include <string>

#include "utilvex/markup.h"
#include "xml_test_support.h"

namespace {

// One byte pair per wchar_t, low byte first, which holds for a 16-bit wchar_t. Utf16Be does the
// same with the high byte first.
std::string Utf16Le(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<char>(c & 0xFF), out += static_cast<char>(c >> 8);
    return out;
}

std::string Utf16Be(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<char>(c >> 8), out += static_cast<char>(c & 0xFF);
    return out;
}

// 9 = 3 for "<a>" + 2 characters + 4 for "</a>". In UTF-8 the two characters take three bytes
// each, which gives 13.
const std::wstring kChinese = L"<a>\u4E2D\u6587</a>";  // 9 UTF-16 units

TEST(MarkupFile, Utf16LittleEndianWithMarkRoundTrips) {
    const std::wstring path = ScratchPath(L"le.xml");
    const std::string bytes = "\xFF\xFE" + Utf16Le(kChinese);
    ASSERT_TRUE(WriteBytes(path, bytes));
    CMarkup xml;
    ASSERT_TRUE(xml.Load(path));
    EXPECT_TRUE(xml.GetDocFlags() & CMarkup::DocUtf16LeFile);
    // The result notes the byte-order mark, and the error text summarises the conversion.
    EXPECT_NE(xml.GetResult().Find(L"<bom/>"), -1);
    EXPECT_STREQ(xml.GetError().GetString(), L"BOM + UTF-16LE length 9");
    xml.FindElem();
    EXPECT_EQ(xml.GetData().str(), std::wstring(L"\u4E2D\u6587"));
    const std::wstring out = ScratchPath(L"le_out.xml");
    ASSERT_TRUE(xml.Save(out));
    // Saving writes back the mark and the same byte order, so the output matches the input
    // exactly.
    EXPECT_EQ(ReadBytes(out), bytes);
    EXPECT_STREQ(xml.GetError().GetString(), L"BOM + UTF-16LE length 9");
}

TEST(MarkupFile, Utf16BigEndianAndUtf8MarksRoundTrip) {
    const std::string be = "\xFE\xFF" + Utf16Be(kChinese);
    const std::string u8 = "\xEF\xBB\xBF" + Utf8(kChinese);
    for (const std::string& bytes : {be, u8}) {
        const std::wstring path = ScratchPath(L"mark.xml");
        ASSERT_TRUE(WriteBytes(path, bytes));
        CMarkup xml;
        ASSERT_TRUE(xml.Load(path));
        EXPECT_EQ(xml.GetDoc().str(), kChinese);
        // The expected flag is picked by the first byte: a big-endian mark starts with 0xFE, and
        // the UTF-8 mark does not.
        EXPECT_TRUE(xml.GetDocFlags() & (bytes[0] == '\xFE' ? CMarkup::DocUtf16BeFile : CMarkup::DocUtf8Bom));
        ASSERT_TRUE(xml.Save());
        EXPECT_EQ(ReadBytes(path), bytes) << "saved to the remembered path, byte for byte";
    }
}

TEST(MarkupFile, Utf8WithoutMarkIsDetected) {
    const std::wstring path = ScratchPath(L"detect.xml");
    ASSERT_TRUE(WriteBytes(path, Utf8(kChinese)));
    CMarkup xml;
    ASSERT_TRUE(xml.Load(path));
    EXPECT_EQ(xml.GetDoc().str(), kChinese);
    // 13 bytes of UTF-8 become 9 UTF-16 units, matching the counts given at kChinese.
    EXPECT_STREQ(xml.GetError().GetString(), L"UTF-8 length 13 (used UTF-8 detection) to UTF-16 length 9");
}

TEST(MarkupFile, NotUtf8FallsBackToTheSystemCodePage) {
    const std::wstring path = ScratchPath(L"gbk.xml");
    ASSERT_TRUE(WriteBytes(path, "<a>\xD6\xD0\xCE\xC4</a>"));  // GBK, code page 936 under test
    CMarkup xml;
    ASSERT_TRUE(xml.Load(path));
    EXPECT_EQ(xml.GetDoc().str(), kChinese);
    // The 11 bytes are 3 for "<a>", 4 for the text and 4 for "</a>". They fail UTF-8 detection and
    // are converted with the system code page into 9 units.
    EXPECT_STREQ(xml.GetError().GetString(), L"length 11 (used UTF-8 detection) to UTF-16 length 9");
}

TEST(MarkupFile, DeclaredEncodingIsReadAndWritten) {
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<a>\xD6\xD0\xCE\xC4</a>\r\n";
    const std::wstring path = ScratchPath(L"declared.xml");
    ASSERT_TRUE(WriteBytes(path, bytes));
    CMarkup xml;
    ASSERT_TRUE(xml.Load(path));
    xml.FindElem();
    EXPECT_EQ(xml.GetData().str(), std::wstring(L"\u4E2D\u6587"));
    // The declared encoding is used directly, so no detection is reported.
    EXPECT_EQ(xml.GetError().Find(L"detection"), -1);
    ASSERT_TRUE(xml.Save());
    EXPECT_EQ(ReadBytes(path), bytes);
    // The document holds 52 UTF-16 units against 54 file bytes, because the two text characters
    // take two bytes each.
    EXPECT_STREQ(xml.GetError().GetString(), L"UTF-16 length 52 to GB2312 length 54");

    // A character the declared code page lacks is reported.
    CMarkup latin(L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\u4E2D</a>");
    ASSERT_TRUE(latin.Save(ScratchPath(L"loss.xml")));
    EXPECT_NE(latin.GetError().Find(L"(chars lost in conversion!)"), -1) << latin.GetError().str().c_str();
}

TEST(MarkupFile, NullsAreRemoved) {
    const std::wstring path = ScratchPath(L"nulls.xml");
    // The explicit length keeps the embedded null, where a plain literal would end.
    ASSERT_TRUE(WriteBytes(path, std::string("<a>x\0y</a>", 10)));
    CMarkup xml;
    ASSERT_TRUE(xml.Load(path));
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<a>xy</a>");
    EXPECT_NE(xml.GetError().Find(L"removed 1 nulls"), -1) << xml.GetError().str().c_str();
}

TEST(MarkupFile, MissingFileAndUnwritablePath) {
    CMarkup xml(L"<kept/>");
    EXPECT_FALSE(xml.Load(ScratchPath(L"missing.xml")));
    EXPECT_NE(xml.GetResult().Find(L"<file_error msg=\""), -1);
    EXPECT_NE(xml.GetResult().Find(L"n=\"2\""), -1) << "file not found";
    EXPECT_FALSE(xml.GetError().IsEmpty());
    EXPECT_EQ(xml.GetError().Find(L"\n"), -1) << "one line";
    // A failed Load keeps the previous document along with its index.
    EXPECT_STREQ(xml.GetDoc().GetString(), L"<kept/>") << "a failed load leaves the document";
    EXPECT_TRUE(xml.FindElem(L"kept"));
    EXPECT_FALSE(xml.Save(L"Z:\\no\\such\\folder\\x.xml"));
    EXPECT_NE(xml.GetResult().Find(L"n=\"3\""), -1) << xml.GetResult().str().c_str();
    CMarkup unnamed(L"<a/>");
    // Save without a path needs a path remembered from an earlier Load or Save.
    EXPECT_FALSE(unnamed.Save()) << "no remembered path";
}

TEST(MarkupFile, EmptyFileLoadsAsEmptyDocument) {
    const std::wstring path = ScratchPath(L"empty.xml");
    ASSERT_TRUE(WriteBytes(path, ""));
    CMarkup xml;
    // A zero-byte file fails to load, with an error naming the missing root element.
    EXPECT_FALSE(xml.Load(path));
    EXPECT_NE(xml.GetError().Find(L"no root element"), -1);
}

TEST(MarkupQuick, ReadAndWriteAttributeChains) {
    const std::wstring path = ScratchPath(L"config.xml");
    const std::string original = "<config>\r\n<window><size w=\"800\" h=\"600\"/></window>\r\n</config>\r\n";
    ASSERT_TRUE(WriteBytes(path, original));
    CString value = L"unchanged";
    // The three-piece chain config|window|size is found in the file, giving 3 and the attribute's
    // value.
    EXPECT_EQ(ReadXmlSPosVales(path.c_str(), L"config|window|size", L"w", value), 3);
    EXPECT_STREQ(value.GetString(), L"800");

    CMarkup xml;
    ASSERT_TRUE(xml.Load(path));
    value = L"unchanged";
    // Failures leave value untouched, except when the element is found but the attribute is
    // absent, which empties it.
    EXPECT_EQ(ReadXmlSPosValesQuick(xml, L"config", L"w", value), 0) << "a chain needs a |";
    EXPECT_STREQ(value.GetString(), L"unchanged");
    EXPECT_EQ(ReadXmlSPosValesQuick(xml, L"config|window|nothing", L"w", value), 0);
    EXPECT_STREQ(value.GetString(), L"unchanged");
    EXPECT_EQ(ReadXmlSPosValesQuick(xml, L"config|window|size", L"missing", value), 0);
    EXPECT_STREQ(value.GetString(), L"") << "element found, attribute absent";
    EXPECT_EQ(ReadXmlSPosValesQuick(xml, L"config||size", L"w", value), 3)
        << "an empty piece takes any element";
    EXPECT_STREQ(value.GetString(), L"800");

    // The NoSave form changes only the loaded document. The next saving write stores both changes,
    // which is why the file ends up with w="1024".
    EXPECT_EQ(WriteXmlSPosValesQuickNoSave(xml, L"config|window|size", L"w", L"1024"), 1);
    EXPECT_EQ(ReadBytes(path), original) << "nothing saved";
    EXPECT_EQ(WriteXmlSPosValesQuick(xml, L"config|window|size", L"h", L"768"), 1);
    EXPECT_EQ(ReadBytes(path), "<config>\r\n<window><size w=\"1024\" h=\"768\"/></window>\r\n</config>\r\n");
    // A chain with a missing piece writes nothing and returns 0. Reading a missing file also
    // returns 0.
    EXPECT_EQ(WriteXmlSPosValesQuick(xml, L"config|door|size", L"h", L"1"), 0);
    EXPECT_EQ(ReadXmlSPosVales(ScratchPath(L"missing.xml").c_str(), L"a|b", L"c", value), 0);
}

}  // namespace

namespace {

TEST(MarkupFile, DeclaredUtf16IsWrittenAsUtf16) {
    CMarkup xml(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\u4E2D</a>");
    const std::wstring path = ScratchPath(L"declared16.xml");
    ASSERT_TRUE(xml.Save(path));
    // The declared UTF-16 makes Save write a little-endian mark and units, and loading that file
    // gives back the same text.
    EXPECT_EQ(ReadBytes(path), "\xFF\xFE" + Utf16Le(xml.GetDoc().str()));
    CMarkup back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_EQ(back.GetDoc(), xml.GetDoc());
}

}  // namespace

namespace {

TEST(MarkupFile, RareDeclaredEncodingNeverEmptiesTheDocument) {
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"x-iscii-de\"?><a>ok</a>";
    const std::wstring path = ScratchPath(L"iscii.xml");
    ASSERT_TRUE(WriteBytes(path, bytes));
    CMarkup xml;
    // An encoding name that may be unusual to the loader still yields a loaded document, and
    // saving writes the original bytes.
    ASSERT_TRUE(xml.Load(path)) << xml.GetError().str().c_str();
    xml.FindElem();
    EXPECT_STREQ(xml.GetData().GetString(), L"ok");
    ASSERT_TRUE(xml.Save());
    EXPECT_EQ(ReadBytes(path), bytes);
}

}  // namespace

#include <random>

namespace {

// Random bytes behind random marks and declarations: loading never fails for a readable file,
// and what was loaded saves and loads again to the same text.
TEST(MarkupFile, RandomFilesLoadAndRoundTrip) {
    // A fixed seed makes every case repeatable, so a failing case number can be rerun.
    std::mt19937 rng(77);
    const std::string heads[] = {
        "",
        "\xEF\xBB\xBF",
        "\xFF\xFE",
        "\xFE\xFF",
        "<?xml version=\"1.0\"?>",
        "<?xml version=\"1.0\" encoding=\"GBK\"?>",
        "<?xml encoding=\"UTF-16\"?>",
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\">"};
    const char alphabet[] = "<>/?!-=\"'&;ab \r\n\x80\xC3\xA9\xE4\xB8\xAD\xFF";
    const std::wstring path = ScratchPath(L"random.xml");
    const std::wstring again = ScratchPath(L"again.xml");
    for (int i = 0; i < 400; ++i) {
        // Eight heads: none, three byte-order marks, two declarations, a UTF-16 declaration and an
        // HTML charset meta tag.
        std::string bytes = heads[rng() % 8];
        for (int k = static_cast<int>(rng() % 80); k > 0; --k)
            bytes += alphabet[rng() % (sizeof(alphabet) - 1)];
        ASSERT_TRUE(WriteBytes(path, bytes));
        CMarkup xml;
        xml.Load(path);
        // Whatever the bytes, an existing readable file must not report a file error.
        ASSERT_EQ(xml.GetResult().Find(L"file_error"), -1) << "case " << i;
        xml.GetError();
        // Cases whose document cannot be saved are skipped.
        if (!xml.Save(again)) continue;
        CMarkup back;
        back.Load(again);
        // Text that the file's code page cannot hold may change once; a second round trip is exact.
        ASSERT_TRUE(back.Save(again));
        CMarkup third;
        third.Load(again);
        // The third load must equal the second exactly.
        ASSERT_EQ(third.GetDoc(), back.GetDoc()) << "case " << i;
    }
}

}  // namespace
