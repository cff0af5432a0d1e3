// Whole-file access shared by the program's stores: opening a file that another handle may hold
// for a moment, reading a whole file, writing every byte of a buffer, and replacing a file's
// content so that a crash or a failed write leaves either the old file or the new one, whole.
// Paths are ANSI (the process's code page).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "common/handle.h"

// True for the errors of an open that fails because another handle holds the file (sharing or
// lock violation): worth trying again a moment later.
bool IsHeldByAnother(DWORD error);

// Opens `path` with no sharing; retries while another handle holds it (sharing or lock
// violation) until `busyWaitMs` have passed. Returns a closed handle on failure, with the last
// error left as the system set it.
CHandle OpenUnshared(const std::string& path, DWORD access, DWORD disposition, unsigned busyWaitMs);

enum class ReadResult { Read, Missing, Failed };
// Reads the whole file into `text` (raw bytes). Missing when the file or its folder does not
// exist; Failed when it exists but could not be opened or read (held by another, no rights).
ReadResult ReadWholeFile(const std::string& path, unsigned busyWaitMs, std::string* text);

// Reads the whole content of an open file from its start.
bool ReadAllFromHandle(HANDLE file, std::string* text);

// Writes every byte of `bytes` at the file's current position. False when a write fails.
bool WriteAllToHandle(HANDLE file, std::string_view bytes);

// Makes `bytes` the whole content of `path` (created when missing): the bytes go into a new
// temporary file beside it, which is flushed and then moved over `path` in one step. On failure
// `path` is left as it was and the temporary file is removed; the last error tells why (a
// sharing violation while another program holds `path` open, access denied for a read-only file).
bool ReplaceFileContent(const std::string& path, std::string_view bytes);

// Deletes the file `path` (ANSI). True when no file is left there: deleted, or there was none.
// False when it exists and could not be deleted (held open by another program, no rights).
bool DeleteFileIfPresent(const std::string& path);
