// The program's reactions to the media library's callbacks. All run on the library's threads;
// every one except the recording callback does nothing while the screen window does not exist.
#pragma once

namespace media_callbacks {

void __cdecl OnRecodeCommand(const char* text);
// The phone accepted the channel: console (once), preview loop or idle watch, connected <- 1.
void __cdecl OnConnSuccess();
// {"rotate","nWidth","nHeight"}: the screen window's orientation (message 3145).
void __cdecl OnResolution(const char* text);
// Error text: reported to the parent (unless "2999") and shown (message 3055).
void __cdecl OnErrLog(const char* text);
// {"szScreenCutPngPath"}: the screenshot tip (message 3056).
void __cdecl OnScreenshot(const char* text);
// {"nOrderID"}: closes the screen window when it is this window's order.
void __cdecl OnVideoClose(const char* text);
// {"szText"}: the phone's clipboard (copy and cut).
void __cdecl OnClipboard(const char* text);
void __cdecl OnInputState(const char* text);
void __cdecl OnShellResult(const char* text);
void __cdecl OnTransferResult(const char* text);
// {"szScreenCutPngPath"} of a preview picture: shown in "picbk", then the next request.
void __cdecl OnPreviewPicture(const char* text);
void __cdecl OnScanLocalQr();

}  // namespace media_callbacks
