// The enterprise data cipher: Blowfish blocks against the published ECB set, the framing (text,
// zero byte, zero bytes to the block size, upper-case hexadecimal) against blocks written out by
// hand and against texts enciphered by a second implementation, and the key from the service file.
#include <cstdint>

#include "scripts/enterprise_cipher.h"
#include "scripts/http.h"
#include "scripts/service_answers.h"
#include "scripts/service_config.h"
#include "http_test_support.h"

namespace {

std::string Bytes(const char* hex) {
    std::string bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes.push_back(static_cast<char>(std::stoul(std::string(hex + i, 2), nullptr, 16)));
    return bytes;
}

TEST(EnterpriseCipher, FramingOverPublishedBlocks) {
    // Each row's cipher text is made of blocks of the published Blowfish ECB set:
    //   key 0123456789ABCDEF: 1111111111111111 -> 61F9C3802281B096, 0000000000000000 -> 245946885754369A
    //   key FFFFFFFFFFFFFFFF: FFFFFFFFFFFFFFFF -> 51866FD5B85ECB8A, 0000000000000000 -> F21E9A77B71C49BC
    // The plaintext is followed by one zero byte and padded with zero bytes to a whole block, so
    // a plaintext of whole blocks gains a block of zeros and the empty text is one zero block.
    struct Case {
        const char* key;
        const char* plain;
        const char* data;
    };
    const Case cases[] = {
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096245946885754369A"},
        {"0123456789ABCDEF", "", "245946885754369A"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8AF21E9A77B71C49BC"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
         "51866FD5B85ECB8A51866FD5B85ECB8AF21E9A77B71C49BC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncipherEnterpriseText(Bytes(c.key), Bytes(c.plain)), c.data) << c.plain;
        EXPECT_EQ(DecipherEnterpriseText(Bytes(c.key), c.data), Bytes(c.plain)) << c.data;
    }
}

// Texts under the built-in key, enciphered by Python's cryptography package (Blowfish, ECB) over
// the UTF-8 text, a zero byte and zero bytes to a multiple of 8.
struct KnownText {
    const char* utf8;
    const char* data;
};
const KnownText kKnownTexts[] = {
    {"{\"ids\":\"201,202\"}", "CCEF4C542DC0ED3FD8EC89499756687D93F6F5B367E321FC"},
    {"{\"scriptid\":\"9\",\"phone\":\"\xE6\x89\x8B\xE6\x9C\xBA\xE5\x8F\xB7 13800\"}",
     "EDB9866261D0F41230E6E8D4C067338204F1E83E0F6E548596915C21BAE8C027C6245FC2D7BC2DCDE7F77FA2D86456DD"},
    {"{\"Code\":1,\"Count\":\"0\",\"Data\":[]}",
     "C2BD2D705E34ADAC90F17739DE90046DFB84E9439A6888E2055165E0466A731F45FF8EBCAEF7C656"},
};

TEST(EnterpriseCipher, JsonTextsMatchASecondImplementation) {
    EXPECT_STREQ(kDefaultEnterpriseCipherKey, "vidlomo-enterprise-data");
    for (const KnownText& known : kKnownTexts) {
        EXPECT_EQ(EncipherEnterpriseText(kDefaultEnterpriseCipherKey, known.utf8), known.data);
        EXPECT_EQ(DecipherEnterpriseText(kDefaultEnterpriseCipherKey, known.data), known.utf8);
        // Lower-case digits are read as well; the data text survives URL encoding unchanged.
        std::string lower = known.data;
        for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(DecipherEnterpriseText(kDefaultEnterpriseCipherKey, lower), known.utf8);
        EXPECT_EQ(CHttp::UrlEncode(known.data), known.data);
    }
}

TEST(EnterpriseCipher, BrokenDataTextsReadAsNothing) {
    const std::string key = kDefaultEnterpriseCipherKey;
    const std::string good = kKnownTexts[0].data;  // 48 digits, three blocks
    const std::string broken[] = {
        "",
        good.substr(0, 47),                // odd number of digits
        good.substr(0, 46),                // a cut block
        good.substr(0, 30),                // a cut block
        good.substr(0, 46) + "G1",         // not a digit
        good.substr(0, 46) + " 1",
        "U2FsdGVkX1+abcdefgh==",           // another encoding
        "{\"Code\":1}",
    };
    for (const std::string& text : broken) EXPECT_EQ(DecipherEnterpriseText(key, text), "") << text;
    // Whole blocks under another key decipher to bytes, but not to the text.
    EXPECT_NE(DecipherEnterpriseText("another key", good), kKnownTexts[0].utf8);
    // Without a key nothing is enciphered or deciphered.
    EXPECT_EQ(EncipherEnterpriseText("", "{}"), "");
    EXPECT_EQ(DecipherEnterpriseText("", good), "");
    // The first zero byte ends the text: whole blocks of plaintext after it are not returned.
    EXPECT_EQ(EncipherEnterpriseText(key, std::string("{\"ids\":\"201,202\"}\0tail", 23)), good);
}

TEST(EnterpriseCipher, KeysLongerThanFiftySixBytesUseTheirFirstFiftySix) {
    const std::string key56(56, 'k');
    EXPECT_EQ(EncipherEnterpriseText(key56 + "ignored", "{}"), EncipherEnterpriseText(key56, "{}"));
    EXPECT_NE(EncipherEnterpriseText(key56.substr(1) + "x", "{}"), EncipherEnterpriseText(key56, "{}"));
}

class CipherKeyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, folder);
        path_ = std::string(folder) + "\\cipher-key-test.ini";
        DeleteFileA(path_.c_str());
    }
    void TearDown() override { DeleteFileA(path_.c_str()); }
    std::string path_;
};

