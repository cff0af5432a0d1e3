// The program's reactions to the media library's callbacks. All run on the library's threads;
// every one except the recording callback and the transfer result does nothing while the screen
// window does not exist (a transfer result still ends the pending transfer then).
#pragma once

#include "interfaces/media_api.h"

namespace media_callbacks {

void MEDIA_CALL OnRecodeCommand(const char* text);
// The phone accepted the channel: console (once), preview loop or idle watch, connected <- 1.
void MEDIA_CALL OnConnSuccess();
// {"rotate","nWidth","nHeight"}: the screen window's orientation (message 3145).
void MEDIA_CALL OnResolution(const char* text);
// Error text: reported to the parent (unless "2999") and shown (message 3055).
void MEDIA_CALL OnErrLog(const char* text);
// {"szScreenCutPngPath"}: the screenshot tip (message 3056).
void MEDIA_CALL OnScreenshot(const char* text);
// {"nOrderID"}: closes the screen window when it is this window's order.
void MEDIA_CALL OnVideoClose(const char* text);
// {"szText"}: the phone's clipboard (copy and cut).
void MEDIA_CALL OnClipboard(const char* text);
void MEDIA_CALL OnInputState(const char* text);
void MEDIA_CALL OnShellResult(const char* text);
void MEDIA_CALL OnTransferResult(const char* text);
// {"szScreenCutPngPath"} of a preview picture: shown in "picbk", then the next request.
void MEDIA_CALL OnPreviewPicture(const char* text);
void MEDIA_CALL OnScanLocalQr();

}  // namespace media_callbacks
