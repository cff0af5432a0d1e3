/*
 * Hands every caller the same process-wide critical section; this file never initialises it.
 */
#include "tools/qr_decoder_lock.h"

CRITICAL_SECTION& QrDecoderLock() {
    static CRITICAL_SECTION lock;
    return lock;
}
