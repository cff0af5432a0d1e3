/*
 * Defines CDllUtilvex's copy assignment as the compiler-generated member-wise copy.
 */
#include "utilvex/dll_utilvex.h"

CDllUtilvex& CDllUtilvex::operator=(const CDllUtilvex&) = default;