TEST_F(CipherKeyFileTest, KeyFromTheServiceFileOrTheBuiltInOne) {
    EXPECT_EQ(ReadEnterpriseCipherKey(path_), kDefaultEnterpriseCipherKey);  // no file
    http_test::WriteFileBytes(path_, "[Service]\r\nEnterpriseCipherKey=\r\n");
    EXPECT_EQ(ReadEnterpriseCipherKey(path_), kDefaultEnterpriseCipherKey);  // empty value
    // Slashes and inner blanks belong to the key; trailing blanks do not.
    http_test::WriteFileBytes(path_, "[Service]\r\nEnterpriseCipherKey=our key/2//  \r\n");
    EXPECT_EQ(ReadEnterpriseCipherKey(path_), "our key/2//");
    const ServiceSettings settings = ReadServiceSettings(path_);
    EXPECT_EQ(settings.enterpriseCipherKey, "our key/2//");
    EXPECT_EQ(settings.addresses.enterpriseService, kDefaultEnterpriseService);
    EXPECT_EQ(settings.requestTimeoutMs, 30000u);
}

TEST(EnterpriseCipher, TheClientUsesTheProcessKey) {
    const ServiceSettings before = ServiceSettingsOfProgram();
    EXPECT_EQ(before.enterpriseCipherKey, ReadEnterpriseCipherKey(ProgramDirForServices() + "config\\service.ini"));
    ServiceSettings builtIn = before;
    builtIn.enterpriseCipherKey = kDefaultEnterpriseCipherKey;
    UseServiceSettings(builtIn);
    EXPECT_EQ(CHttp::EncipherRequest(kKnownTexts[0].utf8), kKnownTexts[0].data);
    EXPECT_EQ(CHttp::DecipherAnswer(kKnownTexts[2].data), kKnownTexts[2].utf8);
    ServiceSettings other = before;
    other.enterpriseCipherKey = "another key";
    UseServiceSettings(other);
    EXPECT_NE(CHttp::EncipherRequest(kKnownTexts[0].utf8), kKnownTexts[0].data);
    EXPECT_EQ(CHttp::DecipherAnswer(CHttp::EncipherRequest("{\"a\":1}")), "{\"a\":1}");
    UseServiceSettings(builtIn);
    EXPECT_EQ(CHttp::EncipherRequest(kKnownTexts[0].utf8), kKnownTexts[0].data);
    UseServiceSettings(before);
}

}  // namespace

namespace {

// Seeded random answers through the readers of the service answers: mutated enciphered answers,
// mutated public answers and plain random bytes. Nothing may crash, and a data text that is not
// whole blocks of hexadecimal digits never deciphers to anything.
TEST(EnterpriseCipher, RandomAnswersAreReadWithoutHarm) {
    const std::string key = kDefaultEnterpriseCipherKey;
    const std::string inner =
        "{\"Code\":1,\"Count\":\"1\",\"Data\":[{\"ScriptId\":\"7\",\"ScriptVersion\":\"1.0\",\"Id\":\"7\","
        "\"DownLoadUrl\":\"http://d/7\"}]}";
    const std::string enterprise = "{\"Code\":1,\"Msg\":\"\",\"Data\":\"" + EncipherEnterpriseText(key, inner) + "\"}";
    const std::string publicAnswer =
        "{\"Code\":1,\"Data\":{\"Id\":\"7\",\"Version\":\"1.0\",\"DownloadUrl\":\"http://d/7\",\"Resolutions\":[\"a\"]}}";
    uint32_t state = 20261213;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const char kAlphabet[] = "0123456789ABCDEFabcdef{}[]\":,\\ xG\x80\xFF";
    for (int round = 0; round < 3000; ++round) {
        std::string text = round % 3 == 0 ? enterprise : round % 3 == 1 ? publicAnswer : std::string();
        if (text.empty()) {
            text.resize(next() % 200);
            for (char& c : text) c = static_cast<char>(next());
        }
        const int edits = 1 + static_cast<int>(next() % 6);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = next() % text.size();
            switch (next() % 4) {
                case 0: text[at] = kAlphabet[next() % (sizeof(kAlphabet) - 1)]; break;
                case 1: text.erase(at, 1 + next() % 8); break;
                case 2: text.insert(at, 1, kAlphabet[next() % (sizeof(kAlphabet) - 1)]); break;
                default: text.resize(at); break;
            }
        }
        const EnterpriseAnswer decoded = DecodeEnterpriseAnswer(text);
        ReadRecommendVersions(decoded.inner.get());
        ReadShareVersions(decoded.inner.get());
        const JsonPtr parsed = DecodePublicAnswer(text);
        ReadScriptInfo(parsed.get());
        ReadDateTime(text);
        if (text.size() % 16 != 0) EXPECT_EQ(DecipherEnterpriseText(key, text), "") << round;
    }
}

}  // namespace
