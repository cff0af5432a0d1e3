// The texts of error reports and notes: pure functions, exact outputs.
#include <gtest/gtest.h>

#include <climits>

#include "video/media_link.h"
#include "video/report_error.h"
#include "video/error_note.h"

// For kind 0 the table expects "10" followed by the code in lowercase hex, read as unsigned 32
// bits (-1 gives "10ffffffff"). The action code is that text's leading decimal digits: "102a"
// gives 102, "10abcdef" gives 10, and "1099999999" still fits an int. Kinds 8003 and 8005 give
// "80" plus hex. Kinds 8002, 8004 and any other kind give an empty text, and the action code is
// then the kind itself.
TEST(ReportErrorText, CodeTextAndActionCodeByKind) {
    struct Case {
        int code, kind;
        const char* text;
        int action;
    };
    const Case cases[] = {
        {0x2a, 0, "102a", 102},
        {5, 0, "1005", 1005},
        {0, 0, "1000", 1000},
        {0x123, 0, "10123", 10123},
        {0xabcdef, 0, "10abcdef", 10},
        {-1, 0, "10ffffffff", 10},
        {1, 8003, "8001", 8003},
        {0x2a, 8005, "802a", 8005},
        {1, 8004, "", 8004},
        {0, 8002, "", 8002},
        {7, 1, "", 1},
        {7, -5, "", -5},
        {static_cast<int>(0x99999999u), 0, "1099999999", 1099999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.kind));
        EXPECT_EQ(PlayerErrorCodeText(c.code, c.kind), c.text);
        EXPECT_EQ(PlayerErrorActionCode(c.code, c.kind), c.action);
    }
}

// The quote inside the value must come out escaped, and no spaces are added around the colon.
TEST(ReportErrorText, NoteIsCompactJson) {
    EXPECT_EQ(ErrorNoteText("102a"), "{\"szErrCode\":\"102a\"}");
    EXPECT_EQ(ErrorNoteText(""), "{\"szErrCode\":\"\"}");
    EXPECT_EQ(ErrorNoteText("a\"b"), "{\"szErrCode\":\"a\\\"b\"}");
}

// Only an unsigned run of leading digits counts. No digits gives 0, a minus sign counts as no
// digit, and a value past the int range is clamped to INT_MAX.
TEST(ReportErrorText, LeadingDigits) {
    EXPECT_EQ(LeadingDecimalValue("2001"), 2001);
    EXPECT_EQ(LeadingDecimalValue("102a"), 102);
    EXPECT_EQ(LeadingDecimalValue("x12"), 0);
    EXPECT_EQ(LeadingDecimalValue(""), 0);
    EXPECT_EQ(LeadingDecimalValue("-5"), 0);
    EXPECT_EQ(LeadingDecimalValue("99999999999999999999"), INT_MAX);
}

