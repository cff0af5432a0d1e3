// Package archives: names in both encodings, safe extraction (hostile names, bombs, damage, many
// entries) and the writing of new archives, on archives made here with minizip's own writer and
// read back with minizip's reader and with the real 7z.exe.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/folder_tree.h"
#include "import_test_support.h"
#include "process_support.h"
#include "scripts/package_archive.h"
#include "zip_maker.h"

using namespace package_archive;
using import_test::ReadWide;
using import_test::Tree;
using import_test::Wide;
using spine_test::FileExists;
using spine_test::FreshFolder;
using spine_test::ReadWholeFile;
using zip_test::Entry;
using zip_test::ZipEntry;

namespace {

// "脚本" and "界面" as a Windows tool writes them without the UTF-8 flag (GBK) and with it.
const std::string kScriptGbk = "\xBD\xC5\xB1\xBE";
const std::string kScriptUtf8 = "\xE8\x84\x9A\xE6\x9C\xAC";
const std::string kFaceGbk = "\xBD\xE7\xC3\xE6";
const std::string kFaceUtf8 = "\xE7\x95\x8C\xE9\x9D\xA2";
const std::wstring kScriptWide = L"\u811A\u672C";
const std::wstring kFaceWide = L"\u754C\u9762";

}  // namespace

// The four entries are made in this order, and ListEntries is expected to report them in the same
// order, so names[i] below pairs with the i-th Entry; each result carries the name as the
// program's ansi text, as wide text and with a folder mark.
TEST(PackageArchive, ListsNamesWrittenInTheAnsiCodePageAndInUtf8) {
    const std::string folder = FreshFolder("list");
    const std::string zip = folder + "names.kzsp";
    ASSERT_TRUE(zip_test::MakeZip(zip, {Entry(kScriptGbk + ".lc"), Entry("res/" + kFaceUtf8 + ".uip", "u", true),
                                        Entry("res/"), Entry("plain.txt")}));
    std::vector<EntryName> names;
    ASSERT_TRUE(ListEntries(zip, &names));
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0].ansi, kScriptGbk + ".lc");
    EXPECT_EQ(names[0].wide, kScriptWide + L".lc");
    EXPECT_EQ(names[1].ansi, "res/" + kFaceGbk + ".uip");  // UTF-8 in the archive, GBK for the program
    EXPECT_EQ(names[1].wide, L"res/" + kFaceWide + L".uip");
    EXPECT_FALSE(names[1].isFolder);
    EXPECT_EQ(names[2].ansi, "res/");
    // res/ is written with its trailing slash and no content, and it is the only entry reported as
    // a folder.
    EXPECT_TRUE(names[2].isFolder);
    EXPECT_EQ(names[3].ansi, "plain.txt");
}

TEST(PackageArchive, ExtractsEveryEntryUnderItsNameWithFoldersOnTheWay) {
    const std::string folder = FreshFolder("extract");
    const std::string zip = folder + "pkg.kzsp";
    // The PNG bytes hold a NUL, so the string is built with an explicit length of 6; a plain
    // literal would stop at the NUL, and the byte-for-byte read below would then compare fewer
    // bytes.
    ASSERT_TRUE(zip_test::MakeZip(zip, {Entry("main.lc", "print('hi')"), Entry("res/img/a.png", std::string("\x89PNG\0\1", 6)),
                                        Entry("res\\win\\b.txt", "backslashes"), Entry("empty/"),
                                        Entry(kScriptGbk + ".txt", "gbk"), Entry("res/" + kFaceUtf8 + ".ui", "utf8", true)}));
    // ExtractAll is given the target folder with its final backslash, and in every test here the
    // folder is created before the call.
    const std::string out = folder + "out\\";
    ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr));
    ASSERT_EQ(ExtractAll(zip, out), ExtractStatus::Ok);
    const std::wstring root = Wide(out);
    EXPECT_EQ(ReadWide(root + L"main.lc"), "print('hi')");
    EXPECT_EQ(ReadWide(root + L"res\\img\\a.png"), std::string("\x89PNG\0\1", 6));
    EXPECT_EQ(ReadWide(root + L"res\\win\\b.txt"), "backslashes");
    EXPECT_EQ(ReadWide(root + kScriptWide + L".txt"), "gbk");
    EXPECT_EQ(ReadWide(root + L"res\\" + kFaceWide + L".ui"), "utf8");
    // Nine paths are expected. The six entries give five files and the empty folder. res, res\img
    // and res\win appear although no entry names them alone, because extraction creates every
    // folder on the way. The backslash entry lands in the same tree as the slash ones.
    const std::vector<std::wstring> expected = {L"empty", L"main.lc", L"res", L"res\\img", L"res\\img\\a.png",
                                                L"res\\win", L"res\\win\\b.txt", L"res\\" + kFaceWide + L".ui",
                                                kScriptWide + L".txt"};
    // Tree is compared with a sorted copy, so it has to list the relative paths in sorted order.
    std::vector<std::wstring> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Tree(out), sorted);
}

