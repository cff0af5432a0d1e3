// ImportPackage against minizip's own tools doing the same work, in the same run: extracting the
// package (miniunz.exe -x) and zipping its files into a new package (minizip.exe, default level).
//
// Makes a package of about 100 MB (150 MB unpacked: text that deflates well, random bytes that do not, 500 small
// files in folders, the script and its UI description), then by turns imports it into a scratch
// store (extraction, new package, UI file, removal of the work folder, the record saved) and runs
// the two tools on it. Prints one JSON line per round and a summary with the medians and the
// ratio (import time / tools time: below 1 means the import is faster).
//
//   package_import_bench.exe TOOL_FOLDER [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "common/folder_tree.h"
#include "scripts/script_manager.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

DWORD Run(std::string line, const std::string& folder) {
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    // The tools print a line per file: into nothing, so the console does not take part.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    si.hStdOutput = nul;
    si.hStdError = nul;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, folder.c_str(), &si,
                        &pi)) {
        CloseHandle(nul);
        return static_cast<DWORD>(-1);
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(nul);
    return code;
}

// The package's files below `folder`; returns their relative names (for minizip.exe's command).
std::vector<std::string> MakeSource(const std::string& folder) {
    std::mt19937 random(15);
    std::vector<std::string> names;
    MakeFolderTree(folder);
    Write(folder + "main.lc", std::string(200 << 10, 's'));
    names.push_back("main.lc");
    Write(folder + "face.uip", "界面:\n{\n基本:{\n输入框:{\n名称:\"user\",\n初始文本:\"\",\n},\n},\n\n}");
    names.push_back("face.uip");
    // 45 MB of text in 15 files.
    std::string text;
    const char* words[] = {"phone ", "video ", "script ", "云手机 ", "window ", "touch ", "frame ", "\n"};
    while (text.size() < (3 << 20)) text += words[random() % 8];
    for (int i = 0; i < 15; ++i) {
        names.push_back("text" + std::to_string(i) + ".txt");
        Write(folder + names.back(), text);
    }
    // 90 MB of random bytes in 9 files: with the text the package is about 100 MB.
    std::string noise(10 << 20, '\0');
    for (int i = 0; i < 9; ++i) {
        for (auto& c : noise) c = static_cast<char>(random());
        names.push_back("noise" + std::to_string(i) + ".bin");
        Write(folder + names.back(), noise);
    }
    // 5 MB in 500 small files of 10 KB in 10 folders.
    std::string small(10 << 10, '\0');
    for (int d = 0; d < 10; ++d) {
        MakeFolderTree(folder + "res" + std::to_string(d));
        for (int f = 0; f < 50; ++f) {
            for (size_t k = 0; k < small.size(); ++k) small[k] = (k % 3) ? 'a' + random() % 8 : static_cast<char>(random());
            names.push_back("res" + std::to_string(d) + "\\f" + std::to_string(f) + ".dat");
            Write(folder + names.back(), small);
        }
    }
    return names;
}

std::string Join(const std::vector<std::string>& names) {
    std::string line;
    for (const std::string& name : names) line += " " + name;
    return line;
}

double FileMegabytes(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return ((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) / 1048576.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printf("usage: package_import_bench.exe TOOL_FOLDER [ROUNDS]\n");
        return 2;
    }
    const std::string tools = std::string(argv[1]) + "\\";
    const int rounds = argc > 2 ? atoi(argv[2]) : 3;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string work = std::string(temp) + "package_bench\\";
    RemoveFolderTree(work);
    const std::string source = work + "source\\";
    const std::vector<std::string> names = MakeSource(source);
    const std::string package = work + "big.kzsp";
    if (Run("\"" + tools + "minizip.exe\" -o \"" + package + "\"" + Join(names), source) != 0) {
        printf("{\"error\":\"minizip.exe could not make the package\"}\n");
        return 1;
    }
    const std::string programDir = work + "program\\";
    MakeFolderTree(programDir);
    CScriptManager store(programDir, work + "user\\");

    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        const std::string uuid = "BENCH-" + std::to_string(round);
        double start = bench::NowSeconds();
        const bool imported = store.ImportPackage(package, "bench", uuid, 1, false, -1, "1.0");
        ours.push_back(bench::NowSeconds() - start);
        const double ourPackageMb = FileMegabytes(store.localScriptDir() + uuid + ".kzsp");

        const std::string unpacked = work + "tools" + std::to_string(round) + "\\";
        MakeFolderTree(unpacked);
        const std::string repacked = work + "tools" + std::to_string(round) + ".kzsp";
        start = bench::NowSeconds();
        const DWORD unzipCode = Run("\"" + tools + "miniunz.exe\" -x -o \"" + package + "\" -d \"" +
                                        unpacked.substr(0, unpacked.size() - 1) + "\"",
                                    work);
        // The same members as the import packs: all but the UI description.
        std::vector<std::string> members;
        for (const std::string& name : names) {
            if (name != "face.uip") members.push_back(name);
        }
        const DWORD zipCode = Run("\"" + tools + "minizip.exe\" -o \"" + repacked + "\"" + Join(members), unpacked);
        theirs.push_back(bench::NowSeconds() - start);
        printf("{\"round\":%d,\"import_s\":%.3f,\"import_ok\":%d,\"import_package_mb\":%.1f,\"tools_s\":%.3f,"
               "\"miniunz_exit\":%lu,\"minizip_exit\":%lu,\"tools_package_mb\":%.1f}\n",
               round, ours.back(), imported ? 1 : 0, ourPackageMb, theirs.back(), unzipCode, zipCode,
               FileMegabytes(repacked));
        fflush(stdout);
        store.DeleteScript(uuid);
        RemoveFolderTree(unpacked);
        DeleteFileA(repacked.c_str());
    }
    printf("{\"package_mb\":%.1f,\"import_median_s\":%.3f,\"tools_median_s\":%.3f,\"import_to_tools_ratio\":%.2f}\n",
           FileMegabytes(package), bench::Median(ours), bench::Median(theirs), bench::Median(ours) / bench::Median(theirs));
    RemoveFolderTree(work);
    return 0;
}
