#include "scripts/package_entry_name.h"

#include <windows.h>

#include <cwctype>

#include "scripts/package_archive.h"
#include "ui/code_page.h"

namespace package_archive {
namespace {

bool IsSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

// Names the system keeps for devices in every folder: "CON", "nul.txt" and "COM1.lc" all open a
// device instead of a file.
bool IsDeviceName(const std::wstring& part) {
    std::wstring base = part.substr(0, part.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    for (wchar_t& c : base) c = static_cast<wchar_t>(std::towupper(c));
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* device : kDevices) {
        if (base == device) return true;
    }
    if (base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0)) {
        // COM1-COM9 and LPT1-LPT9, and the superscript digits the system takes as well.
        const wchar_t digit = base[3];
        return (digit >= L'1' && digit <= L'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
    }
    return false;
}

// One part between separators: not empty, not only dots and spaces ("." and ".." above all), not
// ending in a dot or a space (the system would drop them and reach another file), no device name.
bool IsSafePart(const std::wstring& part) {
    if (part.empty()) return false;
    if (part.find_first_not_of(L". ") == std::wstring::npos) return false;
    if (part.back() == L'.' || part.back() == L' ') return false;
    return !IsDeviceName(part);
}

}  // namespace

std::wstring DecodeEntryName(const std::string& raw, unsigned long flags) {
    if ((flags & kUtf8NameFlag) != 0) return code_page::Utf8ToWide(raw);
    return code_page::AnsiToWide(raw);
}

std::string EncodeEntryName(const std::wstring& name, unsigned long* flags) {
    std::wstring slashed = name;
    bool ascii = true;
    for (wchar_t& c : slashed) {
        if (c == L'\\') c = L'/';
        if (c >= 0x80) ascii = false;
    }
    *flags = ascii ? 0 : kUtf8NameFlag;
    if (ascii) return std::string(slashed.begin(), slashed.end());
    return code_page::WideToUtf8(slashed);
}

bool IsFolderName(const std::wstring& name) {
    return !name.empty() && IsSeparator(name.back());
}

bool IsSafeEntryName(const std::wstring& name) {
    if (name.empty() || name.size() >= MAX_PATH) return false;
    if (IsSeparator(name.front())) return false;
    for (wchar_t c : name) {
        // ':' covers drive letters ("C:x") and alternate streams ("a.lc:hidden").
        if (c < 0x20 || c == L':' || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*')
            return false;
    }
    // A folder entry keeps its one final separator; every part before it must be sound.
    const size_t end = IsFolderName(name) ? name.size() - 1 : name.size();
    size_t start = 0;
    while (start <= end) {
        size_t stop = start;
        while (stop < end && !IsSeparator(name[stop])) ++stop;
        if (!IsSafePart(name.substr(start, stop - start))) return false;
        start = stop + 1;
    }
    return true;
}

}  // namespace package_archive
