#include "tools/qr_scan.h"

#include <commdlg.h>
#include <objbase.h>

#include <cstdint>
#include <cstring>

#include "common/launch_params.h"
#include "tools/qr_decoder_lock.h"
#include "common/json.h"
#include "common/main_log.h"

namespace {

void LogText(const std::string& text) {
    if (CMainLog* log = CMainLog::Get()) log->WriteText(text);
}

// The dialog's shell views want COM on the calling thread, and the media library's callback
// thread may not have it. A thread already in the other model keeps it.
class ComForDialog {
public:
    ComForDialog() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComForDialog() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComForDialog(const ComForDialog&) = delete;
    ComForDialog& operator=(const ComForDialog&) = delete;

private:
    HRESULT hr_;
};

// Adds folder + name unless the full path is too long to stand for the file.
void AddChosenPath(const std::string& folder, const char* name, size_t nameLength,
                   std::vector<std::string>& out) {
    if (folder.size() + nameLength > kMaxChosenPathLength) {
        LogText("ChooseFiles: path longer than 259 bytes left out: " + folder +
                std::string(name, nameLength));
        return;
    }
    out.push_back(folder + std::string(name, nameLength));
}

// What the decoder's writer collects: the text, or a note that it could not be kept.
struct DecodedText {
    std::string text;
    bool failed = false;
};

// The decoder's writer: appends size × count bytes and returns that number. It must not throw
// back into the library, so a failure to keep the bytes is only noted (the result is then empty).
size_t DECODEQR_CALL AppendDecoded(const void* data, size_t size, size_t count, void* context) {
    auto* out = static_cast<DecodedText*>(context);
    if (out == nullptr || out->failed) return 0;
    if (size != 0 && count > SIZE_MAX / size) {
        out->failed = true;
        return 0;
    }
    const size_t bytes = size * count;
    if (bytes == 0) return 0;
    if (data == nullptr) {
        out->failed = true;
        return 0;
    }
    try {
        out->text.append(static_cast<const char*>(data), bytes);
    } catch (...) {
        out->failed = true;
        return 0;
    }
    return bytes;
}

// Holds the decoder lock for one scope; leaving by an exception releases it as well.
class DecoderLockHolder {
public:
    DecoderLockHolder() { EnterCriticalSection(&QrDecoderLock()); }
    ~DecoderLockHolder() { LeaveCriticalSection(&QrDecoderLock()); }
    DecoderLockHolder(const DecoderLockHolder&) = delete;
    DecoderLockHolder& operator=(const DecoderLockHolder&) = delete;
};

}  // namespace

std::vector<std::string> SplitChosenFiles(const char* buffer, size_t bufferBytes, WORD fileOffset,
                                          bool multiSelect) {
    std::vector<std::string> paths;
    if (buffer == nullptr || fileOffset == 0 || fileOffset >= bufferBytes) return paths;
    // The folder: up to the offset, without the zero that ends it in a multiple selection.
    const void* folderEnd = std::memchr(buffer, '\0', fileOffset);
    std::string folder(buffer, folderEnd != nullptr
                                   ? static_cast<size_t>(static_cast<const char*>(folderEnd) - buffer)
                                   : fileOffset);
    if (folder.empty()) return paths;
    if (folder.back() != '\\') folder += '\\';

    size_t pos = fileOffset;
    while (pos < bufferBytes && buffer[pos] != '\0') {
        const void* end = std::memchr(buffer + pos, '\0', bufferBytes - pos);
        if (end == nullptr) break;  // a name without its zero: the buffer was cut, keep none of it
        const size_t length = static_cast<size_t>(static_cast<const char*>(end) - (buffer + pos));
        AddChosenPath(folder, buffer + pos, length, paths);
        if (!multiSelect) break;
        pos += length + 1;
    }
    return paths;
}

