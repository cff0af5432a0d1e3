// DecodeQrFile's call into the decoder (the argument shape, the writer's contract, exceptions)
// and the process-wide decoder lock around it.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tools/qr_decoder_lock.h"
#include "qr_test_support.h"
#include "tools/qr_scan.h"

namespace {

// What the fake decoder saw, and what the writer answered.
struct SeenCall {
    std::string path;
    bool contextGiven = false;
    int reserved = -1;
    bool maxCodesGiven = false;
    int maxCodes = -1;
    std::vector<size_t> writerResults;
};
// Filled by the fake decoders and read by the tests afterwards; it has no synchronization, so only
// one decoding at a time may write it.
SeenCall g_seen;

// Writes "ab" + "" + "cdef" + "ghi" in pieces of different item sizes and counts.
int DECODEQR_CALL PieceWriter(const char* path, void* context, int reserved, int* maxCodes,
                              decodeqr_writer writer) {
    // Reset so that results from an earlier call do not remain.
    g_seen = SeenCall();
    g_seen.path = path;
    g_seen.contextGiven = context != nullptr;
    g_seen.reserved = reserved;
    g_seen.maxCodesGiven = maxCodes != nullptr;
    g_seen.maxCodes = maxCodes != nullptr ? *maxCodes : -1;
    // The writer takes (data, size, count, context) and keeps size*count bytes: 1*2 gives "ab", a
    // count of 0 gives nothing, 2*2 gives "cdef" and 3*1 gives "ghi", so the text is "abcdefghi"
    // and the results are 2, 0, 4, 3.
    g_seen.writerResults.push_back(writer("ab", 1, 2, context));
    g_seen.writerResults.push_back(writer("zz", 1, 0, context));
    g_seen.writerResults.push_back(writer("cdef", 2, 2, context));
    g_seen.writerResults.push_back(writer("ghi", 3, 1, context));
    // 1 is what the decoder returns when it found a code.
    return 1;
}

int DECODEQR_CALL ThrowingDecoder(const char*, void* context, int, int*, decodeqr_writer writer) {
    // Text is written before the throw, so the expected empty result shows that partial output is
    // dropped.
    writer("partial", 1, 7, context);
    throw std::runtime_error("decoder failure");
}

int DECODEQR_CALL ThrowingInt(const char*, void*, int, int*, decodeqr_writer) {
    // Throws a value that is not a std::exception.
    throw 42;
}

// A writer asked for more bytes than a size_t holds keeps nothing.
int DECODEQR_CALL OverflowingWriter(const char*, void* context, int, int*, decodeqr_writer writer) {
    writer("x", 1, 1, context);
    // SIZE_MAX/2 times 3 does not fit in a size_t; the writer returns 0, and the expected empty
    // text shows that the "x" already written is dropped too.
    g_seen.writerResults = {writer("y", SIZE_MAX / 2, 3, context)};
    return 1;
}

// Counts how many calls are inside the decoder at the same time.
std::atomic<int> g_inside{0};
std::atomic<int> g_mostInside{0};
int DECODEQR_CALL SlowCountingDecoder(const char*, void* context, int, int*, decodeqr_writer writer) {
    // The compare-exchange loop raises g_mostInside to now; a failed exchange reloads most, and
    // the loop stops once the stored peak is at least now.
    const int now = ++g_inside;
    int most = g_mostInside.load();
    while (now > most && !g_mostInside.compare_exchange_weak(most, now)) {
    }
    // Makes the calls overlap long enough to be counted if the lock were not held.
    Sleep(15);
    writer("ok", 1, 2, context);
    --g_inside;
    return 1;
}

// True when another thread can take the decoder lock right now.
bool LockIsFree() {
    bool free = false;
    // The probe needs a thread of its own because a critical section is recursive: its owner's
    // TryEnter succeeds even while it holds the lock.
    std::thread probe([&] {
        if (TryEnterCriticalSection(&QrDecoderLock())) {
            free = true;
            LeaveCriticalSection(&QrDecoderLock());
        }
    });
    probe.join();
    return free;
}

}  // namespace

