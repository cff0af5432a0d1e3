// The label mark-up: colour runs and line breaks; everything else stays text.
#include <gtest/gtest.h>

#include "ui/image_desc.h"
#include "ui/markup.h"

namespace {

// Default colour given to ParseMarkup; every run outside a colour tag and every line-break run is
// expected to carry it.
constexpr unsigned long kDefault = 0xFF000000;

// One expected run: a line-break run has empty text and the default colour, and a text run has
// lineBreak false.
struct Run {
    std::string text;
    unsigned long color;
    bool lineBreak;
};

struct MarkupCase {
    const char* input;
    std::vector<Run> runs;
};

// The table shows the rules. Six hex digits gain an opaque 0xFF top byte, and eight digits keep
// theirs. A nested tag's close restores the outer colour. A stray close only splits the text.
// Unknown or malformed tags stay literal, though "<c red>x</c>" loses its close tag. An
// unterminated tag stays text. Empty input gives no runs.
const MarkupCase kCases[] = {
    {"plain", {{"plain", kDefault, false}}},
    {"a<c #FF0000>12</c>b", {{"a", kDefault, false}, {"12", 0xFFFF0000, false}, {"b", kDefault, false}}},
    {"x<n>y", {{"x", kDefault, false}, {"", kDefault, true}, {"y", kDefault, false}}},
    {"<c #80112233>half</c>", {{"half", 0x80112233, false}}},
    {"<c #00FF00>open to the end", {{"open to the end", 0xFF00FF00, false}}},
    {"<c #0000FF>o<c #FF0000>i</c>o</c>",
     {{"o", 0xFF0000FF, false}, {"i", 0xFFFF0000, false}, {"o", 0xFF0000FF, false}}},
    {"stray</c>end", {{"stray", kDefault, false}, {"end", kDefault, false}}},
    {"<b>bold</b>", {{"<b>bold</b>", kDefault, false}}},
    {"<c red>x</c>", {{"<c red>x", kDefault, false}}},
    {"a < b > c", {{"a < b > c", kDefault, false}}},
    {"unclosed <c #FF0000", {{"unclosed <c #FF0000", kDefault, false}}},
    {"共<c #FF0000>3</c>台<n>设备",
     {{"共", kDefault, false},
      {"3", 0xFFFF0000, false},
      {"台", kDefault, false},
      {"", kDefault, true},
      {"设备", kDefault, false}}},
    {"", {}},
};

class MarkupTable : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupTable, SplitsIntoRuns) {
    const MarkupCase& c = GetParam();
    std::vector<ui::MarkupRun> runs = ui::ParseMarkup(c.input, kDefault);
    // ASSERT stops the case on a count mismatch, so the loop below never indexes past the expected
    // vector.
    ASSERT_EQ(runs.size(), c.runs.size()) << c.input;
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].text, c.runs[i].text) << c.input << " run " << i;
        EXPECT_EQ(runs[i].color, c.runs[i].color) << c.input << " run " << i;
        EXPECT_EQ(runs[i].lineBreak, c.runs[i].lineBreak) << c.input << " run " << i;
    }
}

// ValuesIn makes one test instance per table entry.
INSTANTIATE_TEST_SUITE_P(Cases, MarkupTable, ::testing::ValuesIn(kCases));

// Colour tags are dropped and <n> becomes a newline.
TEST(Markup, StripKeepsTextAndBreaks) {
    EXPECT_EQ(ui::StripMarkup("已选设备数量超出<c #FF0000>3</c>台<n>请重新配置"),
              "已选设备数量超出3台\n请重新配置");
}

TEST(ImageDescription, PlainPathAndAttributes) {
    // With no attribute syntax the whole string is the file path, and no source rectangle is set.
    ui::ImageDesc plain = ui::ParseImageDesc("common\\close.png");
    EXPECT_EQ(plain.file, "common\\close.png");
    EXPECT_FALSE(plain.hasSource);
    ui::ImageDesc full =
        ui::ParseImageDesc("file='script\\qrico.png' source='0,0,30,18' dest='3,3,33,21' fade='128'");
    EXPECT_EQ(full.file, "script\\qrico.png");
    ASSERT_TRUE(full.hasSource);
    ASSERT_TRUE(full.hasDest);
    EXPECT_EQ(full.source.right, 30);
    EXPECT_EQ(full.dest.left, 3);
    EXPECT_EQ(full.dest.bottom, 21);
    EXPECT_EQ(full.fade, 128);
    // A rectangle with only two numbers is rejected (hasDest false), while the other attributes
    // still parse.
    ui::ImageDesc broken = ui::ParseImageDesc("file='x.png' dest='1,2'");
    EXPECT_EQ(broken.file, "x.png");
    EXPECT_FALSE(broken.hasDest);
}

}  // namespace
