// Seeded random input over the settings-description reader, writer and merge: whatever the bytes,
// every call returns, and what is written has the whole-text frame.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "process_support.h"
#include "scripts/ui_merge.h"
#include "tests/scripts/ui_test_text.h"

namespace ui_description {
namespace {

using ui_test::G;

// A fixed seed replays the same inputs on every run, so the SCOPED_TRACE index pins a failing
// case. Each test adds its own offset so the three streams differ.
constexpr unsigned kSeed = 20261213;

const std::vector<std::string>& Words() {
    // Built once on first use: property and kind words, punctuation pieces, whitespace, and three
    // two-byte sequences.
    static const std::vector<std::string> words = {
        G(L"界面"), G(L"注释"), G(L"输入框"), G(L"多选框"), G(L"下拉框"), G(L"文字框"), G(L"按钮"),
        G(L"水平布局"), G(L"名称"), G(L"初始文本"), G(L"提示内容"), G(L"仅输入数字"), G(L"最大输入长度"),
        G(L"选中"), G(L"选项"), G(L"初始选项"), G(L"显示内容"), G(L"点击响应"), G(L"文字大小"), G(L"高度"),
        G(L"宽度"), "true", "false", "\"", ":", ":{", "},", "[", "]", ",", "\n", "\r\n", "\t", " ",
        "\x81\x5D", "\x81\x7D", "\x81\x7B"};
    return words;
}

// Bytes with a bias towards what the scanners react to.
std::string RandomText(std::mt19937& random) {
    static const std::string punctuation = "{}[]:,\"\t\n\r ";
    std::string text;
    // From 0 to 119 pieces, so an empty text is possible.
    const size_t pieces = random() % 120;
    for (size_t i = 0; i < pieces; ++i) {
        // Cases 3 and 4 both fall to the default, so raw bytes are chosen two times in five.
        switch (random() % 5) {
        case 0:
            text += Words()[random() % Words().size()];
            break;
        case 1:
            text += punctuation[random() % punctuation.size()];
            break;
        case 2:
            // Gives a byte from 0x81 to 0xFE.
            text += static_cast<char>(0x81 + random() % 0x7E);  // a GBK lead byte, maybe alone
            break;
        default:
            text += static_cast<char>(random() % 256);
            break;
        }
    }
    return text;
}

const std::string& ValidDescription() {
    static const std::string text = G(
        L"界面:\n{\n页:{\n注释:\"说明\",\n"
        L"输入框:{\n名称:\"user\",\n初始文本:\"abc\",\n提示内容:\"请输入\",\n仅输入数字:false,\n最大输入长度:8,\n文字大小:12,\n},\n"
        L"多选框:{\n名称:\"c\",\n提示内容:\"自动\",\n选中:true,\n点击响应:\"f\",\n},\n"
        L"水平布局:{\n下拉框:{\n名称:\"d\",\n初始选项:1,\n选项:[\"A\",\"B\"]]\n},\n"
        L"按钮:{\n名称:\"b\",\n显示内容:\"开始\",\n高度:29,\n},\n},\n"
        L"文字框:{\n名称:\"t\",\n显示内容:\"乚亇\",\n},\n},\n\n}");
    return text;
}

// A valid description with a few random cuts, copies, insertions and replacements; sometimes a
// lone lead byte at the very end.
std::string MutatedDescription(std::mt19937& random) {
    std::string text = ValidDescription();
    // From one to six edits; the loop stops early if the text becomes empty.
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < edits && !text.empty(); ++i) {
        const size_t at = random() % text.size();
        const size_t length = 1 + random() % 12;
        switch (random() % 5) {
        case 0:
            text.erase(at, length);
            break;
        case 1:
            // Copies up to length bytes starting at at; substr stops at the end of the text.
            text.insert(at, text.substr(at, length));
            break;
        case 2:
            text.insert(at, Words()[random() % Words().size()]);
            break;
        case 3:
            text[at] = static_cast<char>(random() % 256);
            break;
        default:
            // Cuts off everything from at onwards.
            text.resize(at);
            break;
        }
    }
    if (random() % 4 == 0) text += static_cast<char>(0x81 + random() % 0x7E);
    return text;
}

std::string AnyText(std::mt19937& random) {
    // Half the inputs are random bytes and half are damaged valid descriptions.
    return random() % 2 ? RandomText(random) : MutatedDescription(random);
}

void ExpectFramed(const std::string& written) {
    const std::string head = G(L"界面:\n{\n");
    // A failing ASSERT here returns from this helper only, and the test goes on.
    ASSERT_GE(written.size(), head.size() + 2);
    EXPECT_EQ(written.compare(0, head.size(), head), 0);
    EXPECT_EQ(written.compare(written.size() - 2, 2, "\n}"), 0);
}

TEST(UiRandomInput, ScannersReaderAndWriterAlwaysReturn) {
    std::mt19937 random(kSeed);
    for (int i = 0; i < 5000; ++i) {
        const std::string text = AnyText(random);
        SCOPED_TRACE(i);
        // The results are thrown away; these calls only have to return.
        CleanKey(text);
        ParseProperties(text);
        size_t position = 0;
        Block block;
        int blocks = 0;
        while (NextBlock(text, &position, &block)) {
            ASSERT_LE(position, text.size());
            // More blocks than bytes would mean NextBlock failed to advance, and the assertion
            // stops a loop that would otherwise never end.
            ASSERT_LE(++blocks, static_cast<int>(text.size()));
        }
        const Description description = ReadDescription(text);
        const std::string written = WriteDescription(description);
        ExpectFramed(written);
        // Text the writer produced, read and written once more, still has the frame.
        ExpectFramed(WriteDescription(ReadDescription(written)));
    }
}

TEST(UiRandomInput, MergedTextsAlwaysReturn) {
    std::mt19937 random(kSeed + 1);
    for (int i = 0; i < 5000; ++i) {
        SCOPED_TRACE(i);
        const Description package = ReadDescription(AnyText(random));
        const Description saved = ReadDescription(AnyText(random));
        // The merge is worked out in memory, with no files involved.
        const std::string merged = WriteMerged(package, CollectSavedValues(saved));
        ExpectFramed(merged);
        ReadDescription(merged);
    }
}

TEST(UiRandomInput, MergeOnFilesAlwaysReturns) {
    std::mt19937 random(kSeed + 2);
    const std::string folder = spine_test::FreshFolder("ui_random_merge");
    const std::string package = folder + "package.uip", saved = folder + "saved.uip";
    // Fewer rounds than the in-memory tests, since each round writes and reads files.
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        spine_test::WriteWholeFile(package, AnyText(random));
        const std::string savedText = AnyText(random);
        spine_test::WriteWholeFile(saved, savedText);
        const bool merged = MergeUIConfig(package, {saved});
        const std::string after = spine_test::ReadWholeFile(saved);
        // Either the file kept its text or it holds the merge of it, whole.
        if (after != savedText) {
            EXPECT_TRUE(merged);
            // The file must hold exactly the in-memory merge of the package and the saved text.
            EXPECT_EQ(after, WriteMerged(ReadDescription(spine_test::ReadWholeFile(package)),
                                         CollectSavedValues(ReadDescription(savedText))));
        }
    }
    // Only package.uip and saved.uip remain after all rounds.
    EXPECT_EQ(spine_test::FilesIn(folder).size(), 2u) << "no temporary file stays behind";
}

}  // namespace
}  // namespace ui_description
