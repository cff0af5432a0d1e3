// The launch object: what is accepted, what is refused and the derived fields.
#include <gtest/gtest.h>

#include <random>

#include "app/command_line.h"
#include "common/launch_params.h"
#include "process_support.h"

using spine_test::LaunchJson;

namespace {

// Every key ParseLaunchParams requires; the missing-key test removes each one in turn from
// LaunchJson's default object.
const char* const kAllKeys[] = {
    "nWinID",      "nOrderID", "szDeviceTcpHost", "szDeviceVideoHost", "szDevName", "szUCID",
    "nShowMult",   "nBroadHW", "szPhoneName",     "szDeviceSigner",    "nShowADB",  "PostFolderName",
    "HDIPArg",     "SDIPArg",  "nPngMode",        "nIsRoot",           "nRootUser", "nShakeUser",
    "nScanQRUser", "nOcrUser", "nVideoMode",      "nRecodeTime",
};

}  // namespace

TEST(LaunchParams, CompleteObjectIsParsedIntoEveryField) {
    LaunchParams p;
    ASSERT_TRUE(ParseLaunchParams(LaunchJson({{"nShowMult", "2"},
                                              {"nBroadHW", "3"},
                                              {"nShowADB", "1"},
                                              {"nIsRoot", "1"},
                                              {"nRootUser", "0"},
                                              {"nOcrUser", "1"},
                                              {"nRecodeTime", "45"},
                                              {"szDeviceSigner", "\"sig\""}}),
                                  p));
    // Fields not overridden above come from LaunchJson's defaults, e.g. nWinID 7 and nOrderID
    // 123456.
    EXPECT_EQ(p.nWinID, 7);
    EXPECT_EQ(p.nOrderID, 123456);
    EXPECT_EQ(p.szDeviceTcpHost, "127.0.0.1:9");
    EXPECT_EQ(p.szDeviceVideoHost, "127.0.0.1:7");
    EXPECT_EQ(p.szDevName, "phone7");
    EXPECT_EQ(p.szUCID, "u-42");
    // Without second-kind phone keys nothing is derived, so the first message stays empty.
    EXPECT_EQ(p.szFirstMsg, "");
    EXPECT_EQ(p.nShowMult, 2);
    EXPECT_EQ(p.nBroadHW, 3);
    EXPECT_EQ(p.szPhoneName, "P7");
    // The override is JSON text, so its quotes are syntax and the field holds the three letters.
    EXPECT_EQ(p.szDeviceSigner, "sig");
    EXPECT_EQ(p.nShowADB, 1);
    EXPECT_EQ(p.PostFolderName, "up");
    EXPECT_EQ(p.HDIPArg, "hd");
    EXPECT_EQ(p.SDIPArg, "sd");
    // nPngMode 0 and the user flags not overridden here come from the defaults.
    EXPECT_EQ(p.nPngMode, 0);
    EXPECT_EQ(p.nIsRoot, 1);
    EXPECT_EQ(p.nRootUser, 0);
    EXPECT_EQ(p.nShakeUser, 1);
    EXPECT_EQ(p.nScanQRUser, 1);
    EXPECT_EQ(p.nOcrUser, 1);
    EXPECT_EQ(p.nVideoMode, 0);
    EXPECT_EQ(p.nRecodeTime, 45);
}

TEST(LaunchParams, EveryMissingKeyRefusesTheObject) {
    for (const char* key : kAllKeys) {
        LaunchParams p;
        // An empty value makes LaunchJson leave the key out, as the failure message says.
        EXPECT_FALSE(ParseLaunchParams(LaunchJson({{key, ""}}), p)) << "without " << key;
    }
}

TEST(LaunchParams, OrderZeroIsRefused) {
    LaunchParams p;
    EXPECT_FALSE(ParseLaunchParams(LaunchJson({{"nOrderID", "0"}}), p));
    // 0.4 is refused like 0, so the value is truncated toward zero before the check.
    EXPECT_FALSE(ParseLaunchParams(LaunchJson({{"nOrderID", "0.4"}}), p));
}

TEST(LaunchParams, KeysMatchWithoutRegardToCase) {
    std::string text = LaunchJson();
    // The lengths 8 and 11 cover the quoted key names including their quotes.
    text.replace(text.find("\"nWinID\""), 8, "\"NWINID\"");
    text.replace(text.find("\"szDevName\""), 11, "\"SZDEVNAME\"");
    LaunchParams p;
    ASSERT_TRUE(ParseLaunchParams(text, p));
    EXPECT_EQ(p.nWinID, 7);
    EXPECT_EQ(p.szDevName, "phone7");
}

TEST(LaunchParams, RecordingModeForcesLiveVideo) {
    LaunchParams p;
    // nVideoMode 1 forces nPngMode to 0 whatever was given; with nVideoMode 0 the given 1 stands.
    ASSERT_TRUE(ParseLaunchParams(LaunchJson({{"nVideoMode", "1"}, {"nPngMode", "1"}}), p));
    EXPECT_EQ(p.nPngMode, 0);
    ASSERT_TRUE(ParseLaunchParams(LaunchJson({{"nVideoMode", "0"}, {"nPngMode", "1"}}), p));
    EXPECT_EQ(p.nPngMode, 1);
}

