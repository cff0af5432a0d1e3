// Thousands of seeded mutations of a real archive: UnzipFile never crashes, never writes outside
// its target, never leaves a temporary file, and whatever it extracts under an original name is
// that entry's original content.
#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <string>

#include "utilvex/common_functions.h"
#include "web_test_support.h"
#include "zip_builder.h"

namespace {

TEST(UnzipFuzz, MutatedArchives) {
    const std::wstring root = MakeScratchFolder(L"fuzz");
    const std::wstring target = root + L"inner\\out\\";
    CreateDirectoryW((root + L"inner").c_str(), nullptr);
    CreateDirectoryW(target.c_str(), nullptr);
    // Names far apart, so that a few changed bytes cannot turn one into another.
    const std::vector<HandZipEntry> entries = {{"alpha.txt", std::string(3000, 'a') + "tail", true},
                                               {"folder/bravo.bin", std::string("\0\1\2\3", 4)},
                                               {"charlie/delta/echo.txt", "echo echo", true},
                                               {"foxtrot-empty", ""},
                                               {"golf/", ""},
                                               {"hotel.dat", std::string(700, 'h'), false}};
    std::map<std::wstring, std::string> original;
    for (const HandZipEntry& e : entries) {
        std::wstring name = FromCodePage(e.name, CP_ACP);
        for (auto& c : name)
            if (c == L'/') c = L'\\';
        original[name] = e.content;
    }
    const std::string archive = BuildZip(entries);
    std::mt19937 random(20261213);
    const int kCases = 2000;
    int extractedWhole = 0;
    for (int i = 0; i < kCases; ++i) {
        std::string mutated = archive;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            const size_t at = random() % mutated.size();
            switch (random() % 4) {
                case 0:
                    mutated[at] = static_cast<char>(random());
                    break;
                case 1:
                    mutated[at] ^= static_cast<char>(1u << (random() % 8));
                    break;
                case 2:
                    mutated[at] = static_cast<char>(0xFF);
                    break;
                default:
                    mutated.resize(at > 0 ? at : 1);
                    break;
            }
        }
        ASSERT_TRUE(WriteBytes(root + L"m.zip", mutated));
        const int result = UnzipFile((root + L"m.zip").c_str(), target.c_str());
        const auto files = FilesBelow(target);
        for (const auto& file : files) {
            ASSERT_EQ(file.first.find(L".unzip-part"), std::wstring::npos) << "case " << i;
            const auto known = original.find(file.first);
            if (known != original.end()) ASSERT_EQ(file.second, known->second) << "case " << i;
        }
        ASSERT_EQ(FilesBelow(root + L"inner\\").size(), files.size())
            << "case " << i << " wrote beside its target";
        ASSERT_EQ(FilesBelow(root).size(), files.size() + 1) << "case " << i << " wrote above its target";
        if (result == 1) ++extractedWhole;
        EmptyFolder(target);
    }
    // Some mutations touch nothing that matters (the entry's time, for one).
    EXPECT_GT(extractedWhole, 0);
}

}  // namespace
