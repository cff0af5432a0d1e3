// The skin archive: the embedded resource, names with either slash and any case, damaged and
// missing archives (logged, nothing thrown, what is whole stays readable).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ui_test_support.h"
#include "ui/archive.h"
#include "ui/image_cache.h"
#include "ui/skin.h"

namespace {

// Returns the bytes of the ZIPRES resource with id 136 in the running module, or an empty string
// when it is absent. The std::string constructor copies the locked resource bytes, so a test may
// change its copy without touching the module's image.
std::string EmbeddedSkin() {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(136), "ZIPRES");
    if (!info) return std::string();
    HGLOBAL handle = LoadResource(module, info);
    return std::string(static_cast<const char*>(LockResource(handle)), SizeofResource(module, info));
}

// Offset of the data of a stored entry, found through its local header ("PK\3\4").
size_t EntryDataOffset(const std::string& zip, const std::string& name) {
    // Visits each local header signature in turn. The four signature bytes can also occur by
    // chance inside compressed data, so a match only counts when the name that follows equals the
    // wanted one.
    size_t pos = 0;
    while ((pos = zip.find(std::string("PK\x03\x04", 4), pos)) != std::string::npos) {
        // Reads a little-endian 16-bit field at the given offset, the byte order ZIP headers use.
        auto u16 = [&](size_t at) {
            return static_cast<size_t>(static_cast<unsigned char>(zip[at]) |
                                       (static_cast<unsigned char>(zip[at + 1]) << 8));
        };
        // In a ZIP local header the name length sits at offset 26 and the extra field length at
        // 28, and the name starts after the 30-byte fixed part. The entry's data therefore begins
        // at pos + 30 + name length + extra length.
        size_t nameLength = u16(pos + 26);
        size_t extraLength = u16(pos + 28);
        if (zip.compare(pos + 30, nameLength, name) == 0) return pos + 30 + nameLength + extraLength;
        // Steps past this signature so the next find cannot return the same position.
        pos += 4;
    }
    return std::string::npos;
}

TEST(SkinArchive, EmbeddedResourceHoldsLayoutsAndImages) {
    std::string bytes = EmbeddedSkin();
    ASSERT_FALSE(bytes.empty()) << "resource ZIPRES 136 missing";
    ui::CZipArchive archive;
    // OpenMemory reads the archive from the caller's buffer; bytes stays alive for the whole test.
    ASSERT_TRUE(archive.OpenMemory(bytes.data(), bytes.size()));
    std::string xml;
    ASSERT_TRUE(archive.Read("MessageBox.xml", &xml));
    EXPECT_NE(xml.find("<Window"), std::string::npos);
    // Entry names match with either slash, in any letter case, and with a leading "./", as the
    // next two lines show.
    EXPECT_TRUE(archive.Contains("common\\close.png"));
    EXPECT_TRUE(archive.Contains("COMMON/Close.PNG"));
    EXPECT_TRUE(archive.Contains("./messagebox.xml"));
    // A path that is not an entry of the archive is reported as absent.
    EXPECT_FALSE(archive.Contains("tools/make_images.sh"));
    EXPECT_FALSE(archive.Contains("nothing.xml"));
    // The PNG signature proves the bytes were inflated whole.
    std::string png;
    ASSERT_TRUE(archive.Read("checked.png", &png));
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
}

TEST(SkinArchive, DamagedEntryIsSkippedAndLoggedOthersStay) {
    std::string bytes = EmbeddedSkin();
    // Finds where MessageBox.xml's stored bytes begin in this copy of the resource, so only that
    // entry is damaged.
    size_t data = EntryDataOffset(bytes, "MessageBox.xml");
    ASSERT_NE(data, std::string::npos);
    // XORs the 8 bytes that start 10 bytes into that entry's data with 0x5A. The entry can then no
    // longer be read whole, while every other entry keeps its bytes.
    for (size_t i = 0; i < 8; ++i) bytes[data + 10 + i] = static_cast<char>(bytes[data + 10 + i] ^ 0x5A);
    test::LogCapture log;
    ui::CZipArchive archive;
    // Opening still succeeds: the damaged entry is dropped and logged, and the rest of the archive
    // stays usable.
    EXPECT_TRUE(archive.OpenMemory(bytes.data(), bytes.size()));
    EXPECT_FALSE(archive.Contains("MessageBox.xml"));
    EXPECT_TRUE(archive.Contains("groupedit.xml"));
    EXPECT_TRUE(log.Contains("MessageBox.xml is damaged"));
}

