// DES, triple DES, Blowfish and MD5 called through utilvex.dll (its import library; nothing of
// the codecs is compiled into this test), checked against published known answers: the DES
// validation tables and examples, the CBC example of the DES modes standard, the three-key triple
// DES example, Schneier's Blowfish test vectors, the MD5 test suite of its RFC. Blowfish is not
// part of the library's interface: callers meet it in the enciphered form payloads of
// CWebInterview, whose key is the caller's, so the vectors go through those. Values marked "openssl" were
// worked out with the system's OpenSSL (legacy provider) for this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "codecs/des.h"
#include "codecs/des_context.h"
#include "codecs/file_digest.h"
#include "codecs/md5.h"
#include "codecs/md5_ex.h"
#include "des_checks.h"
#include "hex.h"
#include "known_answers.h"
#include "utilvex/web_interview.h"

namespace {

HMODULE UtilvexModule() {
    return GetModuleHandleA("utilvex.dll");
}

// The module whose code holds `address`.
HMODULE ModuleOf(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(address), &module);
    return module;
}

// The names utilvex.dll exports, read from its export directory.
std::set<std::string> ExportedNames() {
    std::set<std::string> names;
    const auto* base = reinterpret_cast<const unsigned char*>(UtilvexModule());
    if (base == nullptr) return names;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (dir.VirtualAddress == 0) return names;
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.insert(reinterpret_cast<const char*>(base + nameRvas[i]));
    return names;
}

std::wstring Wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

}  // namespace

TEST(CodecsThroughDll, TheCodeIsUtilvexs) {
    ASSERT_NE(UtilvexModule(), nullptr) << "utilvex.dll is not loaded";
    EXPECT_EQ(ModuleOf(reinterpret_cast<const void*>(&des_set_key)), UtilvexModule());
    EXPECT_EQ(ModuleOf(reinterpret_cast<const void*>(&des3_encrypt)), UtilvexModule());
    EXPECT_EQ(ModuleOf(reinterpret_cast<const void*>(&MD5String)), UtilvexModule());
    EXPECT_EQ(ModuleOf(reinterpret_cast<const void*>(&GetFileMd5Value)), UtilvexModule());
    const std::set<std::string> names = ExportedNames();
    // Every codec function, class member and digest function, by its name as the C++ compiler
    // gives it inside the decorated export name (length-prefixed).
    for (const char* part :
         {"11des_set_key", "11des_encrypt", "11des_decrypt", "15des_cbc_encrypt", "15des_cbc_decrypt",
          "14des3_set_2keys", "14des3_set_3keys", "12des3_encrypt", "12des3_decrypt", "4CDES9CDesEnter",
          "4CDES7CDesMac", "3MD56update", "3MD58toString", "6CMD5Ex14GenerateCMD5Ex", "9MD5String",
          "15GetFileMd5Value", "15GetFileKeyValue"}) {
        bool found = false;
        for (const std::string& n : names) found = found || n.find(part) != std::string::npos;
        EXPECT_TRUE(found) << part;
    }
    // The Blowfish engine is the library's own: callers reach it only through the library's
    // enciphered services (below), never as a class of its interface.
    for (const std::string& n : names) EXPECT_EQ(n.find("Blowfish"), std::string::npos) << n;
}

TEST(CodecsThroughDll, DesKnownAnswers) {
    for (const DesVector& v : kDesVectors) ExpectDesKnownAnswer(v);
    // Bad arguments are refused without touching the output.
    CDES des;
    unsigned char in[16] = {}, out[16];
    std::memset(out, 0x77, sizeof out);
    const std::vector<unsigned char> key = FromHex("0123456789ABCDEF");
    EXPECT_EQ(des.CDesEnter(in, out, 12, key.data(), 1), 0);
    EXPECT_EQ(des.CDesMac(in, out, 8, key.data()), 0);
    EXPECT_EQ(ToHex(out, 16), "77777777777777777777777777777777");
}

TEST(CodecsThroughDll, DesCbcExampleAndMac) {
    // The CBC example of the DES modes standard: "Now is the time for all " under 0123456789ABCDEF,
    // starting value 1234567890ABCDEF; the fourth block is the padding block of eight 8s.
    const std::vector<unsigned char> key = FromHex("0123456789ABCDEF"), iv = FromHex("1234567890ABCDEF");
    const std::string plain = "Now is the time for all ";
    des_context ctx;
    des_set_key(&ctx, key.data());
    unsigned char out[32], back[32];
    ASSERT_EQ(des_cbc_encrypt(&ctx, Bytes(plain).data(), 24, out, iv.data()), 32);
    EXPECT_EQ(ToHex(out, 24), "E5C7CDDE872BF27C43E934008C389C0F683788499A7C05F6");
    ASSERT_EQ(des_cbc_decrypt(&ctx, out, 32, back, iv.data()), 24);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 24), plain);

    // The CBC-MAC with a zero starting value (openssl: last block of des-cbc with iv 0).
    unsigned char mac[8];
    CDES des;
    ASSERT_EQ(des.CDesMac(Bytes(plain).data(), mac, 24, key.data()), 1);
    EXPECT_EQ(ToHex(mac, 8), "70A30640CC76DD8B");
}

