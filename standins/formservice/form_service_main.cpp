// form_service.exe: a web service that speaks the enciphered form protocol of utilvex's
// CWebInterview with a key of its own, on 127.0.0.1, for tests.
//
//   form_service.exe --key KEY --port-file FILE      listens on a free port, writes it to FILE
//
// A POST's body carries "data=" + S[4..8] + HEX + S[0..4] (S the 8-character salt, HEX the
// Blowfish cipher text, under KEY + S, of S + the caller's text + a zero byte) and maybe "&" +
// more parameters. The answer is "bingo" + the hexadecimal cipher text, under KEY + S, of S
// followed by the URL-encoded UTF-8 text "ok=1&echo=<text>&extra=<parameters>" ("ok=0" when the
// request did not decipher to its salt). The path's query chooses other answers:
//   mode=wrongsalt   the answer starts with another salt      mode=nomarker  no "bingo"
//   mode=bingoonly   just "bingo"                              mode=status&code=N  status N
//   mode=slow&ms=N   answers after N ms                        mode=big&size=N  echo of N letters
//   mode=lines       a second line after the answer            mode=raw  the request body itself
//   mode=headers     the request's header lines, joined by "|"
// Texts are in code page 936 on the wire, as the library sends them.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>

#include "codecs/blowfish.h"
#include "protocol/http_server.h"
#include "protocol/net_io.h"

namespace {

std::string g_key;  // code page 936 bytes
constexpr size_t kMaxBody = 64u << 20;

std::string Convert(const std::string& bytes, UINT from, UINT to) {
    if (bytes.empty()) return bytes;
    const int n = MultiByteToWideChar(from, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(from, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], n);
    const int m = WideCharToMultiByte(to, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    std::string out(m, '\0');
    WideCharToMultiByte(to, 0, wide.data(), n, &out[0], m, nullptr, nullptr);
    return out;
}

std::string PercentEncode(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string QueryValue(const std::string& query, const std::string& name) {
    return standin::QueryParameter(query, name);
}

void Answer(const std::string& query, const std::string& head, const std::string& body, int& status,
            std::string& reply) {
    const std::string mode = QueryValue(query, "mode");
    status = 200;
    if (mode == "raw") {
        reply = body;
        return;
    }
    if (mode == "headers") {
        std::string lines = head.substr(head.find("\r\n") + 2);
        for (size_t at; (at = lines.find("\r\n")) != std::string::npos;) lines.replace(at, 2, "|");
        reply = lines;
        return;
    }
    if (mode == "slow") Sleep(static_cast<DWORD>(atoi(QueryValue(query, "ms").c_str())));
    if (mode == "status") status = atoi(QueryValue(query, "code").c_str());
    if (mode == "bingoonly") {
        reply = "bingo";
        return;
    }
    // The request: "data=" field first, then the caller's parameters.
    const size_t amp = body.find('&');
    const std::string field = body.compare(0, 5, "data=") == 0
                                  ? body.substr(5, amp == std::string::npos ? std::string::npos : amp - 5)
                                  : "";
    const std::string extra = amp == std::string::npos ? "" : body.substr(amp + 1);
    std::string salt = "00000000", text;
    bool ok = false;
    if (field.size() >= 8) {
        salt = field.substr(field.size() - 4) + field.substr(0, 4);
        const BlowfishCipher cipher(g_key + salt);
        const std::string plain = cipher.DecryptFromHex(field.substr(4, field.size() - 8));
        ok = plain.compare(0, 8, salt) == 0;
        if (ok) text = plain.substr(8);
    }
    if (mode == "big") text = std::string();
    std::string answer = std::string("ok=") + (ok ? "1" : "0") + "&echo=" + Convert(text, 936, CP_UTF8) +
                         "&extra=" + Convert(extra, 936, CP_UTF8);
    if (mode == "big") {
        const size_t size = strtoul(QueryValue(query, "size").c_str(), nullptr, 10);
        answer = "ok=1&echo=";
        for (size_t i = 0; i < size; ++i) answer += static_cast<char>('a' + i % 26);
    }
    // The answer's plain text starts with the request's salt (another one when asked to lie).
    const std::string answerSalt = mode == "wrongsalt" ? std::string("ZZZZZZZZ") : salt;
    const BlowfishCipher cipher(g_key + salt);
    std::string plain = answerSalt + PercentEncode(answer);
    plain.push_back('\0');
    const std::string hex = cipher.EncryptToHex(plain);
    reply = mode == "nomarker" ? hex : "bingo" + hex;
    if (mode == "lines") reply += "\r\nsecond line\r\n";
}

void Serve(SOCKET s) {
    standin::SocketHandle socket(s);
    // A client that never finishes its request (one speaking TLS, say) is dropped after 5 s.
    standin::HttpRequest request;
    if (!standin::ReadHttpRequest(s, kMaxBody, 5000, &request)) return;
    int status = 200;
    std::string reply;
    Answer(request.query, request.head, request.body, status, reply);
    standin::SendHttpResponse(s, status, "Answer", "text/plain", reply);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring portFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring name = argv[i];
        if (name == L"--key") {
            const int n = WideCharToMultiByte(936, 0, argv[i + 1], -1, nullptr, 0, nullptr, nullptr);
            g_key.assign(n > 0 ? n - 1 : 0, '\0');
            if (n > 1) WideCharToMultiByte(936, 0, argv[i + 1], -1, &g_key[0], n, nullptr, nullptr);
        } else if (name == L"--port-file") {
            portFile = argv[i + 1];
        }
    }
    standin::WinsockScope winsock;
    uint16_t port = 0;
    int error = 0;
    standin::SocketHandle listener = standin::ListenLoopback(0, &port, &error);
    if (!listener.valid()) return 1;
    // Written under another name first: a reader never sees a half-written port.
    const std::wstring partial = portFile + L".part";
    if (FILE* file = _wfopen(partial.c_str(), L"wb")) {
        fprintf(file, "%u", port);
        fclose(file);
        MoveFileExW(partial.c_str(), portFile.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    for (;;) {
        const SOCKET s = accept(listener.get(), nullptr, nullptr);
        if (s == INVALID_SOCKET) continue;
        std::thread(Serve, s).detach();
    }
}
