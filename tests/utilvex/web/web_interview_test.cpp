// CWebInterview through utilvex.dll: the payload format checked with the codec's own Blowfish,
// and whole exchanges with form_service.exe, a service of ours with a key of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "codecs/blowfish.h"
#include "utilvex/web_interview.h"
#include "web_test_support.h"

namespace {

using Web = CWebInterview;
// The service is started with this key, and the key has non-ASCII characters.
const wchar_t kServiceKey[] = L"form-key-密钥";

// The service process for the whole suite.
class FormService : public ::testing::Test {
protected:
    // Starts form_service.exe once for all FormService tests. The service writes its listening
    // port to port.txt. The file is polled for up to 300 × 50 ms = 15 s.
    static void SetUpTestSuite() {
        const std::wstring portFile = MakeScratchFolder(L"formservice") + L"port.txt";
        std::wstring line = L"\"" + TestExeDirectory() + L"form_service.exe\" --key \"" + kServiceKey +
                            L"\" --port-file \"" + portFile + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        // If the process cannot start, port_ stays 0 and each test's SetUp fails with a message.
        if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &si, &pi))
            return;
        // Only the process handle is needed later, to end the service.
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        for (int i = 0; i < 300 && port_ == 0; ++i) {
            port_ = atoi(ReadFileBytes(portFile).c_str());
            if (port_ == 0) Sleep(50);
        }
    }
    static void TearDownTestSuite() {
        if (process_) {
            // Waits up to 10 s for the process to end before its handle is closed.
            TerminateProcess(process_, 0);
            WaitForSingleObject(process_, 10000);
            CloseHandle(process_);
        }
        process_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(port_, 0) << "form_service.exe did not start"; }
    // Builds the service URL on the loopback address with the given query, for example
    // "?mode=raw".
    static std::wstring Address(const wchar_t* query) {
        return L"http://127.0.0.1:" + std::to_wstring(port_) + L"/api/form" + query;
    }
    static HANDLE process_;
    static int port_;
};
HANDLE FormService::process_ = nullptr;
int FormService::port_ = 0;

std::string Ansi(const std::wstring& text) {
    // Text for the payload functions is given as code page 936 bytes.
    return ToCodePage(text, 936);
}

TEST(WebPayload, TheRequestFieldWrapsTheCipherTextInTheSalt) {
    const std::string data = Ansi(L"用户=张三"), key = Ansi(L"密钥"), salt = "0A1B2C3D";
    // The body must be "data=", then the salt's last four characters, the cipher text in hex, and
    // the salt's first four characters. The cipher key is key + salt, and the plain text is salt +
    // data.
    const std::string body = Web::EncrpytPostData(data, key, salt);
    ASSERT_EQ(body.compare(0, 9, "data=2C3D"), 0) << body;
    ASSERT_EQ(body.substr(body.size() - 4), "0A1B");
    // Skips the 9 leading characters ("data=" plus four) and drops the 4 trailing ones.
    const std::string hex = body.substr(9, body.size() - 13);
    // salt + data + zero byte = 8 + 9 + 1 = 18 bytes: three blocks.
    EXPECT_EQ(hex.size(), 48u);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    const BlowfishCipher cipher(key + salt);
    EXPECT_EQ(cipher.DecryptFromHex(hex), salt + data);

    // Empty data still enciphers the salt and its zero: two blocks.
    const std::string empty = Web::EncrpytPostData("", "k", salt);
    // Salt plus a zero byte is 9 bytes, so two 8-byte blocks, or 32 hex digits: 5 + 4 + 32 + 4 =
    // 45 characters.
    EXPECT_EQ(empty.size(), 5u + 4 + 32 + 4);
    // A short second key part: nothing in front, all of it behind.
    const std::string shortSalt = Web::EncrpytPostData("x", "k", "AB");
    EXPECT_EQ(shortSalt.compare(0, 5, "data="), 0);
    EXPECT_EQ(shortSalt.substr(shortSalt.size() - 2), "AB");
    // With salt "AB", the cipher key is "kAB" and the plain text is "ABx".
    EXPECT_EQ(BlowfishCipher(std::string("kAB")).DecryptFromHex(shortSalt.substr(5, shortSalt.size() - 7)),
              "ABx");
}