TEST(CodecsThroughDll, TripleDesKnownAnswers) {
    const std::vector<unsigned char> k1 = FromHex("0123456789ABCDEF"), k2 = FromHex("23456789ABCDEF01"),
                                     k3 = FromHex("456789ABCDEF0123");
    const std::string plain = "The qufck brown fox jump";  // the published example's text
    struct Case {
        bool threeKeys;
        const char* cipher[3];
    } cases[] = {
        {true, {"A826FD8CE53B855F", "CCE21C8112256FE6", "68D5C05DD9B6B900"}},   // published example
        {false, {"C44862F70CF2FBDC", "9077D0909FA91B88", "4CABD61FC58E0CBB"}},  // K1 K2 K1 (openssl)
    };
    for (const Case& c : cases) {
        des3_context ctx;
        ASSERT_EQ(c.threeKeys ? des3_set_3keys(&ctx, k1.data(), k2.data(), k3.data())
                              : des3_set_2keys(&ctx, k1.data(), k2.data()),
                  0);
        for (int block = 0; block < 3; ++block) {
            unsigned char out[8], back[8];
            des3_encrypt(&ctx, Bytes(plain).data() + block * 8, out);
            EXPECT_EQ(ToHex(out, 8), c.cipher[block]) << c.threeKeys << " block " << block;
            des3_decrypt(&ctx, out, back);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 8), plain.substr(block * 8, 8));
        }
    }
}

TEST(CodecsThroughDll, Md5SuiteInEveryForm) {
    char file[MAX_PATH] = {};
    GetTempFileNameA(".", "md5", 0, file);
    for (const Md5Vector& v : kMd5Suite) {
        SCOPED_TRACE(v.text);
        const std::string text = v.text;
        EXPECT_EQ(MD5(text).toString(), v.digest);
        MD5 pieces;
        for (char c : text) pieces.update(&c, 1);
        EXPECT_EQ(pieces.toString(), v.digest);
        CMD5Ex ex;
        ex.GenerateCMD5Ex(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        EXPECT_EQ(ex.ToString(), v.digest);
        EXPECT_TRUE(CMD5Ex(v.digest) == ex);
        EXPECT_EQ(std::wstring(MD5String(CString(Wide(text).c_str())).GetString()), Wide(v.digest));

        FILE* out = std::fopen(file, "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        char full[MAX_PATH] = {};
        GetFullPathNameA(file, MAX_PATH, full, nullptr);
        EXPECT_EQ(std::wstring(GetFileMd5Value(CString(Wide(full).c_str())).GetString()), Wide(v.digest));
    }
    DeleteFileA(file);
}

TEST(CodecsThroughDll, BlowfishVectorsThroughTheFormPayloads) {
    // Deciphering: DecrpytWebData deciphers hexadecimal text under the key part1 + part2 and
    // gives the bytes up to the first zero byte, so vectors whose plain block holds none.
    int used = 0;
    for (const BlowfishVector& v : kBlowfishEcbVectors) {
        const std::vector<unsigned char> plainBytes = FromHex(v.plain);
        if (std::find(plainBytes.begin(), plainBytes.end(), 0) != plainBytes.end()) continue;
        ++used;
        const std::vector<unsigned char> key = FromHex(v.key);
        const std::string plain =
            CWebInterview::DecrpytWebData(v.cipher, std::string(key.begin(), key.end()), "");
        EXPECT_EQ(ToHex(Bytes(plain)), v.plain) << v.key;
    }
    EXPECT_EQ(used, 27);  // of the 33 vectors of the set
    // The key-length set: the first 1..24 bytes of one key, the plain block FEDCBA9876543210; the
    // key may be split between the two parts.
    const std::string fullKey = kBlowfishKeyLengthKey;
    for (size_t length = 1; length <= 24; ++length) {
        const std::vector<unsigned char> key = FromHex(fullKey.substr(0, 2 * length));
        const std::string bytes(key.begin(), key.end());
        const size_t cut = length / 2;
        EXPECT_EQ(ToHex(Bytes(CWebInterview::DecrpytWebData(kBlowfishKeyLengthCiphers[length - 1],
                                                            bytes.substr(0, cut), bytes.substr(cut)))),
                  "FEDCBA9876543210")
            << "key of " << length << " bytes";
    }
    // Enciphering: the payload is "data=" and the hexadecimal cipher of the data with its zero
    // byte (openssl bf-ecb with the same 16-byte key gives 4A742AC5A7E5A1AF for FEDCBA98765432 00,
    // and the vector above, 93142887EE3BE15C, for FEDCBA9876543210).
    const std::vector<unsigned char> key16 = FromHex(fullKey.substr(0, 32));
    EXPECT_EQ(CWebInterview::EncrpytPostData("\xFE\xDC\xBA\x98\x76\x54\x32",
                                             std::string(key16.begin(), key16.end()), ""),
              "data=4A742AC5A7E5A1AF");
}
