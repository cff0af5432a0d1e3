// The program's folder: every relative path of the program ("cache\screen.ini", "Log\config.txt")
// is this folder followed by the relative path.
#pragma once

#include <string>

// Drive and folder of the running program's file, ending in a backslash (ANSI code page).
// Computed on the first call and kept for the life of the process.
const std::string& ProgramDir();

// Folder of the file `path`, including its final separator, "\" or "/" ("C:\a\b.exe" ->
// "C:\a\"); empty when the path holds neither. Lead bytes of double-byte characters are honoured,
// so a GBK trail byte 0x5C is not taken for a separator.
std::string FolderOfPath(const std::string& path);
