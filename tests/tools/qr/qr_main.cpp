#include <gtest/gtest.h>
#include <windows.h>

#include "phone_run.h"
#include "tools/qr_decoder_lock.h"

// The program initialises the decoder lock at start-up, before anything can decode. The run has
// one simulated phone and parent client stand-in for the scan in the running program.
int main(int argc, char** argv) {
    InitializeCriticalSection(&QrDecoderLock());
    const int rc = test_support::RunTestsWithPhoneAndParent(argc, argv, "qr");
    DeleteCriticalSection(&QrDecoderLock());
    return rc;
}
