// The QR scan tool's own part: when the phone's scan screen asks for a code from a local picture,
// the user chooses the picture, the QR decoder library reads it and the code goes to the phone
// (through the media library) or, while group sync runs, to the parent client.
// The scan screen itself and the delivery to the phone belong to the media library.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "interfaces/decodeqr_api.h"

// ---- open-file dialog ----

constexpr const char* kChooseFilesTitle = "选择文件";
constexpr DWORD kChooseFilesBufferBytes = 52000;  // file-name buffer of the dialog
constexpr size_t kMaxChosenPathLength = 259;      // longest full path kept, in bytes (ANSI)

// The system's open-file dialog (ANSI) titled "选择文件", owned by `owner`, with `filter` (pairs
// of description and pattern, each zero-terminated, the list ending in an empty string; may be
// null), `initialFolder` (null or empty: the system's choice) and the OFN_* `flags`.
// Returns the full paths of the chosen files in the dialog's order. With OFN_ALLOWMULTISELECT
// the folder and each name are joined with one backslash; without it the one path is returned.
// Empty when the dialog was cancelled or failed, or when a non-null `owner` no longer exists
// once it closed (the window went while the dialog was open). Paths longer than 259 bytes are
// left out rather than cut, since a cut path names another file.
// Blocks the calling thread while the dialog is open; the owner's thread must go on pumping
// messages (the dialog disables the owner through it).
std::vector<std::string> ChooseFiles(HWND owner, const char* filter, const char* initialFolder, DWORD flags);

// Splits what the dialog returned in its file-name buffer: the folder is the text up to
// `fileOffset` (a backslash appended when missing), then each name that follows is appended to it
// (only the first name unless `multiSelect`). Lengths are bounded by `bufferBytes`; the same
// 259-byte rule as ChooseFiles applies.
std::vector<std::string> SplitChosenFiles(const char* buffer, size_t bufferBytes, WORD fileOffset,
                                          bool multiSelect);

// ---- decoding ----

// The QR decoder library's entry point: single_detect_file of decodeqr.dll, or a replacement in
// tests.
using QrDetectFunction = int(DECODEQR_CALL*)(const char* path, void* context, int reserved, int* maxCodes,
                                             decodeqr_writer writer);

// The text of the QR code in the picture at `path` (ANSI), in the ANSI code page as the decoder
// library hands it over (so that it goes on to the phone like any other text of the program); empty
// when the picture has none, cannot be read, or the decoder raised an exception. Holds the
// process-wide QR decoder lock (QrDecoderLock, initialised at start-up) for the whole call and
// releases it in every case, so that at most one picture is decoded at a time.
std::string DecodeQrFile(const std::string& path, QrDetectFunction detect = single_detect_file);

// ---- messages (compact JSON, keys in this order) ----

// {"szFun":"FunOpenScanQRUI","nOrderID":n,"szDeviceTcpHost":"longtcp"}: opens the scan screen.
// The host is always the literal "longtcp", not the phone's address.
std::string BuildOpenScanQrUiMessage(int nOrderID);

// {"szFun":"FunSendScanQRCode","nOrderID":n,"szDeviceTcpHost":host,"szQRCode":code}: a decoded
// code (possibly empty) for the phone at the control address `szDeviceTcpHost`.
std::string BuildSendScanQrCodeMessage(int nOrderID, const std::string& szDeviceTcpHost,
                                       const std::string& qrCode);

// {"nOrderID":n,"data":"{\"ServiceCode\":\"ESYS\"}"}: the service request (kind 2) sent instead
// of opening the scan screen when the user has no scan right.
std::string BuildNoScanRightNotice(int nOrderID);

// ---- the local scan ----

// What ScanLocalQr needs from the screen window and the media library binding.
struct QrScanLinks {
    HWND owner = nullptr;         // the screen window (borrowed); nothing happens once it is gone
    int nOrderID = 0;             // of the launch parameters
    std::string szDeviceTcpHost;  // of the launch parameters: the phone's control address
    // "nShowMult" of the launch parameters, read when the code is routed (after the dialog
    // closed: the sync state can change while the dialog is open). 2 = group sync running.
    std::function<int()> showMult;
    // Queues a text for the parent client as kind 1 (PostToParent).
    std::function<void(const std::string& text)> postToParent;
    // Hands a text to the media library's SendScanQRCode (which drops it unless connected).
    std::function<void(const std::string& text)> sendScanQrCode;
    // The decoder; tests replace it.
    QrDetectFunction detect = single_detect_file;
};

// The media library's request for a code from a local picture: lets the user choose a file
// ("*.*", single selection, file and path must exist), decodes it and sends "FunSendScanQRCode"
// with the text, also when it is empty; to the parent while group sync runs (nShowMult 2),
// otherwise to the media library. Sends nothing when the choice was cancelled or the window
// went. Runs on the caller's thread (the media library's), dialog and decoding included.
void ScanLocalQr(const QrScanLinks& links);
