// The text operations of CHttp: URL encoding, the code page conversions (ui/code_page.h) and the
// enterprise cipher under the process's key (scripts/enterprise_cipher.h).
#include "scripts/enterprise_cipher.h"
#include "scripts/http.h"
#include "scripts/service_config.h"
#include "ui/code_page.h"

namespace {

// The unreserved bytes of RFC 3986; every other byte, including any at or above 0x80, is encoded.
bool StaysInUrl(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '_' || byte == '.' || byte == '~';
}

}  // namespace

// Form-style encoding: a space becomes '+', not %20, and any other byte outside StaysInUrl becomes
// '%' and two upper-case hex digits, e.g. '/' (0x2F) gives "%2F".
std::string CHttp::UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // Each byte grows to at most three characters, so one reservation covers the worst case.
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (StaysInUrl(byte)) {
            encoded += c;
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string CHttp::ToUtf8(const std::string& ansiText) {
    return code_page::AnsiToUtf8(ansiText);
}

std::string CHttp::FromUtf8(const std::string& utf8Text) {
    return code_page::Utf8ToAnsi(utf8Text);
}

std::string CHttp::EncipherRequest(const std::string& plaintext) {
    // The key is read from the program's service settings on every call, and DecipherAnswer uses
    // the same key.
    return EncipherEnterpriseText(ServiceSettingsOfProgram().enterpriseCipherKey, plaintext);
}

std::string CHttp::DecipherAnswer(const std::string& dataText) {
    return DecipherEnterpriseText(ServiceSettingsOfProgram().enterpriseCipherKey, dataText);
}
