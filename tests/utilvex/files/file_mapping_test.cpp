// Named shared memory between real processes: a writer process creates the object and keeps it
// while readers in other processes open it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "folders_test_support.h"
#include "utilvex/file_operation.h"

namespace {

std::wstring UniqueName(const wchar_t* base) {
    static int counter = 0;
    return std::wstring(L"utilvex-test-") + base + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter);
}

// A writer process that keeps its object until Release.
class Writer {
public:
    Writer(const std::wstring& name, unsigned size, const std::wstring& text) : name_(name) {
        written_ = CreateEventW(nullptr, TRUE, FALSE, (name + L"-written").c_str());
        release_ = CreateEventW(nullptr, TRUE, FALSE, (name + L"-release").c_str());
        process_ = StartBeside(L"mapping_peer.exe",
                               L"write " + name + L" " + std::to_wstring(size) + L" " + HexOfUtf8(text));
    }
    ~Writer() {
        Release();
        CloseHandle(written_);
        CloseHandle(release_);
    }
    bool WaitWritten() {
        HANDLE both[2] = {written_, process_};
        return process_ && WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
    }
    // Lets the writer end; its exit code is WriteData's result.
    DWORD Release() {
        if (!process_) return exitCode_;
        SetEvent(release_);
        WaitForSingleObject(process_, 30000);
        GetExitCodeProcess(process_, &exitCode_);
        CloseHandle(process_);
        process_ = nullptr;
        return exitCode_;
    }

private:
    std::wstring name_;
    HANDLE written_ = nullptr, release_ = nullptr, process_ = nullptr;
    DWORD exitCode_ = static_cast<DWORD>(-1);
};

struct ReadResult {
    DWORD code;
    std::wstring text;
};

ReadResult ReadInOtherProcess(const std::wstring& name) {
    static int counter = 0;
    const std::wstring out = MakeScratchFolder(L"mapping") + L"read" + std::to_wstring(++counter) + L".txt";
    ReadResult result;
    result.code = RunBeside(L"mapping_peer.exe", L"read " + name + L" \"" + out + L"\"");
    const std::string bytes = ReadFileBytes(out);
    result.text.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    return result;
}

bool ObjectExists(const std::wstring& name) {
    HANDLE h = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    if (h) CloseHandle(h);
    return h != nullptr;
}

struct ExchangeCase {
    const char* label;
    std::wstring text;
    unsigned size;
    DWORD writeResult;
    std::wstring expected;
    DWORD readResult;
};

TEST(FileMapping, WriterAndReaderProcessesExchangeTexts) {
    // One page is the view of any object up to 4096 bytes: 2047 characters and their zero fill it.
    const std::wstring whole(2047, L'w');
    const std::wstring over(3000, L'o');
    const ExchangeCase cases[] = {
        {"empty", L"", 64, 1, L"", 0},
        {"one character", L"x", 64, 1, L"x", 1},
        // One byte of "x" travels; the fresh object's other bytes are zero.
        {"one byte", L"xy", 1, 1, L"x", 1},
        {"exactly its zero", L"ab", 6, 1, L"ab", 1},
        {"Chinese", L"你好，世界 ok", 64, 1, L"你好，世界 ok", 1},
        {"the whole view", whole, 4096, 1, whole, 1},
        // Only `size` bytes travel: the reader gets what fits, never more than the view.
        {"over the view", over, 4096, 1, over.substr(0, 2048), 1},
    };
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::wstring name = UniqueName(L"exchange");
        Writer writer(name, c.size, c.text);
        ASSERT_TRUE(writer.WaitWritten());
        const ReadResult read = ReadInOtherProcess(name);
        EXPECT_EQ(read.code, c.readResult);
        EXPECT_EQ(read.text, c.expected);
        EXPECT_EQ(writer.Release(), c.writeResult);
    }
}

