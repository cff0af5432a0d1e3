// Times one CHttp::DownloadFile: http_download_bench URL OUTPUT_PATH
// Prints "seconds=<elapsed> bytes=<file size> code=<code>"; exit code 0 on success.
#include <windows.h>

#include <cstdio>
#include <string>

#include "scripts/http.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: http_download_bench URL OUTPUT_PATH\n");
        return 2;
    }
    const std::string url = argv[1];
    const std::string path = argv[2];
    // Deletes any file left at the output path first, so a failed download reports a size of 0
    // rather than the size of an earlier run's file.
    DeleteFileA(path.c_str());
    CHttp& http = CHttp::GetInstance();  // libcurl's global set-up stays outside the timing

    LARGE_INTEGER frequency = {}, start = {}, end = {};
    QueryPerformanceFrequency(&frequency);
    // The timer brackets only the download call; resolving the path and querying the file size
    // stay outside it.
    QueryPerformanceCounter(&start);
    unsigned code = 0;
    const bool ok = http.DownloadFile(url, path, code, std::string(), 30000, 0);
    QueryPerformanceCounter(&end);

    WIN32_FILE_ATTRIBUTE_DATA data = {};
    unsigned long long size = 0;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        // Joins the two 32-bit halves into the full 64-bit size; if the attribute query fails, for
        // example because no file was written, size stays 0.
        size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    const double seconds =
        static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    std::printf("seconds=%.4f bytes=%llu code=%u\n", seconds, size, code);
    return ok ? 0 : 1;
}
