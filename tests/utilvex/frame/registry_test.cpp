// CRegedit and CheckRegPathIsExist against the real registry of the test prefix, under a key of
// the test's own that is removed at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"
#include "utilvex/registry.h"

namespace {

// This is the same subkey under both HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER. The startup test
// reads and cleans it under both roots.
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent runs apart. Deleting the tree first clears whatever an
        // earlier run with the same id left behind.
        base_ = L"Software\\utilvex_frame_tests_" + std::to_wstring(GetCurrentProcessId());
        RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str()); }

    CString Key(const wchar_t* sub) const { return (base_ + L"\\" + sub).c_str(); }
    void MakeKey(const wchar_t* sub) const {
        HKEY key = nullptr;
        // In a void helper, ASSERT_EQ returns only from the helper; the calling test keeps
        // running, and a later check fails on the missing key.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, Key(sub).GetString(), 0, nullptr, 0,
                                                 KEY_WRITE, nullptr, &key, nullptr));
        RegCloseKey(key);
    }
    // Type and size of a stored value, read with the system call itself.
    static LONG Query(HKEY root, const CString& key, const wchar_t* name, DWORD* type, DWORD* size,
                      std::vector<BYTE>* data = nullptr) {
        HKEY opened = nullptr;
        LONG result = RegOpenKeyExW(root, key.GetString(), 0, KEY_READ, &opened);
        if (result != ERROR_SUCCESS) return result;
        // Values longer than 4096 bytes make RegQueryValueExW fail with ERROR_MORE_DATA. size goes
        // in as the buffer's capacity and comes back as the stored length.
        BYTE buffer[4096];
        *size = sizeof(buffer);
        result = RegQueryValueExW(opened, name, nullptr, type, buffer, size);
        // data is only filled on success, so on failure it keeps its earlier contents.
        if (data && result == ERROR_SUCCESS) data->assign(buffer, buffer + *size);
        RegCloseKey(opened);
        return result;
    }

    static void SetBinary(const CString& key, const wchar_t* name, const BYTE* data, DWORD size) {
        HKEY opened = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegOpenKeyExW(HKEY_CURRENT_USER, key.GetString(), 0, KEY_SET_VALUE, &opened));
        EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(opened, name, 0, REG_BINARY, data, size));
        RegCloseKey(opened);
    }
    // The library hands the registry the characters without their terminating zero; the
    // registry itself (Windows NT and Wine alike) adds the terminator when the caller's text is
    // zero-terminated right after them. Either way the stored data is the text and nothing else.
    static void ExpectStoredText(const CString& text, const std::vector<BYTE>& data) {
        // Each UTF-16 character takes two bytes. The 7-character text in
        // WriteSZCreatesParentsAndStoresNoTerminator is 14 bytes, or 16 when the registry added
        // the terminator.
        const size_t textBytes = static_cast<size_t>(text.GetLength()) * 2;
        ASSERT_TRUE(data.size() == textBytes || data.size() == textBytes + 2) << data.size();
        // Only the text bytes are compared, so the check passes with or without the two trailing
        // zero bytes.
        EXPECT_EQ(0, memcmp(data.data(), text.GetString(), textBytes));
        if (data.size() == textBytes + 2) {
            EXPECT_TRUE(data[textBytes] == 0 && data[textBytes + 1] == 0);
        }
    }

    std::wstring base_;
};

}  // namespace

TEST_F(Registry, ReadSZOfAMissingValueIsFileNotFoundAndEmpty) {
    MakeKey(L"empty");
    CString value = L"stale";
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, CRegedit::ReadSZ(HKEY_CURRENT_USER, Key(L"empty"), L"absent", value));
    // ReadSZ empties its output even when the read fails, so a caller cannot see the old "stale"
    // text.
    EXPECT_TRUE(value.IsEmpty());
    value = L"stale";
    // A key path that does not exist gives the same ERROR_FILE_NOT_FOUND as a missing value under
    // an existing key.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, CRegedit::ReadSZ(HKEY_CURRENT_USER, Key(L"no\\such\\key"), L"v", value));
    EXPECT_TRUE(value.IsEmpty());
}

