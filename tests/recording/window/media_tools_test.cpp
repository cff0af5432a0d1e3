// Tools that go to the media library whatever the sync state, against the simulated phone: the
// screenshot lands in the library's folder and the window shows its tip; while recording, the
// library hands each marked operation back to the recording store.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <winsock2.h>

#include "common/message_box.h"
#include "common/message_tip.h"
#include "phone_process.h"
#include "video/media_link.h"
#include "window_fixture.h"

using namespace window_test;

namespace {

std::wstring CurrentFolder() {
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    std::wstring folder = current;
    if (folder.back() != L'\\') folder += L'\\';
    return folder;
}

// The simulated phone and the media library's channel to it, for every test of this file.
class MediaTools : public RecordingTest {
protected:
    static void SetUpTestSuite() {
        SetEnvironmentVariableW(L"KVMEDIA_NO_FOLDER_WINDOW", L"1");
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        phone_ = new PhoneProcess();
        if (!phone_->Start(CurrentFolder())) {
            delete phone_;
            phone_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete phone_;
        phone_ = nullptr;
        WSACleanup();
    }
    std::map<std::string, std::string> PhoneLaunch(std::map<std::string, std::string> overrides) {
        overrides["szDeviceTcpHost"] = "\"127.0.0.1:" + std::to_string(phone_->controlPort()) + "\"";
        return overrides;
    }
    // Opens the library's channel for the window and waits for its connection.
    bool Connect(Window& w) {
        CMediaLink& link = CMediaLink::GetInstance();
        if (!link.IsLoaded()) return false;
        link.InitControl(w.Dlg().LaunchText());
        return PumpUntil([&] { return link.IsConnected(); }, 10000);
    }
    void Disconnect(Window& w) {
        CMediaLink::GetInstance().UnInitControl(w.Dlg().LaunchText());
        CMediaLink::GetInstance().SetConnected(0);
    }
    static PhoneProcess* phone_;
};
PhoneProcess* MediaTools::phone_ = nullptr;

size_t ScreenshotCount() {
    char pictures[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, pictures))) return 0;
    return spine_test::FilesIn(std::string(pictures) + "\\CloudPhoneShots\\", "*.png").size();
}

}  // namespace

TEST_F(MediaTools, ScreenshotWhileSyncRunsStillGoesToTheMediaLibrary) {
    ASSERT_NE(phone_, nullptr) << "phone.exe did not start";
    auto store = MakeStore();
    Window w(PhoneLaunch({{"nShowMult", "2"}}), store.get());
    ASSERT_TRUE(Connect(w));
    const size_t before = ScreenshotCount();
    const size_t parent = ParentCount();
    const size_t stats = StatLogSize();
    // The button is hidden while sync runs; a click that still reaches it goes to the library.
    w.Click("snopshotbtn");
    EXPECT_TRUE(PumpUntil(
        [] { return CMessageTip::Instance()->GetTipText() == "截图成功，请打开截图目录查看"; }, 10000));
    EXPECT_EQ(ScreenshotCount(), before + 1);
    EXPECT_TRUE(WaitStatCode(stats, "100008"));
    w.Click("opensnopbtn");
    EXPECT_TRUE(WaitStatCode(stats, "100009"));
    Pump(200);
    EXPECT_TRUE(ParentMessagesFrom(parent).empty()) << "nothing of the screenshot goes to the parent";
    HideMessageTip();
    Disconnect(w);
}

TEST_F(MediaTools, TheLibraryHandsMarkedOperationsBackWhileRecording) {
    ASSERT_NE(phone_, nullptr) << "phone.exe did not start";
    auto store = MakeStore();
    Window w(PhoneLaunch({{"nVideoMode", "1"}}), store.get());
    ASSERT_TRUE(Connect(w));
    CMediaLink& link = CMediaLink::GetInstance();
    const CMediaEvents saved = link.Events();
    CMediaEvents events = saved;
    events.recodeCommand = [&](const char* text) { store->AddCommand(text); };
    link.SetEvents(events);

    w.Click("start");
    clock_->Advance(700);
    const std::string back = "{\"szFun\":\"FunOnKeyBack\",\"nOrderID\":123456,\"recode\":true}";
    link.OnKeyBack(back);
    EXPECT_TRUE(PumpUntil([&] { return store->GetCommandCount() == 1; }, 5000));
    link.OnKeyHome("{\"szFun\":\"FunOnKeyHome\",\"nOrderID\":123456}");  // not marked: not recorded
    Pump(200);
    clock_->Advance(300);
    w.Click("stop");
    EXPECT_EQ(ReadBytes(RecodeDir() + "20240305081502.re"), "sleep700\n" + back + "\nsleep300\n");
    {
        BoxAnswer exit("exit");
        PostMessageA(NamingDialog()->GetHWND(), WM_CLOSE, 0, 0);
        EXPECT_TRUE(PumpUntil([] { return NamingDialog() == nullptr; }, 3000));
    }
    link.SetEvents(saved);
    Disconnect(w);
}