TEST(WebPayload, DecipheringAndValues) {
    const BlowfishCipher cipher(std::string("key") + "SALTSALT");
    const std::string hex = cipher.EncryptToHex(std::string("SALTSALTa%3D1\0", 14));
    // Deciphering keeps the salt at the front of the text and stops at the enciphered zero byte.
    EXPECT_EQ(Web::DecrpytWebData(hex, "key", "SALTSALT"), "SALTSALTa%3D1");
    EXPECT_EQ(Web::DecrpytWebData("", "key", "SALTSALT"), "");
    // Empty input and text that is not valid hex both yield an empty string.
    EXPECT_EQ(Web::DecrpytWebData("XYZ", "key", "SALTSALT"), "");
    EXPECT_STREQ(
        Web::DecrpytWebDataW(CString(FromCodePage(hex, CP_ACP).c_str()), L"key", L"SALTSALT").GetString(),
        L"SALTSALTa%3D1");
    // Lookups match a whole key between '&' separators and are case-sensitive, so "ba" does not
    // answer "a" and "B" does not answer "b". A missing key gives an empty string.
    EXPECT_STREQ(Web::GetValueFromWebDecryptData(L"a=1&b=22", L"b").GetString(), L"22");
    EXPECT_STREQ(Web::GetValueFromWebDecryptData(L"a=1&b=22", L"a").GetString(), L"1");
    EXPECT_STREQ(Web::GetValueFromWebDecryptData(L"a=1&b=22", L"c").GetString(), L"");
    EXPECT_STREQ(Web::GetValueFromWebDecryptData(L"ba=1", L"a").GetString(), L"");
    EXPECT_STREQ(Web::GetValueFromWebDecryptData(L"名=值&B=x", L"名").GetString(), L"值");
    EXPECT_STREQ(Web::GetValueFromWebDecryptData(L"a=1&b=22", L"B").GetString(), L"");
}

TEST_F(FormService, AWholeExchangeWithAChinesePayload) {
    CString answer;
    // A successful exchange returns 1 and leaves the deciphered "key=value&…" form in answer. The
    // service echoes the Chinese text back.
    ASSERT_EQ(Web::WebInteractive(L"姓名:张三 payload", Address(L"").c_str(), kServiceKey, answer), 1);
    EXPECT_STREQ(Web::GetValueFromWebDecryptData(answer, L"ok").GetString(), L"1");
    EXPECT_STREQ(Web::GetValueFromWebDecryptData(answer, L"echo").GetString(), L"姓名:张三 payload");
    CString more;
    ASSERT_EQ(Web::WebInteractiveEx(L"数据", L"channel=七", Address(L"").c_str(), kServiceKey, more), 1);
    // WebInteractiveEx's extra text comes back in the extra field, with its own '=' intact.
    EXPECT_STREQ(more.GetString(), L"ok=1&echo=数据&extra=channel=七");
    // A second line after the answer is not part of it.
    ASSERT_EQ(Web::WebInteractive(L"x", Address(L"?mode=lines").c_str(), kServiceKey, answer), 1);
    EXPECT_STREQ(answer.GetString(), L"ok=1&echo=x&extra=");
}

TEST_F(FormService, AWrongKeyFailsTheSaltTest) {
    CString answer;
    // With a different key, the salt check fails and the call returns 0.
    EXPECT_EQ(Web::WebInteractive(L"x", Address(L"").c_str(), L"another key", answer), 0);
    EXPECT_EQ(answer.Find(L"ok="), -1) << "the deciphered text is unreadable";
}