TEST(PackageArchive, RefusesHostileNamesBeforeWritingAnything) {
    const std::string folder = FreshFolder("hostile");
    const std::string out = folder + "work\\";
    // Each part is 100 characters, so the second added name is 100 + 1 + 100 + 3 = 204 characters
    // long.
    const std::string longPart(100, 'n');
    // The list covers parent steps with either separator, drive-absolute and drive-relative names,
    // and rooted and UNC paths. It also covers a stream colon and reserved device names, bare,
    // with an extension or below a folder. Then come components made only of dots or ending in a
    // dot or a space, empty components, a control character and the characters Windows forbids in
    // names. Each one must yield UnsafeName.
    const char* const hostile[] = {
        "../x.lc",         "..\\x.lc",       "a/../../x.lc",  "a/..",          "C:\\x.lc",  "C:x.lc",
        "c:/x.lc",         "/x.lc",          "\\x.lc",        "\\\\srv\\s\\x", "a.lc:hide", "CON",
        "nul.txt",         "a/COM1.lc",      "lpt9",          "...",           "./a.lc",    "a /b.lc",
        "a./b.lc",         "a//b.lc",        "a\x01.lc",      "a|b.lc",        "a?.lc",     "a*.lc",
        "a\"b.lc",         "<a>.lc",
    };
    std::vector<std::string> names(std::begin(hostile), std::end(hostile));
    names.push_back(std::string(300, 'L') + ".lc");             // a name over MAX_PATH
    names.push_back(longPart + "/" + longPart + ".lc");          // a short name, a path over MAX_PATH
    // Each name gets a fresh archive and a fresh, empty work folder, so one round's result cannot
    // hide another's.
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string zip = folder + "h.kzsp";
        DeleteFileA(zip.c_str());
        // The good entry comes first: nothing of it may be written either.
        ASSERT_TRUE(zip_test::MakeZip(zip, {Entry("good.lc", "g"), Entry(name, "evil")}));
        // RemoveDirectoryA removes only an empty folder. If an earlier round had written into it,
        // the folder stays and the ASSERT on CreateDirectoryA stops the test there.
        RemoveDirectoryA(out.c_str());
        ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr));
        EXPECT_EQ(ExtractAll(zip, out), ExtractStatus::UnsafeName);
        EXPECT_TRUE(Tree(out).empty());
        // Nothing beside the work folder either: only the archive and the folder are there.
        EXPECT_EQ(Tree(folder), (std::vector<std::wstring>{L"h.kzsp", L"work"}));
        // The absolute names point at the root of drive C, so that path is checked as well.
        EXPECT_FALSE(FileExists("C:\\x.lc"));
    }
}

