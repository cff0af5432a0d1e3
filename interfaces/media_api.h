/*
 * Cloud-phone media library "KVMediaView.dll": the phone's control channel (touches, keys,
 * text, clipboard, screenshots, preview pictures, shake, QR, shell and file transfer).
 *
 * Exported with C linkage and the __cdecl convention (undecorated names on every Windows
 * target). Self-contained: include it alone. Programs that load the library at run time use
 * the *_fn pointer types with GetProcAddress.
 *
 * Texts: every text in and out is a zero-terminated byte string in the process's ANSI code
 * page (GBK on Chinese systems), normally a JSON object. SetMicInput is the exception: its
 * bytes are passed on as they are.
 *
 * Calls: each function returns a text owned by the library, valid until the next call of the
 * library on the same thread: {"nResult":1} when the call was passed on to the phone, or
 * {"nResult":0,"szMsg":...} when it was dropped (no channel, not yet connected, bad argument).
 * Calls other than InitControl, UnInitControl and OpenVideoModeCutPngPath are dropped until
 * the phone has reported the connection (connection callback).
 *
 * InitControl takes the launch text (a JSON object); the phone's control address is its member
 * "szDeviceTcpHost" ("host:port"), the order number its member "nOrderID". Connecting happens
 * in the background; the outcome arrives through the callbacks: the connection callback on
 * success, the error callback with {"szErrCode":"1043"} when the phone cannot be reached and
 * {"szErrCode":"1046"} when an open channel is lost. UnInitControl closes the channel; no
 * callback of that channel is called after it returns.
 *
 * Callbacks are called on the library's own thread, one at a time, with texts that are only
 * valid during the call:
 *   RegRecodeCommandCallback        a recorded operation: the text of each call marked
 *                                   "recode": true that was passed on, followed by "\n"
 *   RegConnSuccessCallback          (no text) the phone accepted the channel
 *   RegResolutionCallback           {"rotate":n,"nWidth":w,"nHeight":h}
 *   RegErrLogCallback               error text, usually with "szErrCode"
 *   RegUpdateGetVideoModeCutPngCallback  {"szScreenCutPngPath":path} ("" on failure)
 *   RegVideoCloseCallback           {"nOrderID":n} the phone closes the session of that order
 *   RegCopyClipBoardCallback, RegCutClipBoardCallback  {"szText":text}
 *   RegInputStateCallback           {"nInputState":n}
 *   RegAdbShellCallback             shell result {"msg":text}
 *   RegAdbPIPCallback               transfer result {"adbCmd","result","desPath","obsUrl"}
 *   RegUpdateGetPngModeCutPngCallback  {"szScreenCutPngPath":path} of a preview picture
 *   RegUpdateScanLocalQRCallback    (no text) the phone's scan screen asks for a local picture
 *
 * OpenVideoModeCutPngPath shows the folder in which the library keeps the screenshots.
 */
#ifndef VIDLOMO_INTERFACES_MEDIA_API_H
#define VIDLOMO_INTERFACES_MEDIA_API_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(MEDIA_BUILD_DLL)
#define MEDIA_API __declspec(dllexport)
#else
#define MEDIA_API __declspec(dllimport)
#endif
#define MEDIA_CALL __cdecl

#define MEDIA_DLL_NAME "KVMediaView.dll"

typedef void(MEDIA_CALL* media_text_callback)(const char* text);
typedef void(MEDIA_CALL* media_notify_callback)(void);

/* Pointer types for GetProcAddress. */
typedef const char*(MEDIA_CALL* media_text_fn)(const char* text);
typedef const char*(MEDIA_CALL* media_void_fn)(void);
typedef void(MEDIA_CALL* media_reg_text_fn)(media_text_callback callback);
typedef void(MEDIA_CALL* media_reg_notify_fn)(media_notify_callback callback);

/* Channel. */
MEDIA_API const char* MEDIA_CALL InitControl(const char* launch_text);
MEDIA_API const char* MEDIA_CALL UnInitControl(const char* launch_text);

