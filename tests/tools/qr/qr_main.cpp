#include <gtest/gtest.h>
#include <windows.h>

#include "tools/qr_decoder_lock.h"

// The program initialises the decoder lock at start-up, before anything can decode.
int main(int argc, char** argv) {
    InitializeCriticalSection(&QrDecoderLock());
    testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    DeleteCriticalSection(&QrDecoderLock());
    return rc;
}
