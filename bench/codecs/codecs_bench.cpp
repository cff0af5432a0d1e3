// codecs_bench: MD5, DES-CBC, triple-DES-CBC and Blowfish-ECB throughput over 64 MiB each.
//
// Every figure is the best of three passes over the same 64 MiB buffer, handed over in pieces
// of 16384 bytes (the piece size the comparison figures use), timed in user CPU time. Output, one line per
// algorithm:
//   <name> <MB/s>        with MB = 1 000 000 bytes
// Triple DES runs in CBC mode, chained here around des3_encrypt (the library offers triple DES
// block by block only); Blowfish enciphers the buffer in place; DES-CBC uses des_cbc_encrypt, whose per-call
// padding block adds one block per piece (0.05 %), not counted as data.
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codecs/blowfish.h"
#include "codecs/des_context.h"
#include "codecs/md5.h"

namespace {

constexpr size_t kTotal = 64u << 20;
constexpr size_t kPiece = 16384;
constexpr int kPasses = 3;

// User CPU time of this thread, in seconds: the machine is shared, and like `openssl speed`
// (which divides by user time unless told -elapsed) the figure then does not depend on what
// else runs at the same time.
double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    ULARGE_INTEGER ticks;  // 100 ns units
    ticks.LowPart = user.dwLowDateTime;
    ticks.HighPart = user.dwHighDateTime;
    return static_cast<double>(ticks.QuadPart) / 1e7;
}

// Best throughput of `kPasses` runs of `pass` (which handles all kTotal bytes), in MB/s.
double Measure(const std::function<void()>& pass) {
    double best = 0;
    for (int i = 0; i < kPasses; ++i) {
        const double start = CpuSeconds();
        pass();
        const double elapsed = CpuSeconds() - start;
        if (elapsed > 0) best = std::max(best, static_cast<double>(kTotal) / elapsed / 1e6);
    }
    return best;
}

}  // namespace

int main() {
    std::vector<unsigned char> data(kTotal);
    for (size_t i = 0; i < kTotal; ++i) data[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
    std::vector<unsigned char> out(kPiece + 8);
    unsigned sink = 0;  // keeps results alive

    const double md5 = Measure([&] {
        MD5 digest;
        for (size_t offset = 0; offset < kTotal; offset += kPiece)
            digest.update(data.data() + offset, kPiece);
        sink += digest.digest()[0];
    });
    std::printf("md5 %.1f\n", md5);

    const unsigned char key1[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const unsigned char key2[8] = {0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01};
    const unsigned char key3[8] = {0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23};
    des_context des;
    des_set_key(&des, key1);
    const double desCbc = Measure([&] {
        unsigned char iv[8] = {};
        for (size_t offset = 0; offset < kTotal; offset += kPiece) {
            des_cbc_encrypt(&des, data.data() + offset, static_cast<int>(kPiece), out.data(), iv);
            std::memcpy(iv, out.data() + kPiece - 8, 8);  // chain on across pieces
        }
        sink += out[0];
    });
    std::printf("des-cbc %.1f\n", desCbc);

    des3_context des3;
    des3_set_3keys(&des3, key1, key2, key3);
    const double des3Cbc = Measure([&] {
        unsigned char chain[8] = {};
        for (size_t offset = 0; offset < kTotal; offset += kPiece) {
            const unsigned char* in = data.data() + offset;
            for (size_t b = 0; b < kPiece; b += 8) {
                for (int i = 0; i < 8; ++i) chain[i] ^= in[b + i];
                des3_encrypt(&des3, chain, chain);
                std::memcpy(out.data() + b, chain, 8);
            }
        }
        sink += out[0];
    });
    std::printf("des-ede3-cbc %.1f\n", des3Cbc);

    BlowfishCipher blowfish(std::string("velmondra"));
    const double bfEcb = Measure([&] {
        for (size_t offset = 0; offset < kTotal; offset += kPiece)
            blowfish.Encrypt(data.data() + offset, kPiece);
        sink += data[0];
    });
    std::printf("bf-ecb %.1f\n", bfEcb);

    return sink == 0xFFFFFFFFu ? 1 : 0;  // practically never; only so the work is not dropped
}
