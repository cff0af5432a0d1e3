// UnzipFile against the real 7z.exe extracting the same archive, in the same run.
//
// Makes about 200 MB of mixed files (text that deflates well, random bytes that do not, and
// thousands of small files), packs them with tool\7z.exe (zip, deflate), then extracts the
// archive by turns with UnzipFile and with "7z.exe x" into fresh folders. Prints one JSON line
// per extraction and a summary with the medians and the speed ratio (7z time / UnzipFile time:
// above 1 means UnzipFile is faster).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "utilvex/common_functions.h"
#include "utilvex/file_operation.h"

namespace {

std::wstring Here() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text = path;
    return text.substr(0, text.rfind(L'\\') + 1);
}

void Write(const std::wstring& path, const std::string& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

DWORD Run(std::wstring line) {
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                        &pi))
        return static_cast<DWORD>(-1);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

void MakeSource(const std::wstring& folder) {
    std::mt19937 random(7);
    CreateDirectoryW(folder.c_str(), nullptr);
    // 80 MB of text in 20 files.
    std::string text;
    const char* words[] = {"phone ", "video ", "script ", "云手机 ", "window ", "touch ", "frame ", "\n"};
    while (text.size() < (4 << 20)) text += words[random() % 8];
    for (int i = 0; i < 20; ++i) Write(folder + L"text" + std::to_wstring(i) + L".txt", text);
    // 80 MB of random bytes in 8 files.
    std::string noise(10 << 20, '\0');
    for (int i = 0; i < 8; ++i) {
        for (auto& c : noise) c = static_cast<char>(random());
        Write(folder + L"noise" + std::to_wstring(i) + L".bin", noise);
    }
    // 40 MB in 4000 small files of 10 KB in 40 folders.
    std::string small(10 << 10, '\0');
    for (int d = 0; d < 40; ++d) {
        const std::wstring sub = folder + L"small" + std::to_wstring(d) + L"\\";
        CreateDirectoryW(sub.c_str(), nullptr);
        for (int f = 0; f < 100; ++f) {
            for (size_t k = 0; k < small.size(); ++k)
                small[k] = (k % 3) ? 'a' + random() % 8 : static_cast<char>(random());
            Write(sub + L"f" + std::to_wstring(f) + L".dat", small);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? atoi(argv[1]) : 3;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring work = std::wstring(temp) + L"unzip_bench\\";
    CFileOperation::DeleteFolder(work.c_str());
    CreateDirectoryW(work.c_str(), nullptr);
    const std::wstring source = work + L"source\\", archive = work + L"mixed.zip";
    const std::wstring sevenZip = L"\"" + Here() + L"tool\\7z.exe\"";
    MakeSource(source);
    if (Run(sevenZip + L" a -tzip -mx5 \"" + archive + L"\" \"" + source + L"*\"") != 0) {
        printf("{\"error\":\"7z.exe could not make the archive\"}\n");
        return 1;
    }
    unsigned __int64 archiveSize = 0;
    CFileOperation::GetFileSize(archive.c_str(), archiveSize);
    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        const std::wstring a = work + L"ours" + std::to_wstring(round) + L"\\";
        const std::wstring b = work + L"7z" + std::to_wstring(round) + L"\\";
        CreateDirectoryW(a.c_str(), nullptr);
        double start = bench::NowSeconds();
        const int result = UnzipFile(archive.c_str(), a.c_str());
        ours.push_back(bench::NowSeconds() - start);
        start = bench::NowSeconds();
        const DWORD code = Run(sevenZip + L" x -y \"" + archive + L"\" -o\"" + b + L"\"");
        theirs.push_back(bench::NowSeconds() - start);
        printf("{\"round\":%d,\"unzipfile_s\":%.3f,\"unzipfile_result\":%d,\"7z_s\":%.3f,\"7z_exit\":%lu}\n",
               round, ours.back(), result, theirs.back(), code);
        fflush(stdout);
        CFileOperation::DeleteFolder(a.c_str());
        CFileOperation::DeleteFolder(b.c_str());
    }
    printf(
        "{\"archive_mb\":%.1f,\"unpacked_mb\":200,\"unzipfile_median_s\":%.3f,\"7z_median_s\":%.3f,"
        "\"speed_ratio_vs_7z\":%.2f}\n",
        archiveSize / 1048576.0, bench::Median(ours), bench::Median(theirs), bench::Median(theirs) / bench::Median(ours));
    CFileOperation::DeleteFolder(work.c_str());
    return 0;
}