TEST(LaunchParams, SecondKindPhoneDerivesStreamAddressAndFirstMessage) {
    struct Case {
        std::map<std::string, std::string> extra;
        const char* videoHost;
        const char* firstMsg;
    };
    // Server types 3 and 2 send the SD argument as the first message, 1 the HD argument plus the
    // sign object, and others an empty prefix plus it; the video host becomes the stream URL.
    const Case cases[] = {
        {{{"nYunDeviceType", "2"}, {"nServerType", "3"}, {"szAnboxStreamUrl", "\"ws://s/1\""}},
         "ws://s/1",
         "sd"},
        {{{"nYunDeviceType", "2"}, {"nServerType", "2"}, {"szAnboxStreamUrl", "\"ws://s/2\""}},
         "ws://s/2",
         "sd"},
        {{{"nYunDeviceType", "2"},
          {"nServerType", "1"},
          {"szAnboxStreamUrl", "\"u\""},
          {"szDeviceSigner", "\"k=1\""}},
         "u",
         "hd|{\"sign\":\"k=1\",\"videowidth\":-1,\"videoheight\":-1}"},
        {{{"nYunDeviceType", "2"},
          {"nServerType", "5"},
          {"szAnboxStreamUrl", "\"u\""},
          {"szDeviceSigner", "\"abc\""}},
         "u",
         "|{\"sign\":\"abc\",\"videowidth\":-1,\"videoheight\":-1}"},
        // the signer goes in byte for byte, without escaping
        {{{"nYunDeviceType", "2"},
          {"nServerType", "0"},
          {"szAnboxStreamUrl", "\"u\""},
          {"szDeviceSigner", "\"a\\\"b\""}},
         "u",
         "|{\"sign\":\"a\"b\",\"videowidth\":-1,\"videoheight\":-1}"},
        // other kinds, or a kind that is not a number: nothing is derived
        {{{"nYunDeviceType", "\"2\""}, {"nServerType", "3"}, {"szAnboxStreamUrl", "\"u\""}},
         "127.0.0.1:7",
         ""},
        {{{"nYunDeviceType", "1"}, {"nServerType", "3"}, {"szAnboxStreamUrl", "\"u\""}}, "127.0.0.1:7", ""},
        {{}, "127.0.0.1:7", ""},
    };
    // ASSERT stops a refused object before its fields are compared.
    for (const Case& c : cases) {
        LaunchParams p;
        const std::string text = LaunchJson(c.extra);
        ASSERT_TRUE(ParseLaunchParams(text, p)) << text;
        EXPECT_EQ(p.szDeviceVideoHost, c.videoHost) << text;
        EXPECT_EQ(p.szFirstMsg, c.firstMsg) << text;
    }
}

TEST(LaunchParams, WrongTypesAreRefused) {
    // Number keys given as text, null, a boolean or an array, and text keys given as a number,
    // null, an object or a boolean, are each refused.
    const std::map<std::string, std::string> cases[] = {
        {{"nOrderID", "\"123\""}},
        {{"nWinID", "null"}},
        {{"nShowMult", "true"}},
        {{"nVideoMode", "[1]"}},
        {{"szDevName", "5"}},
        {{"szUCID", "null"}},
        {{"HDIPArg", "{}"}},
        {{"szDeviceSigner", "false"}},
        // a phone of the second kind needs its stream address and server type
        {{"nYunDeviceType", "2"}, {"nServerType", "3"}},
        {{"nYunDeviceType", "2"}, {"szAnboxStreamUrl", "\"u\""}},
        {{"nYunDeviceType", "2"}, {"nServerType", "\"3\""}, {"szAnboxStreamUrl", "\"u\""}},
        {{"nYunDeviceType", "2"}, {"nServerType", "3"}, {"szAnboxStreamUrl", "7"}},
    };
    for (const auto& c : cases) {
        LaunchParams p;
        const std::string text = LaunchJson(c);
        EXPECT_FALSE(ParseLaunchParams(text, p)) << text;
    }
}

TEST(LaunchParams, TextsThatAreNotAnObjectAreRefused) {
    const std::string full = LaunchJson();
    // The cases include the object without its last brace, the object wrapped in an array, a NUL
    // inside it (12 bytes) and leading garbage.
    const std::string cases[] = {
        "",
        " ",
        "{",
        "}",
        "[]",
        "null",
        "0",
        "\"text\"",
        "nWinID=7",
        full.substr(0, full.size() - 1),
        "[" + full + "]",
        std::string("{\"nWinID\":7,\0", 12),
        "garbage" + full,
    };
    for (const std::string& text : cases) {
        LaunchParams p;
        EXPECT_FALSE(ParseLaunchParams(text, p)) << text;
    }
    LaunchParams p;
    // Leading blanks and a trailing CR LF do not make the object fail.
    EXPECT_TRUE(ParseLaunchParams(" " + full + " \r\n", p)) << "white space around the object is no fault";
}

