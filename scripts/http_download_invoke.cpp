#include "scripts/http_download_invoke.h"

CDownloadFileHttpInvoke::CDownloadFileHttpInvoke(const std::string& path) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the current end of the file,
    // even when another process extends it meanwhile.
    file_.Reset(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

size_t CDownloadFileHttpInvoke::OnData(const char* data, size_t /*size*/, size_t count) {
    if (failed_ || !file_.IsOpen()) return 0;
    size_t written = 0;
    while (written < count) {
        const size_t rest = count - written;
        const DWORD piece = rest > 0x40000000u ? 0x40000000u : static_cast<DWORD>(rest);
        DWORD done = 0;
        if (!WriteFile(file_.Get(), data + written, piece, &done, nullptr) || done == 0) {
            failed_ = true;
            return 0;
        }
        written += done;
    }
    return count;
}
