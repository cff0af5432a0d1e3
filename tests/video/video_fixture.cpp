#include "video_fixture.h"

#include <gtest/gtest.h>

#include "common/message_box.h"
#include "common/message_tip.h"
#include "video/media_link.h"
#include "window_pixels.h"

namespace video_test {

std::vector<spine_test::ParentMessage> ParentMessagesFrom(size_t from) {
    std::vector<spine_test::ParentMessage> all = Parent().Messages();
    // A start index at or past the end gives an empty list rather than an invalid range.
    if (from >= all.size()) return {};
    return std::vector<spine_test::ParentMessage>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
}

unsigned long long PhoneLastCall() {
    return Phone().LastCall();
}

bool PhoneCalledSince(const std::string& fn, unsigned long long since, DWORD waitMs) {
    std::string text;
    return Phone().WaitCall(fn, since, &text, waitMs);
}

void SaveShot(HWND window, const std::string& name) {
    SavePng(CaptureClient(window),
            OutputFolder() + L"video_" + std::wstring(name.begin(), name.end()) + L".png");
}

}  // namespace video_test
