// storecat: shows what a store file of the script side holds, or writes one from JSON.
//
//   storecat FILE [KEY]            the file's plaintext to standard output, as stored (ANSI bytes)
//   storecat --write FILE [KEY]    JSON from standard input, saved as the store saves it
//
// KEY defaults by file name: "pombrix" for Task.cfg, none (plain) for marketdownload.cfg,
// "velmondra" for every other file; "-" means plain. Exit code of a read: 0 read whole, 1 the
// text is damaged (what could be deciphered is shown), 2 no file or nothing readable.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "common/file_io.h"
#include "scripts/store_file.h"

namespace {

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string KeyFor(const std::string& path, int argc, char** argv, int keyArgument) {
    if (argc > keyArgument)
        return std::strcmp(argv[keyArgument], "-") == 0 ? std::string() : argv[keyArgument];
    const std::string name = FileNameOf(path);
    if (_stricmp(name.c_str(), "Task.cfg") == 0) return kTaskStoreKey;
    if (_stricmp(name.c_str(), "marketdownload.cfg") == 0) return std::string();
    return kScriptStoreKey;
}

int Usage() {
    std::fprintf(stderr, "usage: storecat FILE [KEY]\n       storecat --write FILE [KEY] < json\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], "--write") == 0) {
        if (argc < 3) return Usage();
        const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        const JsonPtr document = ParseJson(input);
        if (!document) {
            std::fprintf(stderr, "storecat: standard input is not one JSON value\n");
            return 2;
        }
        CStoreFile file(argv[2], KeyFor(argv[2], argc, argv, 3));
        return file.Save(document.get()) ? 0 : 2;
    }
    const std::string path = argv[1];
    std::string bytes;
    if (ReadWholeFile(path, 2000, &bytes) != ReadResult::Read) {
        std::fprintf(stderr, "storecat: cannot read %s\n", path.c_str());
        return 2;
    }
    const CStoreFile file(path, KeyFor(path, argc, argv, 2));
    bool whole = true;
    const std::string text = file.Decode(bytes, &whole);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    if (text.empty()) return 2;
    return whole && ParseJson(text) ? 0 : 1;
}
