// The package helper's dump reading (compiled in from the library's source: it is internal),
// on dumps written by hand, a 1 MB dump and thousands of seeded random ones.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "web/apk_dump.h"

namespace {

// Each case pairs a dump with the name AppName must pick. application-label-zh beats zh_CN and
// zh-CN, whatever the order of the lines; zh_CN or zh-CN beats the plain label; other locales such
// as ja are ignored. A launchable-activity label serves when no application label exists. An
// unclosed quote, no label, or an empty dump gives empty text.
TEST(ApkDump, TheChineseLabelIsPreferredInItsOrder) {
    struct Case {
        const wchar_t* dump;
        const wchar_t* name;
    } cases[] = {
        {L"application-label:'Default'\napplication-label-zh:'中文'\n", L"中文"},
        {L"application-label-zh_CN:'简体'\napplication-label-zh:'中文'\n", L"中文"},
        {L"application-label:'Default'\napplication-label-zh_CN:'简体'\n", L"简体"},
        {L"application-label:'Default'\napplication-label-zh-CN:'简体'\n", L"简体"},
        {L"application-label:'Default'\napplication-label-ja:'日本'\n", L"Default"},
        {L"launchable-activity: name='a.B'  label='Activity' icon=''\n", L"Activity"},
        {L"application-label:'Unclosed\n", L""},
        {L"package: name='x'\n", L""},
        {L"", L""},
    };
    // The dump is printed after a failure, so the failing case can be seen.
    for (const Case& c : cases) EXPECT_STREQ(apk_dump::AppName(c.dump).GetString(), c.name) << c.dump;
}

TEST(ApkDump, KeysMissingKeysAndQuotes) {
    // versionName holds backslash-escaped double quotes, and Value must return them unchanged,
    // escapes included.
    const CString dump =
        L"package: name='com.a' versionCode='7' versionName='1 \\\"x\\\"'\n"
        L"application-label:'Bob's App'\n"
        L"launchable-activity: name='com.a.Main'  label='' icon=''\n";
    // Value finds the key followed by =' and returns the text up to the next single quote. The key
    // can include the line's prefix, as in "package: name".
    EXPECT_STREQ(apk_dump::Value(L"package: name", dump).GetString(), L"com.a");
    EXPECT_STREQ(apk_dump::Value(L"versionCode", dump).GetString(), L"7");
    EXPECT_STREQ(apk_dump::Value(L"versionName", dump).GetString(), L"1 \\\"x\\\"");
    EXPECT_STREQ(apk_dump::Value(L"launchable-activity: name", dump).GetString(), L"com.a.Main");
    // A quote inside a label ends it: the dump does not escape single quotes.
    EXPECT_STREQ(apk_dump::AppName(dump).GetString(), L"Bob");
    // An empty icon='' gives empty text, and so do a key that is absent or one whose quote never
    // closes.
    EXPECT_STREQ(apk_dump::Value(L"icon", dump).GetString(), L"");
    EXPECT_STREQ(apk_dump::Value(L"sdkVersion", dump).GetString(), L"");
    EXPECT_STREQ(apk_dump::Value(L"versionCode", L"versionCode='unclosed").GetString(), L"");
    // The only icon in this dump is the activity's empty one, so IconEntry finds none.
    EXPECT_STREQ(apk_dump::IconEntry(dump).GetString(), L"");
}

TEST(ApkDump, TheHdpiIconWinsAndSlashesBecomeBackslashes) {
    // The 240 icon from drawable-hdpi wins over the 160 one and over the application line's icon.
    // When only an application line exists, its icon is used.
    EXPECT_STREQ(apk_dump::IconEntry(L"application-icon-160:'res/drawable-mdpi-v4/i.png'\n"
                                     L"application-icon-240:'res/drawable-hdpi-v4/i.png'\n"
                                     L"application: label='A' icon='res/drawable-mdpi-v4/i.png'\n")
                     .GetString(),
                 L"res\\drawable-hdpi-v4\\i.png");
    EXPECT_STREQ(apk_dump::IconEntry(L"application: label='A' icon='res/mipmap-xhdpi/ic.png'\n").GetString(),
                 L"res\\mipmap-xhdpi\\ic.png");
}

TEST(ApkDump, AMegabyteDumpIsReadToItsEnd) {
    CString dump = L"package: name='big.package' versionCode='1' versionName='1'\n";
    // 22,000 permission lines of about 49 characters each push the dump past one million
    // characters before the label and icon at its very end.
    for (int i = 0; i < 22000; ++i)
        dump += L"uses-permission: name='android.permission.P" + CString(std::to_wstring(i).c_str()) + L"'\n";
    dump += L"application-label-zh:'最后'\napplication: label='x' icon='res/drawable/end.png'\n";
    ASSERT_GT(dump.GetLength(), 1000000);
    EXPECT_STREQ(apk_dump::AppName(dump).GetString(), L"最后");
    EXPECT_STREQ(apk_dump::IconEntry(dump).GetString(), L"res\\drawable\\end.png");
    EXPECT_STREQ(apk_dump::Value(L"package: name", dump).GetString(), L"big.package");
}

TEST(ApkDump, SeededRandomDumpsNeverCrash) {
    const std::wstring pieces[] = {L"application-label-zh:'",
                                   L"application-label:'",
                                   L"'  label='",
                                   L"icon='",
                                   L"res/drawable-hdpi-v4/",
                                   L"package: name='",
                                   L"versionCode='",
                                   L"'",
                                   L"/",
                                   L"\n",
                                   L"中",
                                   L"a",
                                   L"\\",
                                   L"='"};
    // A fixed seed makes the 5000 dumps the same on every run, so a failure can be replayed.
    std::mt19937 random(1213);
    for (int i = 0; i < 5000; ++i) {
        std::wstring text;
        // Each dump joins 0 to 39 pieces drawn from the list, mixing keys, quotes, slashes,
        // backslashes, line ends and a wide character.
        const int count = static_cast<int>(random() % 40);
        for (int k = 0; k < count; ++k) text += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
        const CString dump(text.c_str());
        const CString name = apk_dump::AppName(dump), icon = apk_dump::IconEntry(dump),
                      code = apk_dump::Value(L"versionCode", dump);
        // Whatever is read is a piece of the dump without its closing quote.
        ASSERT_EQ(name.Find(L'\''), -1);
        ASSERT_EQ(code.Find(L'\''), -1);
        // Every slash in the icon must have become a backslash, and a name can never be longer
        // than the dump it came from.
        ASSERT_EQ(icon.Find(L'/'), -1);
        ASSERT_LE(name.GetLength(), dump.GetLength());
    }
}

}  // namespace
