#include "shell_test_support.h"

#include <cstdio>

namespace shell_test {

namespace {
constexpr int kInputId = 1001;
constexpr int kOutputId = 1002;
}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void ConsoleWindow::Type(const std::string& line) const {
    SendMessageA(GetDlgItem(dialog_, kInputId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

std::vector<std::string> ConsoleWindow::Lines() const {
    HWND output = GetDlgItem(dialog_, kOutputId);
    const LRESULT length = SendMessageA(output, WM_GETTEXTLENGTH, 0, 0);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const LRESULT got = SendMessageA(output, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(got));
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

int ConsoleWindow::WaitForLine(const std::string& line, size_t from, DWORD timeoutMs) const {
    const uint64_t end = NowMs() + timeoutMs;
    do {
        const std::vector<std::string> lines = Lines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i] == line) return static_cast<int>(i);
        Sleep(30);
    } while (NowMs() < end);
    return -1;
}

int ConsoleWindow::WaitForPrefix(const std::string& prefix, size_t from, DWORD timeoutMs) const {
    const uint64_t end = NowMs() + timeoutMs;
    do {
        const std::vector<std::string> lines = Lines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
        Sleep(30);
    } while (NowMs() < end);
    return -1;
}

}  // namespace shell_test
