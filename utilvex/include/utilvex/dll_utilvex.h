// CDllUtilvex: an empty class kept in the interface for callers that still name it; only its
// compiler-made assignment is exported.
#pragma once

#include "utilvex/export.h"

class UTILVEX_API CDllUtilvex {
public:
    CDllUtilvex& operator=(const CDllUtilvex&);
};