TEST(LaunchParams, TextAfterTheObjectIsIgnored) {
    // A parent that appends anything after the object still gets its window: the object counts.
    const std::string full = LaunchJson({{"nWinID", "41"}, {"szDevName", "\"dev\""}});
    // The tails include a second object, a later nWinID 9 that must not override 41, and a NUL
    // followed by another object.
    const std::string tails[] = {
        "garbage", "{}", "}", "]", ",\"nWinID\":9}", std::string("\0{\"x\":1}", 8), "\r\nsecond line", " {",
    };
    for (const std::string& tail : tails) {
        SCOPED_TRACE(tail);
        LaunchParams p;
        ASSERT_TRUE(ParseLaunchParams(full + tail, p));
        EXPECT_EQ(p.nWinID, 41);
        EXPECT_EQ(p.szDevName, "dev");
        // The early reader agrees with the full parse on each tail.
        EXPECT_EQ(ReadWinIdEarly(full + tail), 41);
    }
    // The type checks and the required keys still hold for the object itself.
    LaunchParams p;
    // The object itself carries nWinID as text, so the tail does not rescue it; the bare object
    // below lacks the required keys.
    EXPECT_FALSE(ParseLaunchParams(LaunchJson({{"nWinID", "\"41\""}}) + "garbage", p));
    EXPECT_FALSE(ParseLaunchParams(R"({"nWinID":41}garbage)", p));
}

TEST(LaunchParams, OneMebibyteOfRandomBytesIsRefused) {
    // The fixed seed makes the bytes repeatable; % 255 + 1 gives 1 to 255, so no NUL ends the text
    // early.
    std::mt19937 random(20261211);
    for (int round = 0; round < 4; ++round) {
        std::string text(1 << 20, '\0');
        for (char& c : text) c = static_cast<char>(random() % 255 + 1);
        // Round 1 starts like an object, to get past any first-character check.
        if (round == 1) text[0] = '{';
        LaunchParams p;
        EXPECT_FALSE(ParseLaunchParams(text, p));
        EXPECT_EQ(ReadWinIdEarly(text), 0);
    }
}

TEST(LaunchParams, OrderNumbersAboveTwoToThe31KeepTheirValueAsUnsigned) {
    LaunchParams p;
    ASSERT_TRUE(ParseLaunchParams(LaunchJson({{"nOrderID", "4294967295"}}), p));
    // 4294967295 wraps to -1 in the int field, and OrderIdForJson gives back the unsigned value;
    // JsonNumberToInt truncates toward zero and clamps to the int range.
    EXPECT_EQ(p.nOrderID, -1);
    EXPECT_EQ(OrderIdForJson(p.nOrderID), 4294967295.0);
    EXPECT_EQ(JsonNumberToInt(-5.7), -5);
    EXPECT_EQ(JsonNumberToInt(1e12), 2147483647);
    EXPECT_EQ(JsonNumberToInt(-1e12), -2147483647 - 1);
}

TEST(CommandLine, ArgumentPartSkipsTheProgramPathAndTheBlanksAfterIt) {
    // The last row's unclosed quote runs to the next quote, inside the object, so the part starts
    // at a":1}; an unquoted path keeps the object's trailing blank.
    const std::pair<std::string, std::string> cases[] = {
        {"\"C:\\Program Files\\v\\vidlomo.exe\" {\"a\":1}", "{\"a\":1}"},
        {"\"C:\\v.exe\"{\"a\":1}", "{\"a\":1}"},
        {"C:\\v\\vidlomo.exe   \t {\"a\": 1} ", "{\"a\": 1} "},
        {"vidlomo.exe", ""},
        {"\"C:\\v.exe\"", ""},
        {"\"unterminated {\"a\":1}", "a\":1}"},
    };
    for (const auto& c : cases) EXPECT_EQ(ArgumentPart(c.first), c.second) << c.first;
}

TEST(CommandLine, EarlyWindowNumberIsZeroUnlessANumberIsThere) {
    EXPECT_EQ(ReadWinIdEarly(LaunchJson({{"nWinID", "31"}})), 31);
    // Keys match regardless of case here too; a text value or a different key gives 0.
    EXPECT_EQ(ReadWinIdEarly("{\"NWINID\":5}"), 5);  // nothing else is needed this early
    EXPECT_EQ(ReadWinIdEarly("{\"nWinID\":\"5\"}"), 0);
    EXPECT_EQ(ReadWinIdEarly("{\"nOrderID\":5}"), 0);
    EXPECT_EQ(ReadWinIdEarly("not json"), 0);
    // The mutex name is a fixed prefix plus the window number in decimal, sign included.
    EXPECT_EQ(InstanceMutexName(31), "tavlo_video_exe_31");
    EXPECT_EQ(InstanceMutexName(-2), "tavlo_video_exe_-2");
}
