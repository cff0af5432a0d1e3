// minizip's file functions for reading an archive through a read buffer of our own. minizip reads
// the central directory a few dozen bytes at a time, with a seek before most reads; served from a
// 256 KB window those cost no system call, which matters for archives of thousands of entries.
// Paths are UTF-16 (minizip passes them through as `const void*`).
#pragma once

#include <minizip/ioapi.h>

namespace package_archive {

// Fills `functions` for read-only opening of a wide-character path.
void FillBufferedReadFunctions(zlib_filefunc64_def* functions);

}  // namespace package_archive