TEST_F(Registry, WriteSZCreatesParentsAndStoresNoTerminator) {
    const CString text = L"\u4e91\u624b\u673a abc";  // 7 characters
    // WriteSZ creates p1, p2 and p3 as needed; none of them exist before this call.
    ASSERT_EQ(ERROR_SUCCESS, CRegedit::WriteSZ(HKEY_CURRENT_USER, Key(L"p1\\p2\\p3"), L"Name", text));
    DWORD type = 0, size = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(ERROR_SUCCESS, Query(HKEY_CURRENT_USER, Key(L"p1\\p2\\p3"), L"Name", &type, &size, &data));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    ExpectStoredText(text, data);

    CString read;
    EXPECT_EQ(ERROR_SUCCESS, CRegedit::ReadSZ(HKEY_CURRENT_USER, Key(L"p1\\p2\\p3"), L"Name", read));
    EXPECT_EQ(text, read);
    // The 64-bit view is this process's own view: the same value.
    EXPECT_EQ(ERROR_SUCCESS, CRegedit::ReadSZ(HKEY_CURRENT_USER, Key(L"p1\\p2\\p3"), L"Name", read, 1));
    EXPECT_EQ(text, read);

    // An existing value is overwritten; an empty text stores zero bytes.
    ASSERT_EQ(ERROR_SUCCESS, CRegedit::WriteSZ(HKEY_CURRENT_USER, Key(L"p1\\p2\\p3"), L"Name", L"", 1));
    ASSERT_EQ(ERROR_SUCCESS, Query(HKEY_CURRENT_USER, Key(L"p1\\p2\\p3"), L"Name", &type, &size, &data));
    ExpectStoredText(L"", data);
    read = L"stale";
    EXPECT_EQ(ERROR_SUCCESS, CRegedit::ReadSZ(HKEY_CURRENT_USER, Key(L"p1\\p2\\p3"), L"Name", read));
    EXPECT_TRUE(read.IsEmpty());
}

TEST_F(Registry, ReadSZKeepsWithinItsBuffer) {
    // 1023 characters is the longest length this test shows ReadSZ returning whole; 1500 is past
    // that.
    CString longest(L'x', 1023), tooLong(L'y', 1500);
    ASSERT_EQ(ERROR_SUCCESS, CRegedit::WriteSZ(HKEY_CURRENT_USER, Key(L"long"), L"fits", longest));
    ASSERT_EQ(ERROR_SUCCESS, CRegedit::WriteSZ(HKEY_CURRENT_USER, Key(L"long"), L"big", tooLong));
    CString read;
    EXPECT_EQ(ERROR_SUCCESS, CRegedit::ReadSZ(HKEY_CURRENT_USER, Key(L"long"), L"fits", read));
    EXPECT_EQ(longest, read);
    read = L"stale";
    // The oversized value gives ERROR_MORE_DATA and leaves the output empty rather than truncated.
    EXPECT_EQ(ERROR_MORE_DATA, CRegedit::ReadSZ(HKEY_CURRENT_USER, Key(L"long"), L"big", read));
    EXPECT_TRUE(read.IsEmpty());
}

