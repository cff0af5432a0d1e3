// File digests: GetFileMd5Value and GetFileKeyValue on fixture files, made-up files and bad
// paths. The expected fingerprints come from tests/codecs/file_key_reference.py, an independent
// implementation of the algorithm; the expected MD5 values from the same script's standard
// library digest.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/file_digest.h"
#include "codecs/file_hashing.h"
#include "codecs/file_key.h"

namespace {

// A file of the repository's tests/codecs/data folder, as a Windows path (CTest tells where
// the repository is; run by hand, set TEST_SOURCE_DIR yourself).
std::wstring FixturePath(const char* name) {
    const char* root = std::getenv("TEST_SOURCE_DIR");
    EXPECT_NE(root, nullptr) << "TEST_SOURCE_DIR is not set";
    std::string path = std::string(root ? root : ".") + "/tests/codecs/data/" + name;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;  // the Linux root as Wine's drive
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return std::wstring(CStringW(path.c_str()).GetString());
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
}

std::wstring Text(const CString& s) {
    return std::wstring(s.GetString());
}

const std::wstring kZeros(32, L'0');

struct FingerprintCase {
    const char* file;
    const wchar_t* key;
    const wchar_t* expected;
};

// Printed by tests/codecs/file_key_reference.py.
const FingerprintCase kFingerprints[] = {
    {"key_text.txt", L"tavlo", L"ec6c4020b16a9cc43ade526dca18e631"},
    {"key_text.txt", L"k", L"5adb038724e3f83da05d1fd7816da7ae"},
    {"key_binary.bin", L"密钥Key", L"74f252c08f6728bceaa6a6809dd59773"},
    {"key_gbk.txt", L"密钥Key", L"c9e2551b605c971469cd9cbb1f8a77ec"},
};

TEST(GetFileKeyValue, FixturesMatchTheIndependentReference) {
    for (const FingerprintCase& c : kFingerprints) {
        EXPECT_EQ(Text(GetFileKeyValue(FixturePath(c.file).c_str(), c.key)), c.expected) << c.file;
    }
}

TEST(GetFileKeyValue, LargeFileReadInChunks) {
    // 200003 bytes, more than the 64 KiB reading chunk: byte i = (i * 7 + i / 251) % 256.
    std::string bytes(200003, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    WriteBytes(L"large_pattern.bin", bytes);
    EXPECT_EQ(Text(GetFileKeyValue(L"large_pattern.bin", L"tavlo")), L"356fd519377275a1a29fc5b4ae9b8368");
    EXPECT_EQ(Text(GetFileMd5Value(L"large_pattern.bin")), L"bab06f20a23b0a1f333d6159c9581af7");
    // The whole-buffer form agrees.
    EXPECT_EQ(FileKeyFingerprintHex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                    L"tavlo", 5),
              "356fd519377275a1a29fc5b4ae9b8368");
    DeleteFileW(L"large_pattern.bin");
}

TEST(GetFileKeyValue, EmptyMissingAndKeyless) {
    WriteBytes(L"empty.bin", "");
    EXPECT_EQ(Text(GetFileKeyValue(L"empty.bin", L"any key")), kZeros);
    EXPECT_EQ(Text(GetFileKeyValue(L"empty.bin", L"k")), kZeros);
    EXPECT_EQ(Text(GetFileKeyValue(L"no such file.bin", L"key")), L"");
    EXPECT_EQ(Text(GetFileKeyValue(FixturePath("key_text.txt").c_str(), L"")), L"");
    EXPECT_EQ(Text(GetFileKeyValue(L"", L"key")), L"");
    CreateDirectoryW(L"a folder", nullptr);
    EXPECT_EQ(Text(GetFileKeyValue(L"a folder", L"key")), L"");
    DeleteFileW(L"empty.bin");
}

TEST(GetFileKeyValue, SingleByteByHand) {
    // One byte v = 0x41 (65), key "k" (107), N = 1:
    //   forward:  e = (65 + R[1] + 107 + 1) % 255 = 173; R[0] = 173; R[1] = (65 + 173 + 107 + 1) % 255 = 91
    //   backward: j = 1, p = 1, q = (65 + 1) % 16 = 2; g = (65 + R[2] + 107 + 1) % 255 = 173;
    //             R[1] = 173; R[2] = (65 + 173 + 107 + 1) % 255 = 91
    EXPECT_EQ(FileKeyFingerprintHex(reinterpret_cast<const unsigned char*>("A"), 1, L"k", 1),
              "adad5b00000000000000000000000000");
    WriteBytes(L"one.bin", "A");
    EXPECT_EQ(Text(GetFileKeyValue(L"one.bin", L"k")), L"adad5b00000000000000000000000000");
    DeleteFileW(L"one.bin");
}

TEST(GetFileMd5Value, FixturesEmptyAndMissing) {
    EXPECT_EQ(Text(GetFileMd5Value(FixturePath("key_text.txt").c_str())),
              L"c9c399c38ee407095add2ad7212a729a");
    EXPECT_EQ(Text(GetFileMd5Value(FixturePath("key_binary.bin").c_str())),
              L"3348cab1cffc33915391794030fa02c1");
    WriteBytes(L"empty.bin", "");
    EXPECT_EQ(Text(GetFileMd5Value(L"empty.bin")), L"d41d8cd98f00b204e9800998ecf8427e");
    DeleteFileW(L"empty.bin");
    EXPECT_EQ(Text(GetFileMd5Value(L"no such file.bin")), L"");
    EXPECT_EQ(Text(GetFileMd5Value(L"")), L"");
    CreateDirectoryW(L"a folder", nullptr);
    EXPECT_EQ(Text(GetFileMd5Value(L"a folder")), L"");
}

TEST(GetFileMd5Value, NamesOutsideTheAnsiCodePage) {
    // Chinese is in the ANSI code page (936) here, Hangul and Thai are not; the file is found
    // through its wide name either way.
    for (const wchar_t* name : {L"脚本文件.bin", L"한글 ไทย.bin"}) {
        WriteBytes(name, "abc");
        EXPECT_EQ(Text(GetFileMd5Value(name)), L"900150983cd24fb0d6963f7d28e17f72");
        DeleteFileW(name);
    }
}

}  // namespace
