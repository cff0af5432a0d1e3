// UnzipFile through utilvex.dll: archives made by minizip and written by hand, and every way an
// archive can lie.
#include <gtest/gtest.h>

#include <windows.h>

#include <minizip/zip.h>

#include <string>
#include <vector>

#include "utilvex/common_functions.h"
#include "web_test_support.h"
#include "zip_builder.h"

namespace {

// One file to put into a minizip archive, with the path it must have under the target once
// extracted.
struct SourceFile {
    std::string storedName;  // bytes as the archive stores them
    bool utf8;
    std::wstring expectedPath;
    std::string content;
    int method;  // 0 stored, Z_DEFLATED
};

// Writes the files with minizip into `path`.
bool MakeMinizipArchive(const std::wstring& path, const std::vector<SourceFile>& files,
                        const std::vector<std::string>& folders) {
    // minizip takes a narrow path, so the archive path must be representable in the ANSI code
    // page.
    zipFile zip = zipOpen64(ToCodePage(path, CP_ACP).c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    for (const std::string& folder : folders) {
        zip_fileinfo info = {};
        // Each folder name becomes an empty entry with method 0 and no content. Names end in '/'.
        zipOpenNewFileInZip64(zip, folder.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0);
        zipCloseFileInZip(zip);
    }
    for (const SourceFile& f : files) {
        zip_fileinfo info = {};
        // Raw deflate (-MAX_WBITS) at level 6 for deflated files, level 0 for stored ones. The
        // flag 0x0800 is the ZIP flag that marks the entry name as UTF-8.
        if (zipOpenNewFileInZip4_64(zip, f.storedName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    f.method, f.method ? 6 : 0, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr,
                                    0, 0, f.utf8 ? 0x0800 : 0, 0) != ZIP_OK)
            return false;
        // An empty file gets no write at all, which leaves a zero-length entry.
        if (!f.content.empty())
            zipWriteInFileInZip(zip, f.content.data(), static_cast<unsigned>(f.content.size()));
        zipCloseFileInZip(zip);
    }
    // The archive is only valid once zipClose has written the central directory, so the result is
    // reported from there.
    return zipClose(zip, nullptr) == ZIP_OK;
}

// Deterministic bytes from a linear congruential generator. Every seventh byte comes from the
// generator's high bits; the others cycle through the 23 letters from 'a'. For example, index 1
// gives 'b' and index 2 gives 'c'. The data is therefore partly compressible and differs by seed.
std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>((i % 7 == 0) ? (seed >> 16) : 'a' + i % 23);
    }
    return bytes;
}