TEST(FileMapping, TheCreatorFixesTheSizeAndALaterLargerWriteIsRefused) {
    const std::wstring name = UniqueName(L"size");
    Writer creator(name, 100, L"first");
    ASSERT_TRUE(creator.WaitWritten());
    // A second writer opens the object: more than its one page is refused, the text stays.
    CFileMapping second;
    EXPECT_EQ(second.WriteData(name.c_str(), L"second", 8192), 0);
    EXPECT_EQ(ReadInOtherProcess(name).text, L"first");
    EXPECT_EQ(second.WriteData(name.c_str(), L"second", 100), 1);
    EXPECT_EQ(ReadInOtherProcess(name).text, L"second");
    EXPECT_EQ(creator.Release(), 1u);
}

TEST(FileMapping, TheObjectGoesWithItsLastHolder) {
    const std::wstring name = UniqueName(L"holders");
    {
        Writer creator(name, 64, L"kept");
        ASSERT_TRUE(creator.WaitWritten());
        EXPECT_TRUE(ObjectExists(name));
        // A reader in another process opens it and ends: the creator still holds it.
        EXPECT_EQ(ReadInOtherProcess(name).text, L"kept");
        EXPECT_TRUE(ObjectExists(name));
    }
    // The creator released it and nobody else holds it.
    EXPECT_FALSE(ObjectExists(name));

    // An opener keeps its handle for its whole process: the text outlives the creator.
    const std::wstring kept = UniqueName(L"opener");
    {
        Writer creator(kept, 64, L"still here");
        ASSERT_TRUE(creator.WaitWritten());
        CFileMapping opener;
        CString text;
        EXPECT_EQ(opener.ReadData(kept.c_str(), text), 1);
    }
    EXPECT_TRUE(ObjectExists(kept));
    CFileMapping late;
    CString text;
    EXPECT_EQ(late.ReadData(kept.c_str(), text), 1);
    EXPECT_STREQ(text.GetString(), L"still here");
}

TEST(FileMapping, NamesTheSystemRefusesAndMissingObjects) {
    CFileMapping mapping;
    CString text = L"untouched";
    EXPECT_EQ(mapping.WriteData(L"", L"x", 64), 0);
    EXPECT_EQ(mapping.ReadData(L"", text), 0);
    EXPECT_TRUE(text.IsEmpty());
    CFileMapping nested;
    EXPECT_EQ(nested.WriteData(L"utilvex\\no\\such\\namespace", L"x", 64), 0);
    CFileMapping missing;
    EXPECT_EQ(missing.ReadFileMapping(UniqueName(L"missing").c_str()), nullptr);
    EXPECT_EQ(missing.ReadData(UniqueName(L"missing").c_str(), text), 0);
    // The session namespace with its one backslash is a name like any other.
    const std::wstring local = L"Local\\" + UniqueName(L"local");
    Writer writer(local, 64, L"local text");
    ASSERT_TRUE(writer.WaitWritten());
    EXPECT_EQ(ReadInOtherProcess(local).text, L"local text");
}

TEST(FileMapping, AReaderDuringWritesNeverReadsBeyondTheView) {
    const std::wstring name = UniqueName(L"churn");
    Writer creator(name, 4096, L"start");
    ASSERT_TRUE(creator.WaitWritten());
    HANDLE churn = StartBeside(L"mapping_peer.exe", L"churn " + name + L" 3000");
    ASSERT_NE(churn, nullptr);
    CFileMapping reader;
    int reads = 0;
    while (WaitForSingleObject(churn, 0) == WAIT_TIMEOUT || reads == 0) {
        CString text;
        reader.ReadData(name.c_str(), text);
        ASSERT_LE(text.GetLength(), 2048);
        for (int i = 0; i < text.GetLength(); ++i) {
            const wchar_t c = text[i];
            ASSERT_TRUE(c == L'a' || c == L'b' || c == L's' || c == L't' || c == L'r') << int(c);
        }
        ++reads;
    }
    DWORD code = 0;
    GetExitCodeProcess(churn, &code);
    CloseHandle(churn);
    EXPECT_EQ(code, 1u);
    EXPECT_GT(reads, 0);
}

}  // namespace
