/*
 * Gives each recording test a scratch Documents folder named after its suite and test, which is
 * wiped before and after the test. It also provides byte-exact file helpers and a store factory
 * that hands the store a manual clock. SetUp must run before MakeStore so that docs_ is set. The
 * pointer kept in clock_ stays valid only while the store that owns it lives.
 */
#include "recording_test_support.h"

#include <fstream>
#include <iterator>

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields this marker instead of an empty string, so a test can
    // tell an absent file from an empty one.
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // trunc drops any earlier content; binary mode keeps line ends exactly as given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Removes the tree depth first, because a folder can only be removed once it is empty; errors are
// ignored, so a path that does not exist changes nothing.
void DeleteTree(const std::string& path) {
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string child = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTree(child);
            } else {
                // Clears the read-only attribute first, since DeleteFileA refuses read-only files.
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

std::string CurrentDir() {
    char dir[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, dir);
    return dir;
}

void RecordingTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterized test names contain '/', which would open subfolders, so those become '_'
    // below.
    docs_ = CurrentDir() + "\\docs_" + info->test_suite_name() + "_" + info->name();
    for (char& c : docs_) {
        if (c == '/') c = '_';
    }
    DeleteTree(docs_);
    // The folder is only removed here, not created, so the store under test has to create it.
    ASSERT_FALSE(FileExists(docs_));
}

void RecordingTest::TearDown() {
    DeleteTree(docs_);
}

std::unique_ptr<CRecodeStore> RecordingTest::MakeStore(unsigned busyWaitMs, uint32_t tickBase,
                                                       SYSTEMTIME localBase) {
    auto clock = std::make_unique<CManualClock>(tickBase, localBase, kWallBase);
    // Kept as a raw pointer before ownership moves into the store, so the test can still advance
    // the clock afterwards.
    clock_ = clock.get();
    return std::make_unique<CRecodeStore>(docs_, std::move(clock), busyWaitMs);
}

std::string Entry(const std::string& file, const std::string& name, const std::string& seconds) {
    return "{\"szFileName\":\"" + file + "\",\"szObjName\":\"" + name +
           "\",\"szDirName\":\"recode\",\"szRemarks\":\"" + seconds + "\"}";
}
