// Where recordings live: the user's Documents folder, the "tavlo\recode" folder inside it, the
// plan list and the recording file names built from the local time.
#pragma once

#include <windows.h>

#include <string>

// The user's Documents folder (current path), without a trailing backslash, in the ANSI code
// page; the empty text when the system cannot name it.
std::string GetDocumentsDir();

// documentsDir + "\tavlo\recode\" (with the trailing backslash).
std::string RecodeDirPath(const std::string& documentsDir);

// documentsDir + "\tavlo\recode\list": the plan list, a file without an extension.
std::string RecodeListPath(const std::string& documentsDir);

// "YYYYMMDDhhmmss.re" of the given local time, every field but the year two digits wide.
std::string RecodeFileName(const SYSTEMTIME& localTime);

// The same calendar time one second later (across minute, day, month and year ends).
SYSTEMTIME AddOneSecond(const SYSTEMTIME& localTime);
