/*
 * Reads the module's full file name into a buffer that doubles from MAX_PATH until the name fits,
 * then keeps the text up to and including its last backslash.
 */
#include "frame/module_path.h"

#include <vector>

CString ModuleDirectory(HMODULE module) {
    // Long paths are allowed: the buffer grows until the whole name fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return CString();
        // A length equal to the buffer size means the name was cut short; only a shorter result is
        // whole.
        if (length < buffer.size()) {
            CString path(buffer.data(), static_cast<int>(length));
            int cut = path.ReverseFind(L'\\');
            return cut < 0 ? CString() : path.Left(cut + 1);
        }
        // Gives up once the buffer reaches 32768 characters.
        if (buffer.size() >= 32768) return CString();
        buffer.resize(buffer.size() * 2);
    }
}