TEST(PackageArchive, NameChecksAsATable) {
    struct Case {
        std::wstring name;
        bool safe;
    };
    // Notable rows: a device stem counts before the first dot however many extensions follow
    // (con.lc.txt.x), but longer stems and COM0 pass. The superscript-one form is refused like
    // COM1. res/ passes as a folder, while res// and a/ with a trailing space are refused, as are
    // the empty name and a lone slash. CONIN$ is refused as a device, and a colon anywhere is
    // refused.
    const Case cases[] = {
        {L"a.lc", true},         {L"res/a.png", true},    {L"res\\a.png", true}, {L"res/", true},
        {L"a..b.lc", true},      {L".hidden", true},      {L"con.lc.txt.x", false}, {L"console.lc", true},
        {L"COM0.lc", true},      {L"COM1", false},        {L"com\u00B9.lc", false}, {L"\u811A\u672C.lc", true},
        {L"..", false},          {L"", false},            {L"/", false},         {L"a/ ", false},
        {L"res//", false},       {L"a\\..\\b", false},    {L"CONIN$", false},    {L"a:b", false},
    };
    // The std::string copy narrows each wide character and only serves to name the failing row in
    // the message.
    for (const Case& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << std::string(c.name.begin(), c.name.end());
}

TEST(PackageArchive, RefusesWhatIsNoArchiveAndDamagedArchives) {
    const std::string folder = FreshFolder("damaged");
    const std::string out = folder + "out\\";
    ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr));
    // A plain text file and an empty file are not archives, and missing.kzsp is never created. All
    // three make ListEntries fail, and ExtractAll reports NotAnArchive for the text file and the
    // missing one.
    spine_test::WriteWholeFile(folder + "text.kzsp", "this is not a zip archive at all");
    spine_test::WriteWholeFile(folder + "empty.kzsp", "");
    std::vector<EntryName> names;
    EXPECT_FALSE(ListEntries(folder + "text.kzsp", &names));
    EXPECT_FALSE(ListEntries(folder + "empty.kzsp", &names));
    EXPECT_FALSE(ListEntries(folder + "missing.kzsp", &names));
    EXPECT_EQ(ExtractAll(folder + "text.kzsp", out), ExtractStatus::NotAnArchive);
    EXPECT_EQ(ExtractAll(folder + "missing.kzsp", out), ExtractStatus::NotAnArchive);

    // A stored entry whose bytes were changed on disk: the checksum catches it.
    const std::string zip = folder + "flip.kzsp";
    ZipEntry stored = Entry("a.lc", "0123456789abcdef");
    // With deflate off the content is stored as is, so find below can locate it among the file's
    // bytes.
    stored.deflate = false;
    ASSERT_TRUE(zip_test::MakeZip(zip, {stored}));
    std::string bytes = ReadWholeFile(zip);
    const size_t at = bytes.find("0123456789abcdef");
    ASSERT_NE(at, std::string::npos);
    // Overwriting the byte at offset 3 keeps the length and every size field right, so only the
    // content check can tell.
    bytes[at + 3] = 'X';
    spine_test::WriteWholeFile(zip, bytes);
    EXPECT_EQ(ExtractAll(zip, out), ExtractStatus::Damaged);

    // An entry that needs a password.
    ZipEntry locked = Entry("secret.lc", "hidden");
    locked.password = "pw";
    ASSERT_TRUE(zip_test::MakeZip(folder + "locked.kzsp", {locked}));
    // The flip run may have left a file in out, so the folder is emptied and made again before
    // Tree is checked for the encrypted case.
    RemoveFolderTree(out);
    CreateDirectoryA(out.c_str(), nullptr);
    EXPECT_EQ(ExtractAll(folder + "locked.kzsp", out), ExtractStatus::Encrypted);
    EXPECT_TRUE(Tree(out).empty());
}

TEST(PackageArchive, SeededMutationsNeverCrashOrWriteOutsideTheFolder) {
    const std::string folder = FreshFolder("mutations");
    const std::string zip = folder + "base.kzsp";
    ASSERT_TRUE(zip_test::MakeZip(zip, {Entry("main.lc", std::string(3000, 'm')), Entry("res/a.txt", "abc"),
                                        Entry(kScriptUtf8 + ".uip", "face", true)}));
    const std::string original = ReadWholeFile(zip);
    // The fixed seed 15 makes the 600 rounds the same on every run, so a failing round number can
    // be replayed.
    std::mt19937 random(15);
    const std::string mutated = folder + "m.kzsp";
    const std::string out = folder + "out\\";
    int ok = 0;
    for (int round = 0; round < 600; ++round) {
        std::string bytes = original;
        // Each round overwrites 1 to 8 bytes at random offsets (random() % 8 gives 0..7, plus
        // one). One round in five (random() % 5 == 0) also cuts the file to a random length below
        // its size, which can be zero.
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
        if (random() % 5 == 0) bytes.resize(random() % bytes.size());
        spine_test::WriteWholeFile(mutated, bytes);
        CreateDirectoryA(out.c_str(), nullptr);
        std::vector<EntryName> names;
        // The results of ListEntries and ExtractAll are only counted or ignored. The test asks
        // only that they return and keep their writes inside the folder.
        ListEntries(mutated, &names);
        if (ExtractAll(mutated, out) == ExtractStatus::Ok) ++ok;
        // Whatever came out stays inside the folder.
        for (const std::wstring& name : Tree(folder)) {
            // Only the two archives and paths starting with out are allowed; anything else under
            // the folder means a write landed outside out.
            ASSERT_TRUE(name == L"base.kzsp" || name == L"m.kzsp" || name.compare(0, 3, L"out") == 0)
                << "round " << round;
        }
        // out is removed after each round and made again at the top of the next, so every round
        // extracts into an empty folder.
        RemoveFolderTree(folder + "out");
    }
    // The number of whole extractions is only recorded in the test report; nothing is asserted on
    // it.
    RecordProperty("extracted_whole", ok);
}

