// File access of the recording store: appending to a recording file, reserving a new one,
// reading a whole file and creating a folder with its parents. Every open takes the file without
// sharing; while another program holds it, the open is retried for up to `busyWaitMs`.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "common/handle.h"

// Opens `path` with no sharing; retries while another handle holds it (sharing or lock
// violation) until `busyWaitMs` have passed. Returns a closed handle on failure, with the last
// error left as the system set it.
CHandle OpenUnshared(const std::string& path, DWORD access, DWORD disposition, unsigned busyWaitMs);

// Creates `dir` and every missing folder above it. True when the folder exists afterwards.
// Walks the path by characters, not bytes: a double-byte character may end in a backslash byte.
bool CreateFolderTree(const std::string& dir);

// Appends `bytes` at the end of `path` (created when missing) in one write. False when the file
// could not be opened or not all bytes were written.
bool AppendToFile(const std::string& path, std::string_view bytes, unsigned busyWaitMs);

enum class CreateNewResult { Created, Taken, Failed };
// Creates an empty `path` only if nothing of that name exists yet: Taken when a file or folder is
// already there (or cannot be created because of its rights), Failed for other reasons.
CreateNewResult CreateNewEmptyFile(const std::string& path);

enum class ReadResult { Read, Missing, Failed };
// Reads the whole file into `text` (raw bytes).
ReadResult ReadWholeFile(const std::string& path, unsigned busyWaitMs, std::string* text);

// Reads the whole content of an open file from its start.
bool ReadAllFromHandle(HANDLE file, std::string* text);

// Replaces the whole content of an open file with `bytes`.
bool RewriteHandle(HANDLE file, std::string_view bytes);