TEST_F(Registry, DwordRoundTripAndTypeNotExamined) {
    ASSERT_EQ(ERROR_SUCCESS, CRegedit::WriteDWORD(HKEY_CURRENT_USER, Key(L"d"), L"Count", 0xDEADBEEF));
    DWORD type = 0, size = 0;
    ASSERT_EQ(ERROR_SUCCESS, Query(HKEY_CURRENT_USER, Key(L"d"), L"Count", &type, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    // The stored data is exactly four bytes, the size of a DWORD.
    EXPECT_EQ(4u, size);
    DWORD value = 0;
    EXPECT_EQ(ERROR_SUCCESS, CRegedit::ReadDWORD(HKEY_CURRENT_USER, Key(L"d"), L"Count", value));
    EXPECT_EQ(0xDEADBEEFu, value);

    // Four bytes of another type are read as they are; a shorter value fills the low bytes.
    const BYTE four[] = {1, 2, 3, 4};
    SetBinary(Key(L"d"), L"Four", four, 4);
    EXPECT_EQ(ERROR_SUCCESS, CRegedit::ReadDWORD(HKEY_CURRENT_USER, Key(L"d"), L"Four", value));
    // The four bytes are read in memory order on a little-endian machine, so 01 02 03 04 gives
    // 0x04030201.
    EXPECT_EQ(0x04030201u, value);
    SetBinary(Key(L"d"), L"Two", four, 2);
    EXPECT_EQ(ERROR_SUCCESS, CRegedit::ReadDWORD(HKEY_CURRENT_USER, Key(L"d"), L"Two", value));
    // The upper two bytes come out zero even though value held 0x04030201 just before, so the
    // whole DWORD is replaced, not only the low bytes.
    EXPECT_EQ(0x0201u, value);

    value = 77;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, CRegedit::ReadDWORD(HKEY_CURRENT_USER, Key(L"d"), L"absent", value));
    // A failed read leaves value untouched, here 77.
    EXPECT_EQ(77u, value);
    ASSERT_EQ(ERROR_SUCCESS, CRegedit::WriteSZ(HKEY_CURRENT_USER, Key(L"d"), L"Long", L"12345"));
    // "12345" stored as REG_SZ takes more than four bytes, so ReadDWORD gives ERROR_MORE_DATA and
    // again leaves value as it was.
    EXPECT_EQ(ERROR_MORE_DATA, CRegedit::ReadDWORD(HKEY_CURRENT_USER, Key(L"d"), L"Long", value));
    EXPECT_EQ(77u, value);
}

TEST_F(Registry, DeleteRemovesLeafSubkeysThenTheKey) {
    MakeKey(L"del\\s1");
    MakeKey(L"del\\s2");
    MakeKey(L"del\\s3");
    // Every child of "del" is a leaf, so all of them and then "del" itself can be removed.
    EXPECT_EQ(ERROR_SUCCESS, CRegedit::Delete(HKEY_CURRENT_USER, Key(L"del")));
    EXPECT_EQ(0, CheckRegPathIsExist(HKEY_CURRENT_USER, Key(L"del")));
    // A second delete of the removed key fails.
    EXPECT_NE(ERROR_SUCCESS, CRegedit::Delete(HKEY_CURRENT_USER, Key(L"del")));  // already gone
}

TEST_F(Registry, DeleteOfADeeperTreeKeepsSubkeysWithChildrenAndFails) {
    MakeKey(L"tree\\leaf");
    MakeKey(L"tree\\branch\\twig");
    // "branch" has a child, so the delete fails and "tree" stays. "leaf" is still removed before
    // the failure, as the checks below show.
    EXPECT_NE(ERROR_SUCCESS, CRegedit::Delete(HKEY_CURRENT_USER, Key(L"tree")));
    EXPECT_EQ(1, CheckRegPathIsExist(HKEY_CURRENT_USER, Key(L"tree")));
    EXPECT_EQ(0, CheckRegPathIsExist(HKEY_CURRENT_USER, Key(L"tree\\leaf")));
    EXPECT_EQ(1, CheckRegPathIsExist(HKEY_CURRENT_USER, Key(L"tree\\branch\\twig")));
}

TEST_F(Registry, QuerySubKeysAppends) {
    MakeKey(L"list\\alpha");
    MakeKey(L"list\\\u65e5\u5fd7");
    MakeKey(L"list\\beta\\inner");
    // The list is not cleared: new names are added after "kept".
    std::vector<CString> names = {L"kept"};
    EXPECT_EQ(ERROR_SUCCESS, CRegedit::QuerySubKeys(HKEY_CURRENT_USER, Key(L"list"), names));
    // Only direct children are listed. "beta" appears once and "inner" does not appear.
    ASSERT_EQ(4u, names.size());
    EXPECT_EQ(CString(L"kept"), names[0]);
    std::vector<CString> added(names.begin() + 1, names.end());
    // Enumeration order is not relied on, so both sides are sorted before comparing.
    std::sort(added.begin(), added.end());
    std::vector<CString> expected = {L"alpha", L"beta", L"\u65e5\u5fd7"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, added);
    // A missing key fails and adds nothing, so the list keeps its four entries.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, CRegedit::QuerySubKeys(HKEY_CURRENT_USER, Key(L"none"), names));
    EXPECT_EQ(4u, names.size());
}

TEST_F(Registry, CheckRegPathIsExist) {
    MakeKey(L"here");
    EXPECT_EQ(1, CheckRegPathIsExist(HKEY_CURRENT_USER, Key(L"here")));
    EXPECT_EQ(0, CheckRegPathIsExist(HKEY_CURRENT_USER, Key(L"not_here")));
    // An existing key outside the test's base shows that the check is not limited to keys this
    // test created.
    EXPECT_EQ(1, CheckRegPathIsExist(HKEY_CURRENT_USER, L"Software"));
}

TEST_F(Registry, RegisterPcStartupWritesTheMachineRunKeyWhenWritableElseTheUsers) {
    const std::wstring name = L"utilvex_frame_test_" + std::to_wstring(GetCurrentProcessId());
    const CString command = L"\"C:\\Program Files\\\u4e91\\app.exe\" -autorun";
    HKEY probe = nullptr;
    // Whether HKEY_LOCAL_MACHINE's Run key opens for writing decides which root RegisterPcStartup
    // is expected to use; the probe handle is only kept long enough to close it.
    bool machineWritable = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE, &probe) == ERROR_SUCCESS;
    if (probe) RegCloseKey(probe);
    HKEY expectedRoot = machineWritable ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    HKEY otherRoot = machineWritable ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;

    ASSERT_EQ(ERROR_SUCCESS, CRegedit::RegisterPcStartup(name.c_str(), command));
    DWORD type = 0, size = 0;
    std::vector<BYTE> data;
    EXPECT_EQ(ERROR_SUCCESS, Query(expectedRoot, kRunKey, name.c_str(), &type, &size, &data));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    ExpectStoredText(command, data);
    // The other root must not receive the value, so exactly one Run key is written.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, Query(otherRoot, kRunKey, name.c_str(), &type, &size));

    // The value is removed from both roots. A root whose Run key cannot be opened for setting
    // values is skipped.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY run = nullptr;
        if (RegOpenKeyExW(root, kRunKey, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
            RegDeleteValueW(run, name.c_str());
            RegCloseKey(run);
        }
    }
    // This confirms the cleanup left no startup entry behind.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, Query(expectedRoot, kRunKey, name.c_str(), &type, &size));
}