TEST(PackageArchive, BoundsInflatedBytesAgainstBombs) {
    const std::string folder = FreshFolder("bomb");
    const std::string out = folder + "out\\";
    ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr));
    // 100 MB of zeros deflate to about 100 KB: a ratio near 1000.
    const std::string zip = folder + "bomb.kzsp";
    // 100ull << 20 is 104,857,600 bytes of zeros in zeros.bin, with a main.lc entry beside it.
    ASSERT_TRUE(zip_test::MakeZeroBomb(zip, "zeros.bin", 100ull << 20, {Entry("main.lc")}));
    // The archive must stay under 1 MiB, which shows the entry really inflates to far more than it
    // occupies.
    EXPECT_LT(ReadWholeFile(zip).size(), 1u << 20);
    EXPECT_EQ(ExtractAll(zip, out), ExtractStatus::TooLarge);
    // It stops close to the bound (64 MiB of inflated bytes), not at the end of the entry.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // The partial file is checked only if it still exists. When it does, it may hold at most 64
    // MiB plus 1 MiB of slack, 68,157,440 bytes, far below the 104,857,600 the entry would inflate
    // to.
    if (GetFileAttributesExA((out + "zeros.bin").c_str(), GetFileExInfoStandard, &data)) {
        EXPECT_LE(data.nFileSizeLow, (64u << 20) + (1u << 20));
    }
    // With a total bound, a plain archive beyond it is refused from its claimed sizes already.
    ExtractLimits small;
    small.maxTotalBytes = 1000;
    // Two entries of 600 bytes claim 1200 bytes together. With the bound at 1000, the whole
    // archive is refused and out stays empty. With the bound raised to exactly 1200 it is
    // accepted, so the total may equal the bound.
    ASSERT_TRUE(zip_test::MakeZip(folder + "big.kzsp", {Entry("main.lc", std::string(600, 'a')),
                                                        Entry("more.txt", std::string(600, 'b'))}));
    // The bomb run may have left zeros.bin behind, so out is emptied first.
    RemoveFolderTree(folder + "out");
    CreateDirectoryA(out.c_str(), nullptr);
    EXPECT_EQ(ExtractAll(folder + "big.kzsp", out, small), ExtractStatus::TooLarge);
    EXPECT_TRUE(Tree(out).empty());
    small.maxTotalBytes = 1200;
    EXPECT_EQ(ExtractAll(folder + "big.kzsp", out, small), ExtractStatus::Ok);
}

TEST(PackageArchive, TenThousandEntriesComeOutWhole) {
    const std::string folder = FreshFolder("many");
    std::vector<ZipEntry> entries;
    entries.push_back(Entry("main.lc", "main"));
    // i % 50 spreads the 10,000 files over folders d0 to d49, 200 in each. With main.lc that makes
    // 10,001 entries, and 1 + 50 + 10,000 paths once extracted.
    for (int i = 0; i < 10000; ++i) {
        ZipEntry entry = Entry("d" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".txt", std::to_string(i));
        entry.deflate = false;
        entries.push_back(entry);
    }
    const std::string zip = folder + "many.kzsp";
    ASSERT_TRUE(zip_test::MakeZip(zip, entries));
    std::vector<EntryName> names;
    ASSERT_TRUE(ListEntries(zip, &names));
    EXPECT_EQ(names.size(), 10001u);
    const std::string out = folder + "out\\";
    ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr));
    ASSERT_EQ(ExtractAll(zip, out), ExtractStatus::Ok);
    EXPECT_EQ(Tree(out).size(), 1u + 50u + 10000u);
    // The last file, i = 9999, lands in d49 because 9999 % 50 is 49.
    EXPECT_EQ(ReadWholeFile(out + "d49\\f9999.txt"), "9999");
    ExtractLimits few;
    // A limit of 5,000 entries is below the 10,001 listed, so the archive is refused whole and
    // out2 stays empty.
    few.maxEntries = 5000;
    const std::string out2 = folder + "out2\\";
    ASSERT_TRUE(CreateDirectoryA(out2.c_str(), nullptr));
    EXPECT_EQ(ExtractAll(zip, out2, few), ExtractStatus::TooManyEntries);
    EXPECT_TRUE(Tree(out2).empty());
}