/* Phone keys: {"szFun":...,"nOrderID":n[,"recode":true]}. */
MEDIA_API const char* MEDIA_CALL OnKeyBack(const char* text);
MEDIA_API const char* MEDIA_CALL OnKeyHome(const char* text);
MEDIA_API const char* MEDIA_CALL OnKeyHistory(const char* text);
MEDIA_API const char* MEDIA_CALL OnKeyVolumeUp(const char* text);
MEDIA_API const char* MEDIA_CALL OnKeyVolumeDown(const char* text);

/* Touch: {"szFun":"FunOnTouchEvent","nOrderID":n,"jsonData":{"count","status","type","points":
 * [{"id","x","y"}]}} with x, y fractions of the video picture's width and height. */
MEDIA_API const char* MEDIA_CALL OnTouchEvent(const char* text);

/* Text and keys: {"szText":...}; key events carry an Android key code as text. */
MEDIA_API const char* MEDIA_CALL OnInputText(const char* text);
MEDIA_API const char* MEDIA_CALL OnInputKeyEvent(const char* text);

/* Clipboard. Query* answer through the copy/cut/input-state callbacks. */
MEDIA_API const char* MEDIA_CALL OnSetClipBoard(const char* text);
MEDIA_API const char* MEDIA_CALL OnPasteClipBoard(const char* text);
MEDIA_API const char* MEDIA_CALL QueryCopyClipBoard(const char* text);
MEDIA_API const char* MEDIA_CALL QueryCutClipBoard(const char* text);
MEDIA_API const char* MEDIA_CALL QueryInputState(const char* text);

/* Pictures: {"nOrderID","nWidth","nHeight"[,"szDeviceTcpHost"]}; the files arrive through the
 * screenshot and preview callbacks. */
MEDIA_API const char* MEDIA_CALL GetVideoModeCutPng(const char* text);
MEDIA_API const char* MEDIA_CALL OpenVideoModeCutPngPath(void);
MEDIA_API const char* MEDIA_CALL GetPngModeCutPng(const char* text);

/* Microphone bytes, passed on unchanged. */
MEDIA_API const char* MEDIA_CALL SetMicInput(const char* bytes);

/* Tools. */
MEDIA_API const char* MEDIA_CALL ShakeDevice(const char* text);
MEDIA_API const char* MEDIA_CALL OpenScanQRUI(const char* text);
MEDIA_API const char* MEDIA_CALL SendScanQRCode(const char* text);

/* Shell and file transfer: results through RegAdbShellCallback / RegAdbPIPCallback. */
MEDIA_API const char* MEDIA_CALL AdbShell(const char* text);
MEDIA_API const char* MEDIA_CALL AdbPush(const char* text);
MEDIA_API const char* MEDIA_CALL AdbInstall(const char* text);
MEDIA_API const char* MEDIA_CALL AdbPull(const char* text);

/* Callback registrations; NULL removes a callback. */
MEDIA_API void MEDIA_CALL RegRecodeCommandCallback(media_text_callback callback);
MEDIA_API void MEDIA_CALL RegConnSuccessCallback(media_notify_callback callback);
MEDIA_API void MEDIA_CALL RegResolutionCallback(media_text_callback callback);
MEDIA_API void MEDIA_CALL RegErrLogCallback(media_text_callback callback);
MEDIA_API void MEDIA_CALL RegUpdateGetVideoModeCutPngCallback(media_text_callback callback);
MEDIA_API void MEDIA_CALL RegVideoCloseCallback(media_text_callback callback);
MEDIA_API void MEDIA_CALL RegCopyClipBoardCallback(media_text_callback callback);
MEDIA_API void MEDIA_CALL RegCutClipBoardCallback(media_text_callback callback);
MEDIA_API void MEDIA_CALL RegInputStateCallback(media_text_callback callback);
MEDIA_API void MEDIA_CALL RegAdbShellCallback(media_text_callback callback);
MEDIA_API void MEDIA_CALL RegAdbPIPCallback(media_text_callback callback);
MEDIA_API void MEDIA_CALL RegUpdateGetPngModeCutPngCallback(media_text_callback callback);
MEDIA_API void MEDIA_CALL RegUpdateScanLocalQRCallback(media_notify_callback callback);

#ifdef __cplusplus
}
#endif

#endif /* VIDLOMO_INTERFACES_MEDIA_API_H */
