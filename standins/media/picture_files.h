// Where the phone's pictures are written: screenshots into the user's Pictures folder
// ("CloudPhoneShots"), preview pictures into the temporary folder (two names per order, used
// in turn, so the file being shown is not overwritten by the next one).
#pragma once

#include <string>

namespace media {

std::wstring ScreenshotFolder();  // with a trailing backslash; created on demand
// Writes the PNG bytes; returns the file's path, or the empty text when the bytes are not a
// PNG picture or the file cannot be written.
std::wstring SaveScreenshot(const std::string& png, long long orderId);
std::wstring SavePreview(const std::string& png, long long orderId);
// Shows the screenshot folder (not when KVMEDIA_NO_FOLDER_WINDOW is 1).
void OpenScreenshotFolder();

}  // namespace media