TEST(PackageArchive, WritesMembersUnderTheirNamesReadableByMinizipAnd7Zip) {
    const std::string folder = FreshFolder("write");
    const std::string src = folder + "src\\";
    ASSERT_TRUE(CreateDirectoryA(src.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((src + "res").c_str(), nullptr));
    spine_test::WriteWholeFile(src + "main.lc", "script body");
    spine_test::WriteWholeFile(src + "res\\data.bin", std::string("\0\1\2\3", 4));
    const std::wstring chinese = Wide(src) + kScriptWide + L".txt";
    // The name is built from kScriptWide, so the file is made with the wide call; the helpers used
    // above take std::string paths.
    HANDLE file = CreateFileW(chinese.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "cn", 2, &written, nullptr);
    CloseHandle(file);

    // Each Member gives the file on disk, the name to store and whether it is a folder.
    // res\data.bin, given with a backslash, is expected back as res/data.bin.
    std::vector<Member> members = {{Wide(src) + L"main.lc", L"main.lc", false},
                                   {Wide(src) + L"res", L"res/", true},
                                   {Wide(src) + L"res\\data.bin", L"res\\data.bin", false},
                                   {chinese, kScriptWide + L".txt", false}};
    const std::string zip = folder + "new.kzsp";
    // An older file already sits at the target path, so WriteArchive has to replace an existing
    // file.
    spine_test::WriteWholeFile(zip, "old content that must go");
    ASSERT_TRUE(WriteArchive(zip, members));

    std::vector<zip_test::ReadEntry> read;
    ASSERT_TRUE(zip_test::ReadZip(zip, &read));
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].rawName, "main.lc");
    // Bit 11 of the general purpose flags is the ZIP UTF-8 name flag. It is clear for this ASCII
    // name and set for the Chinese one, whose raw bytes are UTF-8. Method 8 is deflate.
    EXPECT_EQ(read[0].flags & (1u << 11), 0u);
    EXPECT_EQ(read[0].method, 8);
    EXPECT_EQ(read[0].content, "script body");
    EXPECT_EQ(read[1].rawName, "res/");
    EXPECT_EQ(read[2].rawName, "res/data.bin");
    EXPECT_EQ(read[2].content, std::string("\0\1\2\3", 4));
    EXPECT_EQ(read[3].rawName, kScriptUtf8 + ".txt");
    EXPECT_NE(read[3].flags & (1u << 11), 0u);
    EXPECT_EQ(read[3].content, "cn");
    // Bit 0 of the flags marks an encrypted entry, so every entry must have it clear.
    for (const auto& entry : read) EXPECT_EQ(entry.flags & 1u, 0u) << "no password";

    // The real 7-Zip reads the same archive to the same files.
    const std::string sevenOut = folder + "seven";
    spine_test::Process seven;
    // 7z's x command extracts with full paths, and -y answers every prompt with yes. -o takes the
    // output folder with no space after it, and both paths are quoted in case they hold spaces.
    ASSERT_TRUE(seven.Start(spine_test::BinDir() + "tool\\7z.exe", "x -y -o\"" + sevenOut + "\" \"" + zip + "\""));
    // 7z must exit with code 0 within 60,000 ms.
    ASSERT_EQ(seven.WaitExit(60000), 0u);
    EXPECT_EQ(ReadWholeFile(sevenOut + "\\main.lc"), "script body");
    EXPECT_EQ(ReadWholeFile(sevenOut + "\\res\\data.bin"), std::string("\0\1\2\3", 4));
    EXPECT_EQ(ReadWide(Wide(sevenOut) + L"\\" + kScriptWide + L".txt"), "cn");

    // A member that is missing fails the write and leaves no archive behind.
    members.push_back({Wide(src) + L"gone.txt", L"gone.txt", false});
    // The good archive written earlier at the same path is gone after the failure too, so a failed
    // write removes the target rather than keeping the previous file.
    EXPECT_FALSE(WriteArchive(zip, members));
    EXPECT_FALSE(FileExists(zip));
}
