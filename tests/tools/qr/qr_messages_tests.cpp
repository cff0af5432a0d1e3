// The scan messages byte for byte, and how the dialog's returned buffer becomes full paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/qr_scan.h"

TEST(QrMessages, OpenScanUiAlwaysNamesLongtcp) {
    EXPECT_EQ(BuildOpenScanQrUiMessage(1234),
              R"({"szFun":"FunOpenScanQRUI","nOrderID":1234,"szDeviceTcpHost":"longtcp"})");
    // An order number above 2^31 is written unsigned, as the launch object held it.
    EXPECT_EQ(BuildOpenScanQrUiMessage(-1),
              R"({"szFun":"FunOpenScanQRUI","nOrderID":4294967295,"szDeviceTcpHost":"longtcp"})");
}

TEST(QrMessages, SendScanCodeCarriesHostAndCode) {
    struct Case {
        int order;
        std::string host, code, expected;
    };
    const std::vector<Case> cases = {
        {77, "10.1.2.3:9100", "SCAN-42",
         R"({"szFun":"FunSendScanQRCode","nOrderID":77,"szDeviceTcpHost":"10.1.2.3:9100","szQRCode":"SCAN-42"})"},
        {77, "10.1.2.3:9100", "",
         R"({"szFun":"FunSendScanQRCode","nOrderID":77,"szDeviceTcpHost":"10.1.2.3:9100","szQRCode":""})"},
        // Quotes, backslashes and line breaks of the code are escaped.
        {5, "h:1", "a\"b\\c\nd\te",
         R"({"szFun":"FunSendScanQRCode","nOrderID":5,"szDeviceTcpHost":"h:1","szQRCode":"a\"b\\c\nd\te"})"},
        // Bytes above 0x7F pass unchanged (here the UTF-8 of "扫码").
        {5, "h:1", "\xE6\x89\xAB\xE7\xA0\x81",
         "{\"szFun\":\"FunSendScanQRCode\",\"nOrderID\":5,\"szDeviceTcpHost\":\"h:1\",\"szQRCode\":"
         "\"\xE6\x89\xAB\xE7\xA0\x81\"}"},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildSendScanQrCodeMessage(c.order, c.host, c.code), c.expected);
}

TEST(QrMessages, NoRightNoticeHoldsTheServiceCodeAsText) {
    EXPECT_EQ(BuildNoScanRightNotice(31), R"({"nOrderID":31,"data":"{\"ServiceCode\":\"ESYS\"}"})");
}

namespace {
// A dialog buffer: `text` (with its inner zeros) followed by zeros up to `size`.
std::vector<char> Buffer(const std::string& text, size_t size = 64) {
    std::vector<char> b(size, '\0');
    std::copy(text.begin(), text.end(), b.begin());
    return b;
}
std::vector<std::string> Split(const std::string& text, WORD offset, bool multi, size_t size = 64) {
    const std::vector<char> b = Buffer(text, size);
    return SplitChosenFiles(b.data(), b.size(), offset, multi);
}
using Paths = std::vector<std::string>;
}  // namespace

TEST(ChosenFiles, SingleAndMultipleSelections) {
    // One file: the full path, the name starting at the offset.
    EXPECT_EQ(Split("C:\\pics\\a.png", 8, false), Paths{"C:\\pics\\a.png"});
    // Several files: the folder, then the names, each ending in a zero.
    EXPECT_EQ(Split(std::string("C:\\pics\0a.png\0b c.jpg\0", 22), 8, true),
              (Paths{"C:\\pics\\a.png", "C:\\pics\\b c.jpg"}));
    // A folder with its backslash already (the drive's root) gets no second one.
    EXPECT_EQ(Split(std::string("C:\\\0a.png\0b.png\0", 16), 4, true), (Paths{"C:\\a.png", "C:\\b.png"}));
    // Multiple selection allowed, one file chosen: a full path as for a single choice.
    EXPECT_EQ(Split("C:\\pics\\a.png", 8, true), Paths{"C:\\pics\\a.png"});
    // Without the flag only the first name counts.
    EXPECT_EQ(Split(std::string("C:\\pics\0a.png\0b.png\0", 20), 8, false), Paths{"C:\\pics\\a.png"});
    // Chinese names (GBK bytes) are kept as they are.
    EXPECT_EQ(Split("D:\\图片\\码.png", 8, false), Paths{"D:\\图片\\码.png"});
}

TEST(ChosenFiles, MalformedBuffersGiveNoPath) {
    EXPECT_EQ(Split("C:\\pics\\a.png", 0, false), Paths{});           // no name offset
    EXPECT_EQ(Split("C:\\pics\\a.png", 64, false), Paths{});          // offset at the end
    EXPECT_EQ(Split("C:\\pics\\a.png", 200, false), Paths{});         // offset beyond it
    EXPECT_EQ(Split("C:\\pics\\", 8, false), Paths{});                // folder without a name
    EXPECT_EQ(Split(std::string("\0a.png\0", 7), 1, true), Paths{});  // name without a folder
    EXPECT_EQ(SplitChosenFiles(nullptr, 10, 3, false), Paths{});
    // A name running to the end of the buffer without its zero is dropped.
    const std::string full = "C:\\p\\abcdefgh";
    EXPECT_EQ(SplitChosenFiles(full.data(), full.size(), 5, false), Paths{});
    EXPECT_EQ(Split(std::string("C:\\p\0ok.png\0abcdefghij", 22), 5, true, 22), Paths{"C:\\p\\ok.png"});
}

TEST(ChosenFiles, PathsOver259BytesAreLeftOutNotCut) {
    const std::string folder = "C:\\" + std::string(240, 'f');  // 243 bytes, backslash added: 244
    const std::string fits = std::string(15, 'n');              // 244 + 15 = 259
    const std::string tooLong = std::string(16, 'm');           // 260
    const std::string text = folder + '\0' + fits + '\0' + tooLong + '\0';
    const Paths paths = Split(text, static_cast<WORD>(folder.size() + 1), true, 600);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], folder + "\\" + fits);
    EXPECT_EQ(paths[0].size(), 259u);
    // A single choice that is too long: nothing.
    EXPECT_EQ(Split(folder + "\\" + tooLong, static_cast<WORD>(folder.size() + 1), false, 600), Paths{});
}
