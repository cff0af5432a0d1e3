// File access of the recording store: appending to a recording file, reserving a new one,
// rewriting an open file and creating a folder with its parents. Every open takes the file without
// sharing; while another program holds it, the open is retried for up to `busyWaitMs`. Reading a
// whole file and the shared open are those of common/file_io.h.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "common/file_io.h"
#include "common/handle.h"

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

// Replaces the whole content of an open file with `bytes`.
bool RewriteHandle(HANDLE file, std::string_view bytes);