std::vector<std::string> ChooseFiles(HWND owner, const char* filter, const char* initialFolder, DWORD flags) {
    ComForDialog com;
    // Zero-filled, so that a list of names always ends inside the buffer.
    std::vector<char> buffer(kChooseFilesBufferBytes, '\0');
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = kChooseFilesBufferBytes;
    ofn.lpstrInitialDir = (initialFolder != nullptr && *initialFolder != '\0') ? initialFolder : nullptr;
    ofn.lpstrTitle = kChooseFilesTitle;
    ofn.Flags = flags;

    if (!GetOpenFileNameA(&ofn)) {
        const DWORD error = CommDlgExtendedError();
        if (error != 0) {
            if (CMainLog* log = CMainLog::Get()) log->Write("ChooseFiles: dialog failed, error 0x%lx", error);
        }
        return {};
    }
    if (owner != nullptr && !IsWindow(owner)) return {};
    return SplitChosenFiles(buffer.data(), buffer.size(), ofn.nFileOffset,
                            (flags & OFN_ALLOWMULTISELECT) != 0);
}

std::string DecodeQrFile(const std::string& path, QrDetectFunction detect) {
    DecodedText decoded;
    {
        DecoderLockHolder lock;
        try {
            int maxCodes = 1;
            detect(path.c_str(), &decoded, 0, &maxCodes, AppendDecoded);
        } catch (...) {
            LogText("DecodeQrFile: the decoder raised an exception for " + path);
            return std::string();
        }
    }
    if (decoded.failed) return std::string();
    return decoded.text;
}

std::string BuildOpenScanQrUiMessage(int nOrderID) {
    cJSON* root = cJSON_CreateObject();
    if (root == nullptr) return std::string();
    cJSON_AddStringToObject(root, "szFun", "FunOpenScanQRUI");
    cJSON_AddNumberToObject(root, "nOrderID", OrderIdForJson(nOrderID));
    cJSON_AddStringToObject(root, "szDeviceTcpHost", "longtcp");
    return PrintCompactAndDelete(root);
}

std::string BuildSendScanQrCodeMessage(int nOrderID, const std::string& szDeviceTcpHost,
                                       const std::string& qrCode) {
    cJSON* root = cJSON_CreateObject();
    if (root == nullptr) return std::string();
    cJSON_AddStringToObject(root, "szFun", "FunSendScanQRCode");
    cJSON_AddNumberToObject(root, "nOrderID", OrderIdForJson(nOrderID));
    cJSON_AddStringToObject(root, "szDeviceTcpHost", szDeviceTcpHost.c_str());
    cJSON_AddStringToObject(root, "szQRCode", qrCode.c_str());
    return PrintCompactAndDelete(root);
}

std::string BuildNoScanRightNotice(int nOrderID) {
    cJSON* root = cJSON_CreateObject();
    if (root == nullptr) return std::string();
    cJSON_AddNumberToObject(root, "nOrderID", OrderIdForJson(nOrderID));
    cJSON_AddStringToObject(root, "data", "{\"ServiceCode\":\"ESYS\"}");
    return PrintCompactAndDelete(root);
}

void ScanLocalQr(const QrScanLinks& links) {
    if (links.owner == nullptr || !IsWindow(links.owner)) return;
    static const char kFilter[] = "*.*\0*.*\0";
    const std::vector<std::string> chosen =
        ChooseFiles(links.owner, kFilter, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    if (chosen.empty()) return;

    LogText("ScanLocalQr: " + chosen.front());
    const std::string code = DecodeQrFile(chosen.front(), links.detect);
    if (CMainLog* log = CMainLog::Get())
        log->Write("ScanLocalQr: %u bytes decoded", static_cast<unsigned>(code.size()));

    const std::string message = BuildSendScanQrCodeMessage(links.nOrderID, links.szDeviceTcpHost, code);
    const int showMult = links.showMult ? links.showMult() : 0;
    if (showMult == kSyncRunning) {
        if (links.postToParent) links.postToParent(message);
    } else {
        if (links.sendScanQrCode) links.sendScanQrCode(message);
    }
}
