// Settings descriptions: reading the tabs and controls, and writing the saved form byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripts/ui_description.h"
#include "tests/scripts/ui_test_text.h"

namespace ui_description {
namespace {

using ui_test::G;

// The saved form of a description with every kind of control and property, written by hand.
const wchar_t kCanonical[] =
    L"界面:\n{\n"
    L"基本设置:{\n"
    L"输入框:{\n名称:\"user\",\n初始文本:\"abc\",\n提示内容:\"请输入账号\",\n仅输入数字:false,\n"
    L"最大输入长度:20,\n文字大小:12,\n高度:30,\n宽度:200,\n},\n"
    L"多选框:{\n名称:\"auto\",\n提示内容:\"自动登录\",\n选中:true,\n点击响应:\"onAuto\",\n文字大小:12,\n},\n"
    L"下拉框:{\n名称:\"mode\",\n初始选项:1,\n选项:[\"慢\",\"中\",\"快\"]]\n点击响应:\"onMode\",\n},\n"
    L"文字框:{\n名称:\"tip\",\n显示内容:\"说明: 先登录\",\n宽度:100,\n},\n"
    L"按钮:{\n名称:\"go\",\n显示内容:\"开始\",\n点击响应:\"onGo\",\n高度:29,\n},\n"
    L"水平布局:{\n"
    L"输入框:{\n名称:\"count\",\n初始文本:\"5\",\n提示内容:\"\",\n仅输入数字:true,\n},\n"
    L"文字框:{\n名称:\"\",\n显示内容:\"次\",\n},\n"
    L"},\n"
    L"},\n"
    L"高级:{\n},\n"
    L"\n}";

TEST(UiDescription, KindKeysAreTheGbkWords) {
    EXPECT_STREQ(KindKey(ControlKind::Edit), "\xCA\xE4\xC8\xEB\xBF\xF2");
    EXPECT_STREQ(KindKey(ControlKind::CheckBox), "\xB6\xE0\xD1\xA1\xBF\xF2");
    EXPECT_STREQ(KindKey(ControlKind::ComboBox), "\xCF\xC2\xC0\xAD\xBF\xF2");
    EXPECT_STREQ(KindKey(ControlKind::Label), "\xCE\xC4\xD7\xD6\xBF\xF2");
    EXPECT_STREQ(KindKey(ControlKind::Button), "\xB0\xB4\xC5\xA5");
    EXPECT_STREQ(KindKey(ControlKind::HorizontalLayout), "\xCB\xAE\xC6\xBD\xB2\xBC\xBE\xD6");
    // FrameDescription puts the body between a fixed head ending in ":\n{\n" and a closing "\n}",
    // and adds nothing else.
    EXPECT_EQ(FrameDescription("x"), "\xBD\xE7\xC3\xE6:\n{\nx\n}");
}

TEST(UiDescription, CanonicalTextReadsIntoItsControls) {
    const Description description = ReadDescription(G(kCanonical));
    ASSERT_EQ(description.tabs.size(), 2u);
    EXPECT_EQ(description.tabs[0].name, G(L"基本设置"));
    EXPECT_EQ(description.tabs[1].name, G(L"高级"));
    EXPECT_TRUE(description.tabs[1].controls.empty());
    const std::vector<Control>& c = description.tabs[0].controls;
    // The horizontal layout counts as one control of the tab, and its two members sit in its
    // children.
    ASSERT_EQ(c.size(), 6u);

    EXPECT_EQ(c[0].kind, ControlKind::Edit);
    EXPECT_EQ(c[0].name, "user");
    EXPECT_EQ(c[0].text, "abc");
    EXPECT_EQ(c[0].placeholder, G(L"请输入账号"));
    EXPECT_FALSE(c[0].digitsOnly);
    EXPECT_EQ(c[0].MaxChars(), 20);

    EXPECT_EQ(c[1].kind, ControlKind::CheckBox);
    EXPECT_EQ(c[1].text, G(L"自动登录"));
    EXPECT_TRUE(c[1].checked);

    EXPECT_EQ(c[2].kind, ControlKind::ComboBox);
    EXPECT_EQ(c[2].items, (std::vector<std::string>{G(L"慢"), G(L"中"), G(L"快")}));
    EXPECT_EQ(c[2].selectedIndex, 1);

    EXPECT_EQ(c[3].kind, ControlKind::Label);
    EXPECT_EQ(c[3].text, G(L"说明: 先登录"));
    EXPECT_EQ(c[4].kind, ControlKind::Button);
    EXPECT_EQ(c[4].text, G(L"开始"));
    // The button's click response and height are not parsed into fields but kept as text in saved
    // form, each ending with ",\n".
    EXPECT_EQ(c[4].extraProps, G(L"点击响应:\"onGo\",\n高度:29,\n"));

    EXPECT_EQ(c[5].kind, ControlKind::HorizontalLayout);
    ASSERT_EQ(c[5].children.size(), 2u);
    EXPECT_EQ(c[5].children[0].name, "count");
    EXPECT_TRUE(c[5].children[0].digitsOnly);
    EXPECT_EQ(c[5].children[0].MaxChars(), 0);
    EXPECT_EQ(c[5].children[1].text, G(L"次"));
}

// Reading and then writing the canonical text gives back the same bytes, so the writer's property
// order and layout match this text exactly.
TEST(UiDescription, CanonicalTextWritesBackUnchanged) {
    const std::string canonical = G(kCanonical);
    EXPECT_EQ(WriteDescription(ReadDescription(canonical)), canonical);
}

TEST(UiDescription, HandWrittenFormTakesTheSavedForm) {
    // Loose spacing, carriage returns, keys in another order, a comment, an unknown property and
    // an unknown control: the saved form has the fixed order, the kept properties in table order,
    // and nothing of the unknown ones.
    const std::string text = G(
        L"前言 {\r\n 页一 : {\r\n"
        L"  注释:\"这是说明\",\r\n"
        L"  输入框 : {\r\n\t宽度:80,\r\n\t\"名称\":\"user\",\r\n\t颜色:red,\r\n\t文字大小:14,\r\n\t初始文本:\"a b\"\r\n  },\r\n"
        L"  滑块:{名称:\"s\"},\r\n"
        L"  下拉框:{点击响应:pick, 选项:[\"A\", \"B\"], 初始选项:1, 名称:\"m\"}\r\n"
        L" }\r\n} trailing text");
    // The empty placeholder and the false digits-only flag are written even though the input had
    // neither. The bare pick gains quotation marks, the quoted key "名称" reads as the plain key,
    // and everything before the first brace and after the last is dropped.
    const std::string expected = G(
        L"界面:\n{\n页一:{\n"
        L"输入框:{\n名称:\"user\",\n初始文本:\"a b\",\n提示内容:\"\",\n仅输入数字:false,\n文字大小:14,\n宽度:80,\n},\n"
        L"下拉框:{\n名称:\"m\",\n初始选项:1,\n选项:[\"A\", \"B\"]]\n点击响应:\"pick\",\n},\n"
        L"},\n\n}");
    const Description description = ReadDescription(text);
    EXPECT_EQ(WriteDescription(description), expected);
    ASSERT_EQ(description.tabs.size(), 1u);
    ASSERT_EQ(description.tabs[0].controls.size(), 2u);
    // The items hold the words without quotation marks, while the saved items line keeps the
    // input's own spacing.
    EXPECT_EQ(description.tabs[0].controls[1].items, (std::vector<std::string>{"A", "B"}));
}

// The behaviours a user sees, one row each: a description, a change the settings window makes,
// and the saved text that must follow.
TEST(UiDescription, EditorRoundTripTable) {
    // Each row reads a one-tab, one-control description, makes its change through a captureless
    // lambda taken as a function pointer, and compares the whole written text.
    struct Case {
        const char* what;
        std::wstring tabBody;
        void (*change)(Control*);
        std::wstring savedTabBody;
    } cases[] = {
        {"edit text", L"输入框:{名称:\"user\",初始文本:\"abc\"}", [](Control* c) { c->text = "xyz"; },
         L"输入框:{\n名称:\"user\",\n初始文本:\"xyz\",\n提示内容:\"\",\n仅输入数字:false,\n},\n"},
        {"check box", L"多选框:{名称:\"c\",选中:true}", [](Control* c) { c->checked = false; },
         L"多选框:{\n名称:\"c\",\n提示内容:\"\",\n选中:false,\n},\n"},
        {"drop-down", L"下拉框:{名称:\"d\",选项:[\"A\",\"B\",\"C\"],初始选项:1}",
         [](Control* c) { c->selectedIndex = 2; },
         L"下拉框:{\n名称:\"d\",\n初始选项:2,\n选项:[\"A\",\"B\",\"C\"]]\n},\n"},
        {"kept sizes", L"文字框:{宽度:3,高度:2,文字大小:1,显示内容:\"t\",名称:\"n\"}", [](Control*) {},
         L"文字框:{\n名称:\"n\",\n显示内容:\"t\",\n文字大小:1,\n高度:2,\n宽度:3,\n},\n"},
        {"plain value with a comma", L"按钮:{名称:\"b\",点击响应:run,宽度:\"1,5\"}", [](Control*) {},
         L"按钮:{\n名称:\"b\",\n显示内容:\"\",\n点击响应:\"run\",\n宽度:\"1,5\",\n},\n"},
    };
    for (const Case& c : cases) {
        // The inputs are compact, with no newlines; the writer supplies the frame head and a
        // newline after every property.
        Description description = ReadDescription(G(L"界面:{T:{" + c.tabBody + L"}}"));
        ASSERT_EQ(description.tabs.size(), 1u) << c.what;
        ASSERT_EQ(description.tabs[0].controls.size(), 1u) << c.what;
        c.change(&description.tabs[0].controls[0]);
        // The "kept sizes" row shows text size, height and width written in that fixed order
        // whatever the input order. The comma row shows a quoted value keeping its comma, and a
        // button without display text gaining an empty one.
        EXPECT_EQ(WriteDescription(description), G(L"界面:\n{\nT:{\n" + c.savedTabBody + L"},\n\n}")) << c.what;
    }
}

TEST(UiDescription, DropDownItemsLoseTheirQuotationMarks) {
    const Description d = ReadDescription(G(L"{T:{下拉框:{选项:[\"A\",\"B\",\"C\"],初始选项:1}}}"));
    const Control& combo = d.tabs.at(0).controls.at(0);
    ASSERT_EQ(combo.items.size(), 3u);
    // selectedIndex 1 picks "B", which matches only because the quotation marks were stripped.
    EXPECT_EQ(combo.items[static_cast<size_t>(combo.selectedIndex)], "B");
    EXPECT_EQ(combo.items[0], "A");
    EXPECT_EQ(combo.items[2], "C");
}

TEST(UiDescription, CommentsNeverBecomeTabsOrControls) {
    const Description d = ReadDescription(G(
        L"界面:{注释:\"顶层\",T:{注释:\"页内\",水平布局:{注释:\"布局内\",文字框:{名称:\"a\"}},"
        L"文字框:{名称:\"b\"}},注释:{x:{y}},U:{}}"));
    // The comments at the top level, in the tab and in the layout are skipped, leaving only the
    // tabs T and U.
    ASSERT_EQ(d.tabs.size(), 2u);
    EXPECT_EQ(d.tabs[0].name, "T");
    ASSERT_EQ(d.tabs[0].controls.size(), 2u);
    ASSERT_EQ(d.tabs[0].controls[0].children.size(), 1u);
    EXPECT_EQ(d.tabs[0].controls[0].children[0].name, "a");
    EXPECT_EQ(d.tabs[0].controls[1].name, "b");
    // "注释:{x:{y}}," is passed over up to its first comma: its braces do not open a tab.
    EXPECT_EQ(d.tabs[1].name, "U");
}

TEST(UiDescription, TextsWithoutBracesHaveNoTabs) {
    // Even "}{", which has braces but in the wrong order, opens no tab.
    for (const std::string& text : {std::string(), std::string("plain text"), G(L"界面:"), std::string("}{")}) {
        const Description d = ReadDescription(text);
        EXPECT_TRUE(d.tabs.empty()) << text;
        // With no tabs, the writer still gives the bare frame with an empty body.
        EXPECT_EQ(WriteDescription(d), G(L"界面:\n{\n\n}"));
    }
}

TEST(UiDescription, DeepLayoutsAreBounded) {
    // 100 000 nested layouts: read without exhausting the stack; the levels past the bound drop.
    const std::string open = G(L"水平布局:{");
    std::string text = "{T:{";
    for (int i = 0; i < 100000; ++i) text += open;
    // One closing brace answers each layout, and the last two close the tab and the root.
    text += std::string(100000, '}') + "}}";
    const Description d = ReadDescription(text);
    ASSERT_EQ(d.tabs.size(), 1u);
    int depth = 0;
    // Walks down through the first control at each level and counts the levels until one is empty.
    for (const std::vector<Control>* level = &d.tabs[0].controls; !level->empty(); level = &level->front().children) {
        ++depth;
    }
    // Exactly kMaxLayoutDepth levels survive, and every deeper level is dropped.
    EXPECT_EQ(depth, kMaxLayoutDepth);
    // The bounded text, once written, reads back as one tab again.
    EXPECT_EQ(ReadDescription(WriteDescription(d)).tabs.size(), 1u);
}

// An older body, a tab list with no head, becomes readable once framed.
TEST(UiDescription, OlderUiBodyIsFramedIntoAWholeDescription) {
    const std::string body = G(L"页:{输入框:{名称:\"n\",初始文本:\"v\"}},");
    const std::string whole = FrameDescription(body);
    EXPECT_EQ(whole, G(L"界面:\n{\n") + body + "\n}");
    const Description d = ReadDescription(whole);
    ASSERT_EQ(d.tabs.size(), 1u);
    EXPECT_EQ(d.tabs[0].controls.at(0).text, "v");
}

}  // namespace
}  // namespace ui_description
