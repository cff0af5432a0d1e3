/*
 * Finds the running program's folder from its module path, growing the buffer until the path fits,
 * and caches it in a function-local static.
 */
#include "common/program_dir.h"

#include <windows.h>

#include <vector>

std::string FolderOfPath(const std::string& path) {
    size_t lastSlash = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsDBCSLeadByte(c) && i + 1 < path.size()) {
            ++i;  // the trail byte may look like a backslash
            continue;
        }
        if (c == '\\' || c == '/') lastSlash = i;
    }
    if (lastSlash == std::string::npos) return std::string();
    return path.substr(0, lastSlash + 1);
}

static std::string ComputeProgramDir() {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::string();
        // A truncated path comes back as the full buffer size, so only a shorter length means a
        // whole path; sizes run 260, 520 and so on up to 33280 before an empty string is returned.
        if (length < buffer.size()) return FolderOfPath(std::string(buffer.data(), length));
        if (buffer.size() >= 32768) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

const std::string& ProgramDir() {
    static const std::string dir = ComputeProgramDir();
    return dir;
}
