// aapt.exe stand-in: "aapt dump badging PACKAGE" prints the package's badging dump in UTF-8, read
// from its compiled manifest and resource table; errors are lines beginning with "ERROR:" and
// exit code 1.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <unzip.h>
// minizip's Windows file functions still declare themselves with zlib's retired OF() macro.
#ifndef OF
#define OF(args) args
#endif
#include <iowin32.h>

#include <cstdio>
#include <string>

#include "badging.h"

namespace {

// The entry's bytes; false when the archive or the entry cannot be read.
bool ReadEntry(unzFile zip, const char* name, std::string& bytes) {
    if (unzLocateFile(zip, name, 1) != UNZ_OK) return false;
    unz_file_info64 info = {};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (info.uncompressed_size > (64u << 20) || unzOpenCurrentFile(zip) != UNZ_OK) return false;
    bytes.resize(static_cast<size_t>(info.uncompressed_size));
    const int got =
        bytes.empty() ? 0 : unzReadCurrentFile(zip, &bytes[0], static_cast<unsigned>(bytes.size()));
    const int closed = unzCloseCurrentFile(zip);  // checks the CRC
    return got == static_cast<int>(bytes.size()) && closed == UNZ_OK;
}

int Fail(const std::string& line) {
    fwrite(line.data(), 1, line.size(), stderr);
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (argc < 4 || std::wstring(argv[1]) != L"dump" || std::wstring(argv[2]) != L"badging")
        return Fail("ERROR: usage: aapt dump badging PACKAGE\n");
    zlib_filefunc64_def io;
    fill_win32_filefunc64W(&io);
    unzFile zip = unzOpen2_64(argv[3], &io);
    if (!zip) return Fail("ERROR: dump failed because the package is not a zip archive\n");
    std::string manifest, table, out;
    const bool haveManifest = ReadEntry(zip, "AndroidManifest.xml", manifest);
    const bool haveTable = ReadEntry(zip, "resources.arsc", table);
    unzClose(zip);
    if (!haveManifest) return Fail("ERROR: dump failed because no AndroidManifest.xml found\n");
    if (!haveTable) table.clear();
    if (!aapt::DumpBadging(manifest, table, out)) return Fail(out);
    fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
