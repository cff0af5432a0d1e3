// CWebInterview: form posts to a web service with Blowfish-enciphered payloads.
//
// One exchange (WebInteractive): a fresh 8-character salt S is drawn; the request body is
// "data=" + S[4..8] + HEX + S[0..4], HEX being the caller's text (system code page), preceded by
// S and followed by a zero byte, enciphered with Blowfish (ECB, key = the caller's key + S) as
// upper-case hexadecimal. The service answers "bingo" + the hexadecimal cipher text of S followed
// by its URL-encoded (UTF-8) answer; the answer handed back is that text decoded.
//
//     CString answer;
//     if (CWebInterview::WebInteractive(L"user=张三", L"https://service.example.com/api/form",
//                                       L"key", answer))
//         CString id = CWebInterview::GetValueFromWebDecryptData(answer, L"id");
//
// Posts go through the system's internet library (system proxy settings, TLS for https
// addresses). Results 1 success, 0 failure; nothing throws.
#pragma once

#include <string>
#include <vector>

#include "utilvex/cstring.h"
#include "utilvex/export.h"

class UTILVEX_API CWebInterview {
public:
    virtual ~CWebInterview() = default;

    // "data=" + keyPart2 from its fifth character + the hexadecimal cipher text of
    // keyPart2 + data + one zero byte under the key keyPart1 + keyPart2 + the first 4 characters
    // of keyPart2. Narrow texts are bytes (system code page).
    static std::string EncrpytPostData(const std::string& data, const std::string& keyPart1,
                                       const std::string& keyPart2);
    // The hexadecimal text deciphered under keyPart1 + keyPart2, up to its first zero byte;
    // empty for an empty or malformed text.
    static std::string DecrpytWebData(const std::string& hexData, const std::string& keyPart1,
                                      const std::string& keyPart2);
    // The same with wide texts, converted through the system code page.
    static CString DecrpytWebDataW(const CString& hexData, const CString& keyPart1, const CString& keyPart2);
    // The value of `name` in a query-style text "a=1&b=2" (case-sensitive; empty when absent).
    static CString GetValueFromWebDecryptData(const CString& text, const CString& name);

    // POSTs `body` (sent in the system code page) with each header of `headers` added unless
    // present; on a 2xx status stores the first line of the answer in `response` and returns 1.
    static int PostDataToWeb(const CString& address, const CString& body, const std::vector<CString>& headers,
                             CString& response);
    // The same with "Content-Type: application/x-www-form-urlencoded" and "Accept: */*".
    static int PostDataToWeb(const CString& address, const CString& body, CString& response);

    // One enciphered exchange; `answer` receives the decoded answer (1), or on a failed salt
    // check the deciphered text (0).
    static int WebInteractive(const CString& data, const CString& address, const CString& key,
                              CString& answer);
    // The same with "&" + `extraParameters` after the "data=" field.
    static int WebInteractiveEx(const CString& data, const CString& extraParameters, const CString& address,
                                const CString& key, CString& answer);
};
