// The lock that serialises every call into the QR decoder library, which is not reentrant.
// Initialised at start-up before any window exists and deleted at shutdown.
#pragma once

#include <windows.h>

CRITICAL_SECTION& QrDecoderLock();
