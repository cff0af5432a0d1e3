// One file copied over its target (inside utilvex only), for the tree copies of the files and the
// helper box families.
#pragma once

#include "utilvex/cstring.h"

// Copies `from` over `to`, also when `to` is read-only, and leaves the copy writable; the source
// is not changed. False when the copy failed.
bool CopyFileOverReadOnly(const CString& from, const CString& to);
