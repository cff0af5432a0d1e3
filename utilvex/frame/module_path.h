// Folder of a loaded module's file, with its trailing backslash (inside utilvex only).
#pragma once

#include <windows.h>

#include "utilvex/cstring.h"

// `module` null means the host executable. Empty when the name cannot be read.
CString ModuleDirectory(HMODULE module);