TEST_F(FormService, AnswersThatAreNotAnswers) {
    struct Case {
        const wchar_t* query;
        bool answerTouched;
    } cases[] = {
        {L"?mode=wrongsalt", true},        {L"?mode=nomarker", false},
        {L"?mode=bingoonly", true},        {L"?mode=status&code=500", false},
        {L"?mode=status&code=404", false}, {L"?mode=status&code=302", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToCodePage(c.query, CP_UTF8));
        CString answer = L"before";
        EXPECT_EQ(Web::WebInteractive(L"x", Address(c.query).c_str(), kServiceKey, answer), 0);
        if (!c.answerTouched) EXPECT_STREQ(answer.GetString(), L"before");
    }
    CString empty = L"before";
    EXPECT_EQ(Web::WebInteractive(L"x", Address(L"?mode=bingoonly").c_str(), kServiceKey, empty), 0);
    // The bingoonly reply leaves answer emptied, not unchanged.
    EXPECT_TRUE(empty.IsEmpty());
    // A 2xx status other than 200 is a success.
    CString created;
    EXPECT_EQ(Web::WebInteractive(L"x", Address(L"?mode=status&code=201").c_str(), kServiceKey, created), 1);
}

TEST_F(FormService, SlowAndTenMegabyteAnswers) {
    CString answer;
    // A reply delayed by 3 s is still accepted.
    EXPECT_EQ(Web::WebInteractive(L"x", Address(L"?mode=slow&ms=3000").c_str(), kServiceKey, answer), 1);
    EXPECT_STREQ(Web::GetValueFromWebDecryptData(answer, L"ok").GetString(), L"1");
    const int size = 10 << 20;
    ASSERT_EQ(Web::WebInteractive(L"x", Address((L"?mode=big&size=" + std::to_wstring(size)).c_str()).c_str(),
                                  kServiceKey, answer),
              1);
    const CString echo = Web::GetValueFromWebDecryptData(answer, L"echo");
    ASSERT_EQ(echo.GetLength(), size);
    EXPECT_EQ(echo[0], L'a');
    // The echo repeats 'a' to 'z' by index. (10485760 − 1) mod 26 = 11, so the last character is
    // 'l'.
    EXPECT_EQ(echo[size - 1], static_cast<wchar_t>(L'a' + (size - 1) % 26));
}

TEST_F(FormService, PostsCarryTheBodyAndTheHeaders) {
    CString response;
    // In raw mode the service returns the posted body, so the Chinese text must survive the round
    // trip.
    ASSERT_EQ(Web::PostDataToWeb(Address(L"?mode=raw").c_str(), L"a=中文&b=2", response), 1);
    EXPECT_STREQ(response.GetString(), L"a=中文&b=2");
    // The service echoes the request headers it received, so each default header can be searched
    // for.
    ASSERT_EQ(Web::PostDataToWeb(Address(L"?mode=headers").c_str(), L"x", response), 1);
    EXPECT_GE(response.Find(L"Content-Type: application/x-www-form-urlencoded"), 0)
        << ToCodePage(response.GetString(), CP_UTF8);
    EXPECT_GE(response.Find(L"Accept: */*"), 0);
    EXPECT_GE(response.Find(L"User-Agent: utilvex_web_tests"), 0);
    // The supplied headers, including a different Accept value, must reach the service.
    ASSERT_EQ(Web::PostDataToWeb(Address(L"?mode=headers").c_str(), L"x",
                                 {L"X-Test: 1", L"Accept: text/plain"}, response),
              1);
    EXPECT_GE(response.Find(L"X-Test: 1"), 0);
    EXPECT_GE(response.Find(L"Accept: text/plain"), 0);
}

TEST_F(FormService, AddressesThatLeadNowhere) {
    CString response = L"before";
    for (const wchar_t* address :
         {L"", L"not an address", L"ftp://127.0.0.1/x", L"http://127.0.0.1:1/closed", L"http:///nohost"})
        EXPECT_EQ(Web::PostDataToWeb(address, L"x", response), 0) << ToCodePage(address, CP_UTF8);
    // https is spoken over TLS: a plain HTTP service cannot answer it.
    const std::wstring tls = L"https://127.0.0.1:" + std::to_wstring(port_) + L"/api/form?mode=raw";
    // A plain HTTP service cannot complete a TLS handshake, so this fails too. Every failure
    // leaves response as "before".
    EXPECT_EQ(Web::PostDataToWeb(tls.c_str(), L"x", response), 0);
    EXPECT_STREQ(response.GetString(), L"before");
}

}  // namespace
