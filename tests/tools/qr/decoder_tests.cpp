// The decoder library (decodeqr.dll, linked by import) and DecodeQrFile on real pictures: the
// text of each code in the ANSI code page (936 in the test bed), nothing for pictures without a
// readable code, ANSI paths with Chinese names.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "interfaces/decodeqr_api.h"
#include "qr_test_support.h"
#include "tools/qr_scan.h"

namespace {

// What the library handed to its writer.
struct Written {
    std::string text;
    int calls = 0;
};

size_t DECODEQR_CALL RecordWrite(const void* data, size_t size, size_t count, void* context) {
    auto* out = static_cast<Written*>(context);
    out->text.append(static_cast<const char*>(data), size * count);
    ++out->calls;
    return size * count;
}

int Detect(const std::string& path, Written& out) {
    int one = 1;
    return single_detect_file(path.c_str(), &out, 0, &one, RecordWrite);
}

struct PictureCase {
    const char* file;
    const char* textName;  // the .txt beside the pictures holding the code's bytes
};

const PictureCase kReadable[] = {
    {"ascii.png", "ascii"}, {"ascii.jpg", "ascii"},     {"ascii.bmp", "ascii"},
    {"ascii.gif", "ascii"}, {"rotated.png", "rotated"}, {"chinese.png", "chinese.gbk"},
    {"gbk.png", "gbk"},     {"long.png", "long"},       {"transparent.png", "transparent"},
};

}  // namespace

TEST(DecoderLibrary, DeliversTheTextOfEachCodeInTheAnsiCodePage) {
    ASSERT_EQ(GetACP(), 936u) << "the test bed runs code page 936";
    for (const PictureCase& c : kReadable) {
        Written out;
        EXPECT_EQ(Detect(PicturePath(c.file), out), 1) << c.file;
        EXPECT_EQ(out.text, ExpectedText(c.textName)) << c.file;
    }
}

TEST(DecoderLibrary, ChineseTextOfAUtf8CodeArrivesInGbk) {
    // The code holds "扫一扫：绑定云手机 测试123" as UTF-8 (qrencode's input was UTF-8).
    ASSERT_EQ(ExpectedText("chinese"), std::string("\xE6\x89\xAB\xE4\xB8\x80\xE6\x89\xAB\xEF\xBC\x9A"
                                                   "\xE7\xBB\x91\xE5\xAE\x9A\xE4\xBA\x91\xE6\x89\x8B"
                                                   "\xE6\x9C\xBA \xE6\xB5\x8B\xE8\xAF\x95"
                                                   "123"));
    Written out;
    Detect(PicturePath("chinese.png"), out);
    // The same text in GBK, byte for byte, as a program running code page 936 reads it.
    EXPECT_EQ(out.text, std::string("\xC9\xA8\xD2\xBB\xC9\xA8\xA3\xBA\xB0\xF3\xB6\xA8\xD4\xC6\xCA\xD6"
                                    "\xBB\xFA \xB2\xE2\xCA\xD4"
                                    "123"));
    EXPECT_EQ(out.text, "扫一扫：绑定云手机 测试123");  // the program's own literal, GBK
}

TEST(DecoderLibrary, LongTextArrivesInSeveralPieces) {
    Written out;
    Detect(PicturePath("long.png"), out);
    EXPECT_EQ(out.text.size(), 1350u);
    EXPECT_GT(out.calls, 1);
}

TEST(DecoderLibrary, NoWriteForPicturesWithoutReadableCode) {
    const std::string png = ReadFileBytes(PicturePath("ascii.png"));
    ASSERT_GT(png.size(), 100u);
    struct Bad {
        const char* name;
        std::string content;
        bool create;  // written into the scratch folder first; otherwise made sure to be absent
    };
    const std::vector<Bad> bad = {
        {"text_named.png", "this is not a picture\r\n", true}, {"empty.png", "", true},
        {"half.png", png.substr(0, png.size() / 2), true},     {"header_only.png", png.substr(0, 8), true},
        {"zeros.bmp", std::string(4096, '\0'), true},          {"missing.png", "", false},
    };
    for (const Bad& b : bad) {
        const std::string path = ScratchPath(b.name);
        if (b.create) {
            ASSERT_TRUE(WriteFileBytes(path, b.content));
        } else {
            DeleteFileA(path.c_str());
        }
        Written out;
        EXPECT_EQ(Detect(path, out), 0) << b.name;
        EXPECT_EQ(out.calls, 0) << b.name;
    }
    for (const std::string& path : {PicturePath("nocode.png"), PictureFolder(), std::string(""),
                                    std::string("Z:\\no\\such\\folder\\x.png")}) {
        Written out;
        EXPECT_EQ(Detect(path, out), 0) << path;
        EXPECT_EQ(out.calls, 0) << path;
    }
}

TEST(DecoderLibrary, RefusesBadArgumentsWithoutWriting) {
    const std::string path = PicturePath("ascii.png");
    Written out;
    int one = 1, zero = 0;
    EXPECT_EQ(single_detect_file(nullptr, &out, 0, &one, RecordWrite), -1);
    EXPECT_EQ(single_detect_file(path.c_str(), &out, 0, &one, nullptr), -1);
    EXPECT_EQ(single_detect_file(path.c_str(), &out, 5, &one, RecordWrite), -1);
    EXPECT_EQ(single_detect_file(path.c_str(), &out, 0, nullptr, RecordWrite), 0);
    EXPECT_EQ(single_detect_file(path.c_str(), &out, 0, &zero, RecordWrite), 0);
    EXPECT_EQ(out.calls, 0);
}

TEST(DecodeQrFile, ReturnsTheTextOfEachPicture) {
    for (const PictureCase& c : kReadable)
        EXPECT_EQ(DecodeQrFile(PicturePath(c.file)), ExpectedText(c.textName)) << c.file;
}

TEST(DecodeQrFile, EmptyForUnreadableMissingAndNonPictureFiles) {
    ASSERT_TRUE(WriteFileBytes(ScratchPath("not_a_picture.jpg"), "GIF89a but not really"));
    for (const std::string& path : {PicturePath("nocode.png"), ScratchPath("not_a_picture.jpg"),
                                    ScratchPath("does_not_exist.png"), std::string(""), PictureFolder()}) {
        EXPECT_EQ(DecodeQrFile(path), "") << path;
    }
}

TEST(DecodeQrFile, ChinesePathInTheAnsiCodePage) {
    ASSERT_EQ(GetACP(), 936u) << "the test bed runs code page 936";
    // Folder and file with Chinese names, made through the wide API from the GBK bytes.
    const std::string folder = ScratchPath("扫码图片");
    const std::string file = folder + "\\二维码（测试）.png";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(PicturePath("chinese.png").c_str(), file.c_str(), FALSE)) << GetLastError();
    // The name on disk is the Chinese one, not the GBK bytes read as another page.
    wchar_t wide[MAX_PATH] = {};
    MultiByteToWideChar(936, 0, file.c_str(), -1, wide, MAX_PATH);
    EXPECT_NE(GetFileAttributesW(wide), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(std::wstring(wide).find(L"\u4E8C\u7EF4\u7801"), std::wstring::npos);  // 二维码

    EXPECT_EQ(DecodeQrFile(file), ExpectedText("chinese.gbk"));
}
