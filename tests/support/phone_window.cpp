/*
 * Builds screen dialogs in the test process aimed at the run's phone, and offers waits that pump
 * messages until video is drawn or the media link connects. Each window owns its message queue and
 * its dialog. The queue is made first because the dialog takes it. The window is the queue's owner
 * and answers with the ids from its launch text. The destructor stops and disconnects before
 * destroying the dialog, so the next window starts from a clean link.
 */
#include "phone_window.h"

#include <gtest/gtest.h>

#include "common/message_box.h"
#include "common/message_tip.h"
#include "message_pump.h"
#include "phone_run.h"
#include "process_support.h"
#include "video/media_link.h"
#include "video/surface_status.h"
#include "video/video_surface.h"

namespace test_support {

std::string PhoneLaunch(std::map<std::string, std::string> overrides) {
    // Only keys the caller did not give get the phone's addresses, so any override wins, including
    // an empty one that LaunchJson then drops.
    auto set = [&](const char* key, const std::string& value) {
        if (overrides.find(key) == overrides.end()) overrides[key] = value;
    };
    set("szDeviceVideoHost", "\"127.0.0.1:" + std::to_string(RunPhone().videoPort()) + "\"");
    set("szDeviceTcpHost", "\"127.0.0.1:" + std::to_string(RunPhone().controlPort()) + "\"");
    return spine_test::LaunchJson(overrides);
}

std::string TipText() {
    CMessageTip* tip = CMessageTip::Instance(false);
    return tip != nullptr ? tip->GetTipText() : std::string();
}

PhoneWindow::PhoneWindow(const std::string& launchText, bool start) : launchText_(launchText) {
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

PhoneWindow::~PhoneWindow() {
    // The stop runs only while the window still exists; the link is then marked disconnected and
    // the queue shut down before the dialog is destroyed.
    if (dlg_->GetHWND() != nullptr) dlg_->StopVideo(Stopped);
    CMediaLink::GetInstance().SetConnected(0);
    queue_->Shutdown();
    dlg_.reset();
    HideMessageTip();
    Pump(30);
}

HWND PhoneWindow::Child() {
    return dlg_->Surface() != nullptr ? dlg_->Surface()->GetChildWindow() : nullptr;
}

bool PhoneWindow::PictureRect(RECT* rect) {
    return dlg_->Surface() != nullptr && dlg_->Surface()->GetPictureRect(rect);
}

bool PhoneWindow::WaitForPictures(DWORD ms) {
    return PumpUntil(
        [&] {
            RECT rc;
            int w = 0, h = 0;
            // Needs both a non-empty picture rectangle and a positive video width, so a surface
            // without a known size keeps the wait going.
            return PictureRect(&rc) && rc.right > rc.left && dlg_->Surface()->GetVideoSize(&w, &h) && w > 0;
        },
        ms);
}

bool PhoneWindow::WaitForConnection(DWORD ms) {
    return PumpUntil([] { return CMediaLink::GetInstance().IsConnected(); }, ms);
}

void PhoneWindow::CurrentIds(int& nWinID, int& nOrderID) const {
    LaunchParams params;
    // The ids are parsed afresh from the stored launch text on each call.
    ParseLaunchParams(launchText_, params);
    nWinID = params.nWinID;
    nOrderID = params.nOrderID;
}

}  // namespace test_support
