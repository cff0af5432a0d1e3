#include "video_fixture.h"

#include <gtest/gtest.h>

#include "common/message_box.h"
#include "common/message_tip.h"
#include "video/media_link.h"
#include "window_pixels.h"

namespace video_test {

std::string PhoneLaunch(std::map<std::string, std::string> overrides) {
    auto set = [&](const char* key, const std::string& value) {
        if (overrides.find(key) == overrides.end()) overrides[key] = value;
    };
    set("szDeviceVideoHost", "\"127.0.0.1:" + std::to_string(Phone().videoPort()) + "\"");
    set("szDeviceTcpHost", "\"127.0.0.1:" + std::to_string(Phone().controlPort()) + "\"");
    return spine_test::LaunchJson(overrides);
}

VideoWindow::VideoWindow(const std::string& launchText, bool start) : launchText_(launchText) {
    queue_ = std::make_unique<CMsgQueue>(*this);
    LaunchParams params;
    EXPECT_TRUE(ParseLaunchParams(launchText, params)) << launchText;
    dlg_ = std::make_unique<CScreenDlg>(params, launchText, *queue_);
    EXPECT_TRUE(dlg_->CreateAndShow());
    EXPECT_NE(dlg_->Surface(), nullptr);
    HideMessageTip();
    Pump(50);
    if (start) dlg_->StartVideoOrPreview();
}

VideoWindow::~VideoWindow() {
    // Closes the channel and the player as a stop does, so the next window starts afresh.
    if (CScreenDlg::Current() == dlg_.get()) dlg_->StopVideo(Stopped);
    CMediaLink::GetInstance().SetConnected(0);
    queue_->Shutdown();
    dlg_.reset();
    HideMessageTip();
    Pump(30);
}

void VideoWindow::CurrentIds(int& nWinID, int& nOrderID) const {
    LaunchParams params;
    ParseLaunchParams(launchText_, params);
    nWinID = params.nWinID;
    nOrderID = params.nOrderID;
}

bool VideoWindow::WaitForPictures(DWORD ms) {
    return PumpUntil(
        [&] {
            RECT rc;
            return dlg_->Surface() != nullptr && dlg_->Surface()->GetPictureRect(&rc);
        },
        ms);
}

bool VideoWindow::WaitForConnection(DWORD ms) {
    return PumpUntil([] { return CMediaLink::GetInstance().IsConnected(); }, ms);
}

std::vector<spine_test::ParentMessage> ParentMessagesFrom(size_t from) {
    std::vector<spine_test::ParentMessage> all = Parent().Messages();
    if (from >= all.size()) return {};
    return std::vector<spine_test::ParentMessage>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
}

std::string TipText() {
    CMessageTip* tip = CMessageTip::Instance(false);
    return tip != nullptr ? tip->GetTipText() : std::string();
}

unsigned long long PhoneLastCall() { return Phone().LastCall(); }

bool PhoneCalledSince(const std::string& fn, unsigned long long since, DWORD waitMs) {
    std::string text;
    return Phone().WaitCall(fn, since, &text, waitMs);
}

void SaveShot(HWND window, const std::string& name) {
    SavePng(CaptureClient(window), OutputFolder() + L"video_" + std::wstring(name.begin(), name.end()) + L".png");
}

}  // namespace video_test
