// The host's registered callbacks. Registration may happen at any time from any thread, so
// each slot is an atomic pointer read just before the call.
#pragma once

#include <atomic>
#include <string>

#include "interfaces/media_api.h"

namespace media {

enum class TextEvent {
    Recode,
    Resolution,
    ErrLog,
    VideoCut,
    VideoClose,
    CopyClipboard,
    CutClipboard,
    InputState,
    AdbShell,
    AdbTransfer,
    PreviewCut,
    Count
};
enum class NotifyEvent { Connected, ScanLocalQr, Count };

void SetCallback(TextEvent event, media_text_callback callback);
void SetCallback(NotifyEvent event, media_notify_callback callback);

// Calls the callback when one is registered; `ansiText` is handed over as it is.
void Fire(TextEvent event, const std::string& ansiText);
void Fire(NotifyEvent event);

}  // namespace media
