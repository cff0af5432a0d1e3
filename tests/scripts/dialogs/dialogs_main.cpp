/*
 * Sets up COM, the QrDecoderLock critical section and the ui toolkit with its skin, runs every
 * test, then undoes all of it in reverse order.
 */
#include <gtest/gtest.h>

#include <objbase.h>

#include "tools/qr_decoder_lock.h"
#include "ui/skin.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    CoInitialize(nullptr);
    InitializeCriticalSection(&QrDecoderLock());
    ui::Startup();
    ui::LoadSkinResource();
    const int result = RUN_ALL_TESTS();
    ui::Shutdown();
    DeleteCriticalSection(&QrDecoderLock());
    CoUninitialize();
    return result;
}