TEST(UnzipFile, MinizipArchivesStoredDeflatedEmptyChineseAndNested) {
    const std::wstring root = MakeScratchFolder(L"minizip");
    const std::wstring target = root + L"out\\";
    CreateDirectoryW(target.c_str(), nullptr);
    // Covers a stored file larger than 64 KB, a deflated 300000-byte file, empty files by both
    // methods, a path five folders deep, and Chinese names with and without the UTF-8 flag.
    const std::vector<SourceFile> files = {
        {"stored.bin", false, L"stored.bin", Pattern(70000, 1), 0},
        {"deflated.txt", false, L"deflated.txt", Pattern(300000, 2), Z_DEFLATED},
        {"empty.txt", false, L"empty.txt", "", Z_DEFLATED},
        {"empty-stored", false, L"empty-stored", "", 0},
        {"a/b/c/d/e/deep.txt", false, L"a\\b\\c\\d\\e\\deep.txt", "deep", Z_DEFLATED},
        // Names without the UTF-8 mark are in the system's OEM code page (936 here).
        {ToCodePage(L"中文/文件.txt", 936), false, L"中文\\文件.txt", "gbk", Z_DEFLATED},
        {ToCodePage(L"统一码/名字.txt", CP_UTF8), true, L"统一码\\名字.txt", "utf8", 0},
    };
    const std::wstring archive = root + L"archive.zip";
    // "a/" repeats a folder that the deep file already implies. The duplicate must not disturb
    // extraction.
    ASSERT_TRUE(MakeMinizipArchive(archive, files, {"emptyfolder/", "a/"}));

    // The current folder is read before and after, to show that UnzipFile does not leave it
    // changed.
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    EXPECT_EQ(UnzipFile(archive.c_str(), target.c_str()), 1);
    wchar_t after[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_STREQ(before, after) << "the current folder is left alone";

    std::map<std::wstring, std::string> expected;
    for (const SourceFile& f : files) expected[f.expectedPath] = f.content;
    // FilesBelow maps each file's backslash path relative to the target to its content, so folders
    // only show up through DirectoryExists.
    EXPECT_EQ(FilesBelow(target), expected);
    EXPECT_TRUE(DirectoryExists(target + L"emptyfolder"));

    // Again over the same files, one of them read-only now: replaced, and writable afterwards.
    SetFileAttributesW((target + L"stored.bin").c_str(), FILE_ATTRIBUTE_READONLY);
    // The changed content must be replaced by the archive's content on the second run.
    WriteBytes(target + L"deflated.txt", "changed");
    EXPECT_EQ(UnzipFile(archive.c_str(), target.c_str()), 1);
    EXPECT_EQ(FilesBelow(target), expected);
    EXPECT_FALSE(GetFileAttributesW((target + L"stored.bin").c_str()) & FILE_ATTRIBUTE_READONLY);
    // A target given without its backslash, relative to the current folder.
    const std::wstring relative = MakeScratchFolder(L"relative");
    // Takes the last path component, searching from before the trailing backslash, then drops that
    // backslash. Only the bare name, resolved against the current folder, reaches UnzipFile.
    const std::wstring relativeName = relative.substr(relative.rfind(L'\\', relative.size() - 2) + 1);
    EXPECT_EQ(UnzipFile(archive.c_str(), relativeName.substr(0, relativeName.size() - 1).c_str()), 1);
    EXPECT_EQ(FilesBelow(relative), expected);
}

TEST(UnzipFile, ArchivesOfTheReal7Zip) {
    const std::wstring root = MakeScratchFolder(L"sevenzip");
    const std::wstring source = root + L"源\\";
    const std::map<std::wstring, std::string> files = {
        {L"说明.txt", "中文内容 and text"},        {L"empty.bin", ""},
        {L"深\\层\\文件.dat", Pattern(200000, 7)}, {L"a\\b\\c\\d\\e\\f\\g.txt", Pattern(5000, 8)},
        {L"big.bin", Pattern(3 << 20, 9)},
    };
    for (const auto& file : files) {
        const std::wstring path = source + file.first;
        // Creates every folder on the way from the first backslash after root onward. For source +
        // "深\\层\\文件.dat" that is 源, 源\\深 and 源\\深\\层. Folders that already exist just make
        // CreateDirectoryW fail harmlessly.
        for (size_t at = path.find(L'\\', root.size()); at != std::wstring::npos;
             at = path.find(L'\\', at + 1))
            CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
        ASSERT_TRUE(WriteBytes(path, file.second));
    }
    CreateDirectoryW((source + L"空文件夹").c_str(), nullptr);
    // The 7z.exe beside the test executable builds a ZIP archive.
    const std::wstring tool = L"\"" + TestExeDirectory() + L"tool\\7z.exe\" a -tzip ";
    struct Case {
        const wchar_t* label;
        const wchar_t* switches;
    } cases[] = {{L"stored", L"-mx0"}, {L"deflated", L"-mx5"}, {L"deflated, UTF-8 names", L"-mx9 -mcu=on"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToCodePage(c.label, CP_UTF8));
        const std::wstring archive = root + c.label + L".zip";
        // Adding source + "*" puts the folder's contents, not the 源 folder itself, at the
        // archive's root. 7z.exe must exit with 0.
        ASSERT_EQ(RunCommand(tool + c.switches + L" \"" + archive + L"\" \"" + source + L"*\""), 0u);
        const std::wstring target = root + c.label + L"\\";
        CreateDirectoryW(target.c_str(), nullptr);
        EXPECT_EQ(UnzipFile(archive.c_str(), target.c_str()), 1);
        EXPECT_EQ(FilesBelow(target), files);
        EXPECT_TRUE(DirectoryExists(target + L"空文件夹"));
    }
}

// Every failing call here returns 0 and must leave the target empty. The targets are a missing
// folder, an existing file and an empty string.
TEST(UnzipFile, WhatIsNotAnArchiveOrHasNoTarget) {
    const std::wstring root = MakeScratchFolder(L"notzip");
    const std::wstring target = root + L"out\\";
    CreateDirectoryW(target.c_str(), nullptr);
    const std::string good = BuildZip({{"a.txt", "abc"}});
    ASSERT_TRUE(WriteBytes(root + L"good.zip", good));
    ASSERT_TRUE(WriteBytes(root + L"text.zip", "this is not an archive, not even close"));
    ASSERT_TRUE(WriteBytes(root + L"empty.zip", ""));
    EXPECT_EQ(UnzipFile((root + L"missing.zip").c_str(), target.c_str()), 0);
    EXPECT_EQ(UnzipFile((root + L"text.zip").c_str(), target.c_str()), 0);
    EXPECT_EQ(UnzipFile((root + L"empty.zip").c_str(), target.c_str()), 0);
    EXPECT_EQ(UnzipFile((root + L"good.zip").c_str(), (root + L"no-such-folder").c_str()), 0);
    EXPECT_EQ(UnzipFile((root + L"good.zip").c_str(), (root + L"good.zip").c_str()), 0);
    EXPECT_EQ(UnzipFile((root + L"good.zip").c_str(), L""), 0);
    EXPECT_TRUE(FilesBelow(target).empty());
    // An archive without entries is a complete success.
    ASSERT_TRUE(WriteBytes(root + L"none.zip", BuildZip({})));
    EXPECT_EQ(UnzipFile((root + L"none.zip").c_str(), target.c_str()), 1);
}

TEST(UnzipFile, NamesThatWouldLeaveTheTargetAreRefusedAndTheRestExtracted) {
    const std::wstring root = MakeScratchFolder(L"escape");
    const std::wstring target = root + L"inner\\out\\";
    CreateDirectoryW((root + L"inner").c_str(), nullptr);
    CreateDirectoryW(target.c_str(), nullptr);
    // The drive's root, such as "C:\\", is checked later for files that escaped there.
    const std::wstring rootDrive = root.substr(0, 3);
    // Covers parent steps with either slash, drive-absolute and drive-relative names, rooted and
    // UNC paths, reserved device names, a trailing-dot component, characters Windows forbids and a
    // stream name after a colon.
    const char* const refused[] = {"../x.txt",
                                   "..\\y.txt",
                                   "a/../../z.txt",
                                   "sub/../../../w.txt",
                                   "C:\\x.txt",
                                   "C:x.txt",
                                   "/abs.txt",
                                   "\\abs2.txt",
                                   "\\\\server\\share\\u.txt",
                                   "con.txt",
                                   "a/NUL",
                                   "dots./x",
                                   "bad|name",
                                   "star*.txt",
                                   "ads.txt:stream",
                                   ".."};
    std::vector<HandZipEntry> entries = {{"good.txt", "good"}};
    for (const char* name : refused) entries.push_back({name, "evil"});
    // Single-dot components and doubled slashes are not refused. The name is folded to
    // a\\b\\c.txt.
    entries.push_back({"a/./b//c.txt", "normalised"});
    entries.push_back({"last.txt", "last", true});
    ASSERT_TRUE(WriteBytes(root + L"escape.zip", BuildZip(entries)));

    // The result is 0 because entries were refused, yet every acceptable entry, including the one
    // after all the refused ones, is still written.
    EXPECT_EQ(UnzipFile((root + L"escape.zip").c_str(), target.c_str()), 0);
    const std::map<std::wstring, std::string> expected = {
        {L"good.txt", "good"}, {L"a\\b\\c.txt", "normalised"}, {L"last.txt", "last"}};
    EXPECT_EQ(FilesBelow(target), expected);
    // Nothing arrived next to the target, above it or at the drive's root.
    EXPECT_EQ(FilesBelow(root + L"inner\\").size(), expected.size());
    for (const wchar_t* name : {L"x.txt", L"y.txt", L"z.txt", L"w.txt", L"abs.txt", L"abs2.txt"}) {
        EXPECT_FALSE(FileExists(root + name)) << ToCodePage(name, CP_UTF8);
        EXPECT_FALSE(FileExists(rootDrive + name)) << ToCodePage(name, CP_UTF8);
    }
}

TEST(UnzipFile, ContentThatContradictsItsHeadersLeavesNothingAndKeepsTheOldCopy) {
    const std::wstring root = MakeScratchFolder(L"liars");
    const std::wstring target = root + L"out\\";
    CreateDirectoryW(target.c_str(), nullptr);
    const std::string text = Pattern(50000, 3);
    struct Case {
        const char* label;
        HandZipEntry entry;
    } cases[] = {
        {"deflated, declared smaller", {"e.txt", text, true, false, 1000}},
        {"deflated, declared larger", {"e.txt", text, true, false, 60000}},
        {"stored, declared smaller", {"e.txt", text, false, false, 1000}},
        {"deflated, wrong CRC", {"e.txt", text, true, false, -1, 0x12345678}},
        {"stored, wrong CRC", {"e.txt", text, false, false, -1, 0x12345678}},
        // 10 MB of zeros deflate to about 10 KB; declared as 10 KB they are a bomb.
        {"a thousandfold bomb", {"e.txt", std::string(10 << 20, '\0'), true, false, 10 << 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EmptyFolder(target);
        ASSERT_TRUE(WriteBytes(target + L"e.txt", "previous copy"));
        // fine.txt follows the bad entry to show that one refused entry does not stop the rest.
        ASSERT_TRUE(WriteBytes(root + L"liar.zip", BuildZip({c.entry, {"fine.txt", "fine", true}})));
        EXPECT_EQ(UnzipFile((root + L"liar.zip").c_str(), target.c_str()), 0);
        const std::map<std::wstring, std::string> expected = {{L"e.txt", "previous copy"},
                                                              {L"fine.txt", "fine"}};
        // The old e.txt survives unchanged, so a refused entry never overwrites or removes an
        // earlier copy.
        EXPECT_EQ(FilesBelow(target), expected);
    }
    // The same 10 MB declared truthfully is an ordinary entry.
    EmptyFolder(target);
    ASSERT_TRUE(
        WriteBytes(root + L"honest.zip", BuildZip({{"zeros.bin", std::string(10 << 20, '\0'), true}})));
    EXPECT_EQ(UnzipFile((root + L"honest.zip").c_str(), target.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(target + L"zeros.bin"), std::string(10 << 20, '\0'));
}

TEST(UnzipFile, TruncatedArchivesNeverLeaveHalfFiles) {
    const std::wstring root = MakeScratchFolder(L"truncated");
    const std::wstring target = root + L"out\\";
    CreateDirectoryW(target.c_str(), nullptr);
    const std::vector<HandZipEntry> entries = {{"one.txt", Pattern(20000, 4), true},
                                               {"two.bin", Pattern(20000, 5)},
                                               {"three.txt", Pattern(9000, 6), true}};
    const std::string whole = BuildZip(entries);
    std::map<std::wstring, std::string> original;
    for (const HandZipEntry& e : entries) original[FromCodePage(e.name, CP_ACP)] = e.content;
    for (size_t cut :
         {whole.size() - 1, whole.size() - 22, whole.size() / 2, size_t(100), size_t(30), size_t(4)}) {
        SCOPED_TRACE(cut);
        EmptyFolder(target);
        ASSERT_TRUE(WriteBytes(root + L"cut.zip", whole.substr(0, cut)));
        EXPECT_EQ(UnzipFile((root + L"cut.zip").c_str(), target.c_str()), 0);
        // Whatever is extracted must be whole. A name not in the map is looked up through
        // operator[] and so compared with an empty string.
        for (const auto& file : FilesBelow(target)) EXPECT_EQ(file.second, original[file.first]);
    }
    // A hole of zeros in the first entry's data, the directory intact: that entry is refused,
    // the others extracted.
    std::string holed = whole;
    // Overwrites bytes 40 to 5039 with zeros while the central directory stays valid.
    holed.replace(40, 5000, std::string(5000, '\0'));
    ASSERT_TRUE(WriteBytes(root + L"holed.zip", holed));
    EmptyFolder(target);
    EXPECT_EQ(UnzipFile((root + L"holed.zip").c_str(), target.c_str()), 0);
    const auto extracted = FilesBelow(target);
    EXPECT_EQ(extracted.size(), 2u);
    for (const auto& file : extracted) EXPECT_EQ(file.second, original[file.first]);
}

TEST(UnzipFile, TenThousandEmptyEntries) {
    const std::wstring root = MakeScratchFolder(L"many");
    const std::wstring target = root + L"out\\";
    CreateDirectoryW(target.c_str(), nullptr);
    std::vector<HandZipEntry> entries;
    for (int i = 0; i < 10000; ++i)
        entries.push_back({"d" + std::to_string(i % 10) + "/e" + std::to_string(i), ""});
    ASSERT_TRUE(WriteBytes(root + L"many.zip", BuildZip(entries)));
    EXPECT_EQ(UnzipFile((root + L"many.zip").c_str(), target.c_str()), 1);
    EXPECT_EQ(FilesBelow(target).size(), 10000u);
}

}  // namespace
