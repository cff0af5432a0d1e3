// CWebInterview: the enciphered payloads and one exchange with the form service.
#include <windows.h>

#include <string>

#include "codecs/blowfish.h"
#include "frame/encoding.h"
#include "utilvex/text_helpers.h"
#include "utilvex/web_interview.h"

namespace {

// Sends one enciphered form request and unpacks the enciphered one-line answer. Exchange makes a
// fresh 8-character salt and enciphers the data with Blowfish under key plus salt through
// EncrpytPostData. It then posts the result through PostDataToWeb and accepts the reply only when
// the reply carries the marker and its deciphered text contains the salt. WebInteractive and
// WebInteractiveEx differ only in whether extra form parameters follow the enciphered field.
const char kMarker[] = "bingo";
const size_t kMarkerLength = sizeof(kMarker) - 1;
const int kSaltLength = 8;

std::string ToAnsi(const CString& text) {
    return WideToBytes(text.GetString(), text.GetLength(), CP_ACP);
}
CString FromAnsi(const std::string& bytes) {
    return CString(BytesToWide(bytes.data(), bytes.size(), CP_ACP));
}

int Exchange(const CString& data, const CString* extraParameters, const CString& address, const CString& key,
             CString& answer) {
    // A new salt on each call makes the same data encipher differently each time; the salt is both
    // the second half of the key and the prefix the answer must echo.
    const std::string salt = ToAnsi(GenerateRandomNumber(kSaltLength));
    const std::string ansiKey = ToAnsi(key);
    std::string body = CWebInterview::EncrpytPostData(ToAnsi(data), ansiKey, salt);
    if (extraParameters) body += "&" + ToAnsi(*extraParameters);

    CString response;
    if (!CWebInterview::PostDataToWeb(address, FromAnsi(body), response)) return 0;
    const std::string reply = ToAnsi(response);
    if (reply.find(kMarker) == std::string::npos) return 0;
    // The marker may stand anywhere in the reply, but its first kMarkerLength characters are cut
    // before deciphering; a reply no longer than the marker deciphers as empty.
    const std::string plain = CWebInterview::DecrpytWebData(
        reply.size() > kMarkerLength ? reply.substr(kMarkerLength) : "", ansiKey, salt);
    answer = FromAnsi(plain);
    // Without the salt the call fails, though answer already holds the deciphered text.
    if (plain.find(salt) == std::string::npos) return 0;
    answer = FromAnsi(UrlDecode(plain.substr(kSaltLength)));
    return 1;
}

}  // namespace

std::string CWebInterview::EncrpytPostData(const std::string& data, const std::string& keyPart1,
                                           const std::string& keyPart2) {
    const BlowfishCipher cipher(keyPart1 + keyPart2);
    std::string plain = keyPart2 + data;
    plain.push_back('\0');
    const std::string head = keyPart2.size() > 4 ? keyPart2.substr(4) : std::string();
    // The salt leads the plain text and a NUL ends it. With salt "12345678" the body is
    // "data=5678" + hex + "1234", so the salt is split around the ciphertext.
    return "data=" + head + cipher.EncryptToHex(plain) + keyPart2.substr(0, 4);
}

std::string CWebInterview::DecrpytWebData(const std::string& hexData, const std::string& keyPart1,
                                          const std::string& keyPart2) {
    if (hexData.empty()) return std::string();
    // The whole answer is deciphered, however long: a cut answer would pass the salt test and
    // still be wrong.
    const BlowfishCipher cipher(keyPart1 + keyPart2);
    return cipher.DecryptFromHex(hexData);
}

CString CWebInterview::DecrpytWebDataW(const CString& hexData, const CString& keyPart1,
                                       const CString& keyPart2) {
    return FromAnsi(DecrpytWebData(ToAnsi(hexData), ToAnsi(keyPart1), ToAnsi(keyPart2)));
}

CString CWebInterview::GetValueFromWebDecryptData(const CString& text, const CString& name) {
    // A leading & lets the first field match like the others: text "a=1&b=2" and name "b" give
    // "2", the value running to the next & or the end; a missing name gives an empty string.
    const std::wstring whole = L"&" + text.str();
    const std::wstring field = L"&" + name.str() + L"=";
    const size_t at = whole.find(field);
    if (at == std::wstring::npos) return CString();
    const size_t start = at + field.size();
    const size_t end = whole.find(L'&', start);
    return CString(whole.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
}

int CWebInterview::WebInteractive(const CString& data, const CString& address, const CString& key,
                                  CString& answer) {
    return Exchange(data, nullptr, address, key, answer);
}

int CWebInterview::WebInteractiveEx(const CString& data, const CString& extraParameters,
                                    const CString& address, const CString& key, CString& answer) {
    return Exchange(data, &extraParameters, address, key, answer);
}
