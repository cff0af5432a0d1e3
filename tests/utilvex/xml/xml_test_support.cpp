/*
 * Supplies the XML tests with binary file reads and writes through _wfopen, scratch paths unique
 * to the run, fixture paths under the TEST_SOURCE_DIR source tree, and UTF-8 conversion through
 * the Win32 converters. It also produces a text dump of an element tree. DumpTree walks the tree
 * through DumpLevel and AttribText using FindElem, IntoElem and OutOfElem. It resets the main
 * position before and after the walk, so any position the caller held is lost.
 */
#include "xml_test_support.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

std::string ReadBytes(const std::wstring& path) {
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!file) return bytes;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.append(buffer, n);
    fclose(file);
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    // The result is true only when every byte was written.
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    fclose(file);
    return ok;
}

// Names unique to this run: the working folder outlives a run, and process ids come back.
std::wstring ScratchPath(const std::wstring& name) {
    static int counter = 0;
    // Computed once per process: the process id joined with a performance-counter reading, so two
    // runs that reuse a process id still differ.
    static const std::wstring run = [] {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(now.QuadPart);
    }();
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    // The counter sets each call apart within the run, for example xml_<pid>_<ticks>_3_<name> in
    // the current directory.
    return std::wstring(current) + L"\\xml_" + run + L"_" + std::to_wstring(++counter) + L"_" + name;
}

std::wstring FixturePath(const std::wstring& name) {
    const wchar_t* root = _wgetenv(L"TEST_SOURCE_DIR");
    std::wstring path = root ? root : L".";
    // Forward slashes from the variable become backslashes so the joined path uses one separator.
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path + L"\\tests\\utilvex\\xml\\fixtures\\" + name;
}

std::string Utf8(const std::wstring& text) {
    // Empty input returns early, since the Win32 converters fail on a zero length.
    if (text.empty()) return std::string();
    // The first call only measures the output length; the second fills a buffer of exactly that
    // size.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& bytes) {
    if (bytes.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
    return out;
}

std::wstring AttribText(CMarkup& xml) {
    std::wstring out;
    for (int i = 0;; ++i) {
        const CString name = xml.GetAttribName(i);
        // An empty name means the index has passed the last attribute.
        if (name.IsEmpty()) break;
        out += name.str() + L'=' + xml.GetAttrib(name).str() + L',';
    }
    return out;
}

namespace {

void DumpLevel(CMarkup& xml, std::wstring& out, int depth) {
    while (xml.FindElem()) {
        out += xml.GetTagName().str();
        out += L'[' + AttribText(xml) + L"](";
        out += xml.GetData().str();
        out += L"){";
        // The cap of 200 bounds recursion. Below it each element is entered, and OutOfElem brings
        // the position back so FindElem continues with the next sibling.
        if (depth < 200 && xml.IntoElem()) {
            DumpLevel(xml, out, depth + 1);
            xml.OutOfElem();
        }
        out += L'}';
    }
}

}  // namespace

std::wstring DumpTree(CMarkup& xml) {
    std::wstring out;
    xml.ResetPos();
    DumpLevel(xml, out, 0);
    xml.ResetPos();
    return out;
}
