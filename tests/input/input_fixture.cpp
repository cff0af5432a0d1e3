#include "input_fixture.h"

#include <gtest/gtest.h>

#include "common/message_box.h"
#include "common/message_tip.h"
#include "video/media_link.h"
#include "video/vedio_ui.h"

namespace input_test {

// A key the caller already gave is kept, so PhoneLaunch({{"szDeviceTcpHost", X}}) keeps X and adds
// only the video host; values are JSON fragments, hence the quotes inside the text values.
std::string PhoneLaunch(std::map<std::string, std::string> overrides) {
    auto set = [&](const char* key, const std::string& value) {
        if (overrides.find(key) == overrides.end()) overrides[key] = value;
    };
    set("szDeviceVideoHost", "\"127.0.0.1:" + std::to_string(Phone().videoPort()) + "\"");
    set("szDeviceTcpHost", "\"127.0.0.1:" + std::to_string(Phone().controlPort()) + "\"");
    return spine_test::LaunchJson(overrides);
}

InputWindow::InputWindow(const std::string& launchText, bool start) : launchText_(launchText) {
    // The queue is made first because the dialog takes a reference to it, and the queue is handed
    // this window as its owner.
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

// The media link is one instance for the whole process, so disconnecting it keeps the next
// window's WaitForConnection from seeing this window's link; dlg_ is reset before queue_ is
// destroyed, so the dialog never outlives its queue.
InputWindow::~InputWindow() {
    if (CScreenDlg::Current() == dlg_.get()) dlg_->StopVideo(Stopped);
    CMediaLink::GetInstance().SetConnected(0);
    queue_->Shutdown();
    dlg_.reset();
    HideMessageTip();
    Pump(30);
}

HWND InputWindow::Child() { return dlg_->Surface() != nullptr ? dlg_->Surface()->GetChildWindow() : nullptr; }

bool InputWindow::PictureRect(RECT* rect) { return dlg_->Surface() != nullptr && dlg_->Surface()->GetPictureRect(rect); }

// Pictures count as arrived once the picture rect is wider than zero and the surface reports a
// video width above zero; height is not checked.
bool InputWindow::WaitForPictures(DWORD ms) {
    return PumpUntil(
        [&] {
            RECT rc;
            int w = 0, h = 0;
            return PictureRect(&rc) && rc.right > rc.left && dlg_->Surface()->GetVideoSize(&w, &h) && w > 0;
        },
        ms);
}

bool InputWindow::WaitForConnection(DWORD ms) {
    return PumpUntil([] { return CMediaLink::GetInstance().IsConnected(); }, ms);
}

void InputWindow::CurrentIds(int& nWinID, int& nOrderID) const {
    LaunchParams params;
    ParseLaunchParams(launchText_, params);
    nWinID = params.nWinID;
    nOrderID = params.nOrderID;
}

size_t ParentCount() { return Parent().Messages().size(); }

// With from=5 and 8 messages, only indices 5 to 7 are read; a from past the end gives an empty
// list.
std::vector<std::string> InputEventsFrom(size_t from) {
    std::vector<std::string> texts;
    const std::vector<spine_test::ParentMessage> all = Parent().Messages();
    for (size_t i = from; i < all.size(); ++i) {
        if (all[i].message == WM_COPYDATA && all[i].dwData == 3000) texts.push_back(all[i].bytes);
    }
    return texts;
}

bool WaitForInputEvents(size_t from, size_t count, DWORD ms) {
    return PumpUntil([&] { return InputEventsFrom(from).size() >= count; }, ms);
}

std::string TipText() {
    CMessageTip* tip = CMessageTip::Instance(false);
    return tip != nullptr ? tip->GetTipText() : std::string();
}

// The block includes the zero byte. Opening is retried 50 times 20 ms apart while another window
// holds the clipboard, and once SetClipboardData succeeds the system owns the block.
bool PutClipboard(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    if (block == nullptr) return false;
    char* p = static_cast<char*>(GlobalLock(block));
    memcpy(p, bytes.c_str(), bytes.size() + 1);
    GlobalUnlock(block);
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            const bool ok = SetClipboardData(CF_TEXT, block) != nullptr;
            CloseClipboard();
            return ok;
        }
        Sleep(20);
    }
    GlobalFree(block);
    return false;
}

std::string ReadClipboard() {
    std::string text;
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (OpenClipboard(nullptr)) {
            if (HANDLE h = GetClipboardData(CF_TEXT)) {
                if (const char* p = static_cast<const char*>(GlobalLock(h))) {
                    text = p;
                    GlobalUnlock(h);
                }
            }
            CloseClipboard();
            return text;
        }
        Sleep(20);
    }
    return text;
}

// Each conversion runs twice, first with no buffer to learn the size; the explicit lengths keep
// the terminator out, and empty input gives empty output.
std::string Gbk(const std::string& utf8) {
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], static_cast<int>(wide.size()));
    std::string out(WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), &out[0], static_cast<int>(out.size()), nullptr,
                        nullptr);
    return out;
}

}  // namespace input_test