// The non-ASCII path must arrive byte for byte, along with a non-null context, a reserved 0 and a
// maxCodes that points to 1.
TEST(DecodeQrFileCall, PassesPathContextZeroAndOneAndAppendsEveryPiece) {
    const std::string path = "C:\\图片\\code.png";
    EXPECT_EQ(DecodeQrFile(path, PieceWriter), "abcdefghi");
    EXPECT_EQ(g_seen.path, path);
    EXPECT_TRUE(g_seen.contextGiven);
    EXPECT_EQ(g_seen.reserved, 0);
    EXPECT_TRUE(g_seen.maxCodesGiven);
    EXPECT_EQ(g_seen.maxCodes, 1);
    EXPECT_EQ(g_seen.writerResults, (std::vector<size_t>{2, 0, 4, 3}));  // size × count each
    // The lock must be free again after a normal return.
    EXPECT_TRUE(LockIsFree());
}

TEST(DecodeQrFileCall, ExceptionGivesEmptyTextAndReleasesTheLock) {
    EXPECT_EQ(DecodeQrFile("a.png", ThrowingDecoder), "");
    EXPECT_TRUE(LockIsFree());
    EXPECT_EQ(DecodeQrFile("a.png", ThrowingInt), "");
    EXPECT_TRUE(LockIsFree());
    // And the next decoding works as before.
    EXPECT_EQ(DecodeQrFile(PicturePath("ascii.png")), ExpectedText("ascii"));
}

TEST(DecodeQrFileCall, WriterRefusesASizeBeyondMemoryAndTheTextIsEmpty) {
    EXPECT_EQ(DecodeQrFile("a.png", OverflowingWriter), "");
    EXPECT_EQ(g_seen.writerResults, std::vector<size_t>{0});
}

TEST(DecoderLock, DecodingWaitsWhileAnotherThreadHoldsTheLock) {
    // The test thread holds the lock, so DecodeQrFile on the other thread must block.
    EnterCriticalSection(&QrDecoderLock());
    std::atomic<bool> done{false};
    std::string text;
    std::thread decoding([&] {
        text = DecodeQrFile(PicturePath("ascii.png"));
        done = true;
    });
    // If done is still false after 400 ms, the decoding waited for the lock.
    Sleep(400);
    EXPECT_FALSE(done.load()) << "DecodeQrFile ran without the decoder lock";
    LeaveCriticalSection(&QrDecoderLock());
    decoding.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(text, ExpectedText("ascii"));
}

// Four threads make 8 calls each, 32 in all, and every call returns "ok"; a peak of 1 shows that
// the calls never overlapped.
TEST(DecoderLock, AtMostOneCallInsideTheDecoder) {
    g_inside = 0;
    g_mostInside = 0;
    std::vector<std::thread> threads;
    std::atomic<int> right{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 8; ++i)
                if (DecodeQrFile("x.png", SlowCountingDecoder) == "ok") ++right;
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(right.load(), 32);
    EXPECT_EQ(g_mostInside.load(), 1);
}

// Each thread alternates between two pictures, so any text mixed up across threads counts as
// wrong.
TEST(DecoderLock, TwoThreadsDecodingRealPicturesGetTheirOwnTexts) {
    const std::string ascii = ExpectedText("ascii"), chinese = ExpectedText("chinese.gbk"),
                      longText = ExpectedText("long");
    std::atomic<int> wrong{0};
    auto run = [&](const char* a, const std::string& ta, const char* b, const std::string& tb) {
        for (int i = 0; i < 6; ++i) {
            if (DecodeQrFile(PicturePath(a)) != ta) ++wrong;
            if (DecodeQrFile(PicturePath(b)) != tb) ++wrong;
        }
    };
    std::thread first(run, "ascii.jpg", ascii, "long.png", longText);
    std::thread second(run, "chinese.png", chinese, "ascii.bmp", ascii);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(LockIsFree());
}