struct BrokenInput {
    const char* name;
    std::string bytes;
};

TEST(SkinArchive, BrokenInputsAreRefusedWithALogLine) {
    std::string whole = EmbeddedSkin();
    // "cut in half" loses the directory at the end. "end record only" keeps the last 22 bytes, the
    // size of a ZIP end record without a comment, so the entries it points at lie outside the
    // buffer. "zeros" has no signature at all.
    const BrokenInput inputs[] = {
        {"empty", std::string()},
        {"text", std::string("this is not a zip archive at all")},
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"end record only", whole.substr(whole.size() - 22)},
        {"zeros", std::string(4096, '\0')},
    };
    for (const BrokenInput& input : inputs) {
        // A fresh capture and a fresh archive for each input, so each expectation sees only that
        // input's log lines and entries.
        test::LogCapture log;
        ui::CZipArchive archive;
        EXPECT_FALSE(archive.OpenMemory(input.bytes.data(), input.bytes.size())) << input.name;
        // A refused open leaves no entries behind, whatever part of the input was parsed.
        EXPECT_EQ(archive.EntryCount(), 0u) << input.name;
        EXPECT_FALSE(log.Lines().empty()) << input.name;
    }
}

TEST(SkinArchive, MissingResourceLeavesFilesUnreadableThenReloads) {
    {
        test::LogCapture log;
        // A failed load also leaves the skin files unreadable, as the next line checks. A nullptr
        // output only asks whether the file can be read.
        EXPECT_FALSE(ui::LoadSkinResource(nullptr, 999));
        EXPECT_TRUE(log.Contains("ZIPRES 999 is missing"));
        EXPECT_FALSE(ui::ReadSkinFile("MessageBox.xml", nullptr));
    }
    // The default arguments load the embedded skin again, after the capture above has ended.
    EXPECT_TRUE(ui::LoadSkinResource());
    EXPECT_TRUE(ui::ReadSkinFile("MessageBox.xml", nullptr));
}

TEST(ImageCache, DecodesOncePerPathAndDropsOnRequest) {
    auto first = ui::GetImage("checked.png");
    ASSERT_NE(first, nullptr);
    // Paths are looked up without regard to case, so both spellings return the same cached object.
    EXPECT_EQ(ui::GetImage("CHECKED.png"), first);  // same cache entry
    ui::DropImage("checked.png");
    // After DropImage the next request decodes the file again and yields a different object.
    auto second = ui::GetImage("checked.png");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    test::LogCapture log;
    // A missing file gives nullptr and the log names the path exactly as it was passed.
    EXPECT_EQ(ui::GetImage("no\\such.png"), nullptr);
    EXPECT_TRUE(log.Contains("no\\such.png not found"));
    EXPECT_EQ(ui::GetImage("MessageBox.xml"), nullptr);  // not an image
    EXPECT_TRUE(log.Contains("cannot be decoded"));
}

}  // namespace

namespace {

TEST(ImageCache, PlainFilesOutsideTheArchiveAndBrokenPictures) {
    // A picture from the folder and one by absolute path, then a cut-off copy of it.
    std::string png;
    // The icon read from the archive serves as a whole PNG to write out. broken.png keeps only its
    // first third, so decoding it runs out of data.
    ASSERT_TRUE(ui::ReadSkinFile("common\\icon_info.png", &png));
    CreateDirectoryA("plainskin", nullptr);
    FILE* file = std::fopen("plainskin\\whole.png", "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(png.data(), 1, png.size(), file);
    std::fclose(file);
    file = std::fopen("plainskin\\broken.png", "wb");
    std::fwrite(png.data(), 1, png.size() / 3, file);
    std::fclose(file);
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    // The folder is given as an absolute path under the current directory, so both relative and
    // absolute lookups below resolve to the same file.
    ui::SetSkinFolder(std::string(cwd) + "\\plainskin");
    auto whole = ui::GetImage("whole.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_NE(ui::GetImage(std::string(cwd) + "\\plainskin\\whole.png"), nullptr);
    test::LogCapture log;
    EXPECT_EQ(ui::GetImage("broken.png"), nullptr);
    EXPECT_TRUE(log.Contains("broken.png"));
    // Clearing the folder alone is not enough, because the decoded image stays cached. Dropping it
    // forces a new lookup, which no longer searches the folder.
    ui::SetSkinFolder("");
    ui::DropImage("whole.png");
    EXPECT_EQ(ui::GetImage("whole.png"), nullptr);  // the folder is no longer searched
}

}  // namespace
