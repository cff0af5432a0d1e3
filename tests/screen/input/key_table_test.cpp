// Which keys, characters, input-method results and rights texts act, and how.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "common/launch_params.h"
#include "screen/inbound_commands.h"
#include "screen/key_table.h"

namespace {

TEST(KeyTable, EveryKeyAndItsCode) {
    const struct {
        unsigned vk;
        const char* code;
    } table[] = {
        {VK_BACK, "67"},    {VK_TAB, "61"},   {VK_RETURN, "66"},  {VK_CAPITAL, "115"},
        {VK_ESCAPE, "111"}, {VK_SPACE, "62"}, {VK_PRIOR, "92"},   {VK_NEXT, "93"},
        {VK_END, "123"},    {VK_HOME, "122"}, {VK_LEFT, "21"},    {VK_UP, "19"},
        {VK_RIGHT, "22"},   {VK_DOWN, "20"},  {VK_INSERT, "124"}, {VK_DELETE, "112"},
    };
    // ASSERT_NE stops the row before EXPECT_STREQ would compare a null pointer.
    for (const auto& row : table) {
        ASSERT_NE(AndroidKeyCode(row.vk), nullptr) << row.vk;
        EXPECT_STREQ(AndroidKeyCode(row.vk), row.code) << row.vk;
    }
    // Letters, digits, other function keys, modifiers, numpad keys and the values 255 and 256 all
    // map to no code.
    for (unsigned vk : {0u, unsigned('A'), unsigned('C'), unsigned('1'), unsigned(VK_F4), unsigned(VK_F5),
                        unsigned(VK_SHIFT), unsigned(VK_CONTROL), unsigned(VK_NUMPAD0), 255u, 256u}) {
        EXPECT_EQ(AndroidKeyCode(vk), nullptr) << vk;
    }
}

TEST(KeyTable, CharacterRangeEdges) {
    // The sent range starts at 33, so space is not sent as a character, and ends at 127; 128 and
    // above and control bytes such as 13 and 0 are refused.
    EXPECT_FALSE(IsSentCharacter(32));
    EXPECT_TRUE(IsSentCharacter(33));
    EXPECT_TRUE(IsSentCharacter('a'));
    EXPECT_TRUE(IsSentCharacter(127));
    EXPECT_FALSE(IsSentCharacter(128));
    EXPECT_FALSE(IsSentCharacter(0xB0));
    EXPECT_FALSE(IsSentCharacter(13));
    EXPECT_FALSE(IsSentCharacter(0));
}

TEST(KeyTable, InputMethodResults) {
    EXPECT_TRUE(IsSentImeResult("\xD6\xD0\xCE\xC4"));  // two Chinese characters in GBK
    EXPECT_TRUE(IsSentImeResult("\xA1\xA3"));          // a full-width stop
    // Single ASCII letters or digits are refused, and so is a text that begins with ASCII letters
    // even when GBK bytes follow; a leading comma lets a mixed text through.
    EXPECT_TRUE(IsSentImeResult(",x"));
    EXPECT_FALSE(IsSentImeResult("1"));
    EXPECT_FALSE(IsSentImeResult("x"));
    EXPECT_FALSE(IsSentImeResult("Zh\xD6\xD0"));
    EXPECT_FALSE(IsSentImeResult(""));
}

TEST(InboundRights, Table) {
    const struct {
        const char* text;
        bool accepted;
        int root, shake, scan, ocr;
    } cases[] = {
        {R"({"nShakeUser":1})", true, 0, 1, 0, 0},
        {R"({"nRootUser":1,"nShakeUser":0,"nScanQRUser":1,"nOcrUser":1})", true, 1, 0, 1, 1},
        {R"({"NROOTUSER":5})", true, 5, 0, 0, 0},     // names without regard to case
        {R"({"nShakeUser":"1"})", true, 0, 0, 0, 0},  // not a number: kept
        {R"({"nShakeUser":null,"nOcrUser":true})", true, 0, 0, 0, 0},
        {R"({"other":3})", true, 0, 0, 0, 0},
        {R"({})", true, 0, 0, 0, 0},
        {R"([1,2])", false, 0, 0, 0, 0},
        {R"({"nShakeUser":1)", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
        {"nShakeUser=1", false, 0, 0, 0, 0},
        {"\xFF\xFE{", false, 0, 0, 0, 0},
    };
    // Each case starts from four zeros, so any field a text wrote shows; accepted means only that
    // the text parsed as a JSON object, so {"other":3} returns true and leaves all four at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LaunchParams params;
        params.nRootUser = params.nShakeUser = params.nScanQRUser = params.nOcrUser = 0;
        EXPECT_EQ(inbound::ApplyRights(c.text, params), c.accepted);
        EXPECT_EQ(params.nRootUser, c.root);
        EXPECT_EQ(params.nShakeUser, c.shake);
        EXPECT_EQ(params.nScanQRUser, c.scan);
        EXPECT_EQ(params.nOcrUser, c.ocr);
    }
}

TEST(InboundText, BytesUpToTheFirstZero) {
    EXPECT_EQ(inbound::ReceivedText("abc", 3), "abc");
    // The length 5 covers both halves, yet the text stops at the zero byte.
    EXPECT_EQ(inbound::ReceivedText("ab\0cd", 5), "ab");
    EXPECT_EQ(inbound::ReceivedText("abcdef", 2), "ab");  // no zero byte in the block
    // A null pointer with a non-zero size and a zero size both give an empty text.
    EXPECT_EQ(inbound::ReceivedText(nullptr, 10), "");
    EXPECT_EQ(inbound::ReceivedText("x", 0), "");
}

}  // namespace
