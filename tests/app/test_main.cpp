// Test entry. "--child crash" makes the executable a helper that installs the crash-report
// library and then crashes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace {

// Exit code 101 means the library did not load and 102 means the install failed. The null write
// raises the access violation that the crash-report library handles, so 103 is returned only if no
// fault happens.
int InstallCrashReportAndCrash() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    // Cutting after the last backslash leaves the executable's folder with its trailing separator.
    folder.resize(folder.find_last_of('\\') + 1);
    HMODULE library = LoadLibraryA((folder + "crashreport.dll").c_str());
    if (library == nullptr) return 101;
    using Install =
        BOOL(WINAPI*)(const char*, const char*, const char*, const char*, const char*, const char*);
    const Install install =
        reinterpret_cast<Install>(reinterpret_cast<void*>(GetProcAddress(library, "InitializeBExecption")));
    if (install == nullptr || !install("", "", "", "", "", "")) return 102;
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 103;
}

}  // namespace

int main(int argc, char** argv) {
    // The helper arguments are checked before InitGoogleTest, so a helper run never starts the
    // tests.
    if (argc >= 3 && strcmp(argv[1], "--child") == 0 && strcmp(argv[2], "crash") == 0) {
        return InstallCrashReportAndCrash();
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
