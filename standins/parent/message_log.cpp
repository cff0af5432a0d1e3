/*
 * Formats window messages and notes as text lines and appends each line to the file at path_. The
 * file is opened and closed for every line.
 */
#include "parent/message_log.h"

#include <cstdio>

void CMessageLog::LogMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    char head[160];
    snprintf(head, sizeof(head), "msg=%u wparam=%llu lparam=%lld", message,
             static_cast<unsigned long long>(wParam), static_cast<long long>(lParam));
    std::string line = head;
    if (message == WM_COPYDATA && lParam != 0) {
        const COPYDATASTRUCT* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        char data[64];
        snprintf(data, sizeof(data),
                 " dwdata=%llu cb=%lu data=", static_cast<unsigned long long>(block->dwData),
                 static_cast<unsigned long>(block->cbData));
        line += data;
        const unsigned char* bytes = static_cast<const unsigned char*>(block->lpData);
        static const char kHex[] = "0123456789ABCDEF";
        // Example: data bytes 0x48 0x69 give "4869". A null lpData leaves nothing after "data=".
        for (DWORD i = 0; bytes != nullptr && i < block->cbData; ++i) {
            line += kHex[bytes[i] >> 4];
            line += kHex[bytes[i] & 15];
        }
    } else {
        line += " dwdata=- cb=- data=-";
    }
    Append(line);
}

void CMessageLog::LogNote(const std::string& note) {
    Append("# " + note);
}

void CMessageLog::Append(const std::string& line) {
    // OPEN_ALWAYS creates the file on first use. If the open fails, the line is dropped.
    HANDLE file = CreateFileA(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}