// Codes 1043, 1046 and 1047 get the connection message and every other code gets the operation
// message. The video stops except for 1045 and leading values 2000 to 2999, so "102a" (leading
// 102) stops. The key matches regardless of case and other keys are ignored. Nothing shows unless
// the note is a well-formed object whose code is a non-empty string.
TEST(ErrorNote, WhatTheDisplayDoes) {
    struct Case {
        const char* note;
        bool show;
        const char* message;
        bool stop;
    };
    const Case cases[] = {
        {"{\"szErrCode\":\"1043\"}", true, "设备连接异常，请关闭窗口后重新打开！\r\n【err:1043】", true},
        {"{\"szErrCode\":\"1046\"}", true, "设备连接异常，请关闭窗口后重新打开！\r\n【err:1046】", true},
        {"{\"szErrCode\":\"1047\"}", true, "设备连接异常，请关闭窗口后重新打开！\r\n【err:1047】", true},
        {"{\"szErrCode\":\"1045\"}", true, "设备操作异常，请关闭窗口后重新打开！\r\n【err:1045】", false},
        {"{\"szErrCode\":\"2000\"}", true, "设备操作异常，请关闭窗口后重新打开！\r\n【err:2000】", false},
        {"{\"szErrCode\":\"2999\"}", true, "设备操作异常，请关闭窗口后重新打开！\r\n【err:2999】", false},
        {"{\"szErrCode\":\"3000\"}", true, "设备操作异常，请关闭窗口后重新打开！\r\n【err:3000】", true},
        {"{\"szErrCode\":\"102a\"}", true, "设备操作异常，请关闭窗口后重新打开！\r\n【err:102a】", true},
        {"{\"SZERRCODE\":\"1999\"}", true, "设备操作异常，请关闭窗口后重新打开！\r\n【err:1999】", true},
        {"{\"szErrCode\":\"abc\",\"x\":2}", true, "设备操作异常，请关闭窗口后重新打开！\r\n【err:abc】",
         true},
        {"{\"x\":1}", false, "", false},
        {"{\"szErrCode\":\"\"}", false, "", false},
        {"{\"szErrCode\":1046}", false, "", false},
        {"{\"szErrCode\":null}", false, "", false},
        {"[\"szErrCode\"]", false, "", false},
        {"not json", false, "", false},
        {"", false, "", false},
        {"{\"szErrCode\":\"1046\"", false, "", false},
        {nullptr, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note ? c.note : "(null)");
        const ErrorNoteAction action = ReadErrorNote(c.note);
        EXPECT_EQ(action.show, c.show);
        EXPECT_EQ(action.message, c.message);
        EXPECT_EQ(action.stopVideo, c.stop);
    }
}

// The expected orientation is (rotate + 2) % 4, with rotate truncated toward zero and the C++
// remainder keeping its sign: 1.9 gives (1 + 2) % 4 = 3, and -3 gives -1. The 1e300 case expects
// INT_MAX % 4, which is 3. A rotate that is missing or not a number makes the call fail.
TEST(MediaTexts, OrientationFromResolution) {
    struct Case {
        const char* text;
        bool ok;
        int orientation;
    };
    const Case cases[] = {
        {"{\"rotate\":0,\"nWidth\":720,\"nHeight\":1280}", true, 2},
        {"{\"rotate\":1}", true, 3},
        {"{\"rotate\":2}", true, 0},
        {"{\"rotate\":3}", true, 1},
        {"{\"rotate\":5}", true, 3},
        {"{\"rotate\":1.9}", true, 3},
        {"{\"rotate\":-3}", true, -1},
        {"{\"rotate\":-1}", true, 1},
        {"{\"rotate\":1e300}", true, (INT_MAX - 2 + 2) % 4},
        {"{\"rotate\":\"1\"}", false, 0},
        {"{\"nWidth\":720}", false, 0},
        {"not json", false, 0},
        {"", false, 0},
        {nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // Preset to a value no case expects, so a successful call that left it unwritten cannot
        // pass by chance.
        int orientation = 99;
        EXPECT_EQ(OrientationFromResolution(c.text, &orientation), c.ok);
        if (c.ok) {
            EXPECT_EQ(orientation, c.orientation);
        }
    }
}

// Any text without a string szErrCode, null included, falls back to "2000".
TEST(MediaTexts, ErrorCodeOfALibraryText) {
    EXPECT_EQ(MediaErrorCode("{\"szErrCode\":\"2999\"}"), "2999");
    EXPECT_EQ(MediaErrorCode("{\"szErrCode\":\"1046\",\"msg\":\"x\"}"), "1046");
    EXPECT_EQ(MediaErrorCode("{\"x\":1}"), "2000");
    EXPECT_EQ(MediaErrorCode("{\"szErrCode\":1046}"), "2000");
    EXPECT_EQ(MediaErrorCode("garbage"), "2000");
    EXPECT_EQ(MediaErrorCode(nullptr), "2000");
}

TEST(MediaTexts, TextsReachTheLibraryThroughUtf16) {
    EXPECT_EQ(AnsiRoundTrip("{\"szText\":\"你好 abc\"}"), "{\"szText\":\"你好 abc\"}");
    EXPECT_EQ(AnsiRoundTrip(""), "");
    // A lone lead byte is no character of the code page: it does not reach the library as such.
    EXPECT_NE(AnsiRoundTrip(std::string("a\x81", 2)), std::string("a\x81", 2));
}
