// MD5: the standard's test suite, incremental use, streams, CMD5Ex and the text digest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "codecs/file_digest.h"
#include "codecs/md5.h"
#include "codecs/md5_ex.h"
#include "known_answers.h"

namespace {

TEST(Md5Suite, EveryFormGivesTheStandardDigest) {
    for (const Md5Vector& suite : kMd5Suite) {
        const struct {
            std::string text;
            const char* digest;
        } v{suite.text, suite.digest};
        SCOPED_TRACE(v.text);
        // The same text goes through four paths: MD5 of a std::string, MD5 of a pointer and
        // length, CMD5Ex, and MD5String through CString and back with CStringA.
        EXPECT_EQ(MD5(v.text).toString(), v.digest);
        EXPECT_EQ(MD5(v.text.data(), v.text.size()).toString(), v.digest);
        CMD5Ex ex;
        ex.GenerateCMD5Ex(reinterpret_cast<const unsigned char*>(v.text.data()),
                          static_cast<int>(v.text.size()));
        EXPECT_EQ(ex.ToString(), v.digest);
        EXPECT_EQ(std::string(CStringA(MD5String(CString(v.text.c_str())))), v.digest);
    }
}

TEST(Md5Incremental, PiecesOfAnySizeEqualOneShot) {
    // A million "a": a widely published digest; fed in awkward pieces across block borders.
    const std::string million(1000000, 'a');
    const char* expected = "7707d6ae4e027c70eea2a935c2296f21";
    EXPECT_EQ(MD5(million).toString(), expected);
    // The cycle of nine sizes includes 0, so an empty update must change nothing. std::min clips
    // the final piece to the bytes that are left.
    const size_t pieces[] = {1, 63, 64, 65, 0, 127, 1000, 4096, 7};
    MD5 digest;
    size_t offset = 0, next = 0;
    while (offset < million.size()) {
        const size_t take = std::min(pieces[next++ % 9], million.size() - offset);
        digest.update(million.data() + offset, take);
        offset += take;
    }
    EXPECT_EQ(digest.toString(), expected);

    // CMD5Ex over the same bytes.
    CMD5Ex ex;
    ex.GenerateCMD5Ex(reinterpret_cast<const unsigned char*>(million.data()),
                      static_cast<int>(million.size()));
    EXPECT_EQ(ex.ToString(), expected);
}

TEST(Md5Incremental, FinishedDigestStaysUntilReset) {
    MD5 digest("abc");
    // The first read of the digest finishes the computation. The update("more") after it is
    // ignored until reset, so toString still gives the digest of "abc".
    const unsigned char* bytes = digest.digest();
    EXPECT_EQ(bytes[0], 0x90);
    EXPECT_EQ(bytes[15], 0x72);
    digest.update("more");
    EXPECT_EQ(digest.toString(), "900150983cd24fb0d6963f7d28e17f72");
    // After reset, the digest of "a" alone comes out, and none of the earlier input remains.
    digest.reset();
    digest.update(std::string("a"));
    EXPECT_EQ(digest.toString(), "0cc175b9c0f1b6a831c399e269772661");
}

TEST(Md5Stream, ReadsToTheEndAndCloses) {
    const std::string path = "md5_stream.bin";
    std::string content;
    // The char conversion of i * 13 wraps modulo 256. 3000 bytes take more than two reads of 1024.
    for (int i = 0; i < 3000; ++i) content += static_cast<char>(i * 13);  // crosses 1024-byte reads
    {
        std::ofstream out(path, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    std::ifstream in(path, std::ios::binary);
    // Constructing from the stream reads it to its end and then closes it, as the is_open check
    // shows.
    MD5 fromStream(in);
    EXPECT_FALSE(in.is_open());
    EXPECT_EQ(fromStream.toString(), MD5(content).toString());

    // Data before the stream counts; a stream already at its end or failed adds nothing.
    std::ifstream again(path, std::ios::binary);
    MD5 mixed("prefix");
    // update from a stream appends to what was hashed before, so the result equals the digest of
    // "prefix" followed by the content.
    mixed.update(again);
    EXPECT_EQ(mixed.toString(), MD5("prefix" + content).toString());
    std::ifstream missing("no such file.bin", std::ios::binary);
    // A stream that failed to open adds no bytes, which leaves the digest of empty input.
    MD5 nothing(missing);
    EXPECT_EQ(nothing.toString(), "d41d8cd98f00b204e9800998ecf8427e");
    std::remove(path.c_str());
}

TEST(CMD5ExText, ReadsLowerCasePairs) {
    struct Case {
        const char* text;
        const char* value;
    } cases[] = {
        {"0a", "0a000000000000000000000000000000"},
        {"a?", "0a000000000000000000000000000000"},
        {"0X12", "00120000000000000000000000000000"},
        {"A0ff", "00ff0000000000000000000000000000"},  // an upper-case letter ends the pair
        {"1A", "01000000000000000000000000000000"},
        {"abc", "ab0c0000000000000000000000000000"},  // the text ends inside the second pair
        {"", "00000000000000000000000000000000"},
        {"900150983cd24fb0d6963f7d28e17f72ffff", "900150983cd24fb0d6963f7d28e17f72"},
    };
    // The text is read two characters at a time. Within a pair, the first character outside 0-9
    // and a-f ends it, and the digits before it make the byte: "a?" gives 0a and "A0" gives 00.
    // Text beyond 32 digits is ignored.
    for (const Case& c : cases) EXPECT_EQ(CMD5Ex(c.text).ToString(), c.value) << c.text;
    EXPECT_EQ(CMD5Ex(static_cast<const char*>(nullptr)).ToString(), "00000000000000000000000000000000");
}

TEST(CMD5ExText, DigestTextRoundTripsOnlyInLowerCase) {
    CMD5Ex digest;
    digest.GenerateCMD5Ex(reinterpret_cast<const unsigned char*>("message digest"), 14);
    const std::string lower = digest.ToString();
    EXPECT_EQ(CMD5Ex(lower.c_str()).ToString(), lower);
    EXPECT_TRUE(CMD5Ex(lower.c_str()) == digest);

    std::string upper = lower;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_FALSE(CMD5Ex(upper.c_str()) == digest);
    // Upper-case letters end their pairs early, so this value differs from the digest.
    EXPECT_EQ(CMD5Ex(upper.c_str()).ToString(), "00066907070093085205023100006100");
}

TEST(CMD5ExValue, ExclusiveOrAndWords) {
    CMD5Ex a("900150983cd24fb0d6963f7d28e17f72"), b("0cc175b9c0f1b6a831c399e269772661");
    // operator+ is a bytewise XOR, so a + a is all zeros and equals a default CMD5Ex, and the
    // operation is commutative.
    EXPECT_EQ((a + a).ToString(), "00000000000000000000000000000000");
    EXPECT_TRUE(a + a == CMD5Ex());
    EXPECT_EQ((a + b).ToString(), "9cc02521fc23f918e755a69f41965913");
    EXPECT_TRUE(a + b == b + a);
    EXPECT_FALSE(a == b);

    const uint32_t words[4] = {0x03020100u, 0x07060504u, 0x0b0a0908u, 0x0f0e0d0cu};
    // Each word is laid out low byte first. For example, 0x03020100 becomes the bytes 00 01 02 03.
    EXPECT_EQ(CMD5Ex(words).ToString(), "000102030405060708090a0b0c0d0e0f");
}

TEST(Md5String, HashesTheAnsiBytes) {
    // MD5String hashes the ANSI code-page bytes of its wide text and returns lower-case hex.
    EXPECT_EQ(std::wstring(MD5String(L"").GetString()), L"d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(std::wstring(MD5String(L"abc").GetString()), L"900150983cd24fb0d6963f7d28e17f72");
    // The GBK bytes of the text (D6D0 CEC4 B2E2 CAD4), not its UTF-8 or UTF-16 form.
    EXPECT_EQ(std::wstring(MD5String(L"中文测试").GetString()), L"35243d1a3329f1f0720d7de9be1ae4da");
}

}  // namespace
