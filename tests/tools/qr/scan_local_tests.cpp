// ScanLocalQr end to end: the real dialog and decoder, fake sinks for the parent client and the
// media library. The code goes to the media library unless group sync runs (nShowMult 2).
#include <gtest/gtest.h>
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "file_dialog_driver.h"
#include "qr_test_support.h"
#include "tools/qr_scan.h"

namespace {

// The two places a code can go, recorded.
struct Sinks {
    // The sink lambdas may run on whatever thread ScanLocalQr calls them from, so every push and
    // every read of the vectors goes through this lock.
    std::mutex lock;
    std::vector<std::string> parent, media;
};

// Fixes the order number and the host, so Expected can rebuild the exact message. showMult is
// captured by value, while both sinks capture sinks by reference, so sinks must outlive the links.
QrScanLinks MakeLinks(HWND owner, int showMult, Sinks& sinks) {
    QrScanLinks links;
    links.owner = owner;
    links.nOrderID = 88123;
    links.szDeviceTcpHost = "192.168.7.20:6100";
    links.showMult = [showMult] { return showMult; };
    links.postToParent = [&sinks](const std::string& text) {
        std::lock_guard<std::mutex> hold(sinks.lock);
        sinks.parent.push_back(text);
    };
    links.sendScanQrCode = [&sinks](const std::string& text) {
        std::lock_guard<std::mutex> hold(sinks.lock);
        sinks.media.push_back(text);
    };
    return links;
}

std::string Expected(const std::string& code) {
    return "{\"szFun\":\"FunSendScanQRCode\",\"nOrderID\":88123,\"szDeviceTcpHost\":\"192.168.7.20:6100\","
           "\"szQRCode\":\"" +
           code + "\"}";
}

using Texts = std::vector<std::string>;

}  // namespace

TEST(ScanLocalQr, ChosenPictureGoesToTheRightPlace) {
    struct Case {
        int showMult;
        bool toParent;
    };
    // nShowMult 0 and 1 both route the code to the media library; only 2 routes it to the parent
    // client.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        OwnerWindow owner;
        Sinks sinks;
        const QrScanLinks links = MakeLinks(owner.hwnd(), c.showMult, sinks);
        // The second lambda receives the dialog's handle and answers it with the picture's full
        // path.
        const DialogRun run =
            RunWithDialog([&] { ScanLocalQr(links); },
                          [&](HWND dialog) { EnterFileName(dialog, PicturePath("ascii.png")); });
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.dialogOwner, owner.hwnd());
        EXPECT_EQ(run.fileTypes, "*.*");
        const Texts expected{Expected(ExpectedText("ascii"))};
        EXPECT_EQ(sinks.parent, c.toParent ? expected : Texts{}) << "nShowMult " << c.showMult;
        EXPECT_EQ(sinks.media, c.toParent ? Texts{} : expected) << "nShowMult " << c.showMult;
    }
}

TEST(ScanLocalQr, PictureInAFolderWithAChineseName) {
    // The folder and file names are GBK bytes in the test bed's code page 936, which the ANSI
    // calls below accept as they are.
    const std::string folder = ScratchPath("扫一扫");
    const std::string picture = folder + "\\云手机二维码.png";
    // The result of CreateDirectoryA is ignored, so a folder left by an earlier run is reused.
    // CopyFileA with FALSE overwrites any earlier copy.
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(PicturePath("chinese.png").c_str(), picture.c_str(), FALSE)) << GetLastError();
    OwnerWindow owner;
    Sinks sinks;
    const QrScanLinks links = MakeLinks(owner.hwnd(), 0, sinks);
    const DialogRun run =
        RunWithDialog([&] { ScanLocalQr(links); }, [&](HWND dialog) { EnterFileName(dialog, picture); });
    ASSERT_TRUE(run.finished);
    // The decoded text in the program's code page, as every other text it sends.
    EXPECT_EQ(sinks.media, Texts{Expected(ExpectedText("chinese.gbk"))});
}

TEST(ScanLocalQr, PictureWithoutCodeSendsAnEmptyCode) {
    OwnerWindow owner;
    Sinks sinks;
    const QrScanLinks links = MakeLinks(owner.hwnd(), 0, sinks);
    const DialogRun run = RunWithDialog(
        [&] { ScanLocalQr(links); }, [&](HWND dialog) { EnterFileName(dialog, PicturePath("nocode.png")); });
    ASSERT_TRUE(run.finished);
    // A picture with nothing decodable still produces exactly one message, with an empty szQRCode.
    EXPECT_EQ(sinks.media, Texts{Expected("")});
    EXPECT_EQ(sinks.parent, Texts{});
}

TEST(ScanLocalQr, CancelSendsNothing) {
    // Both routes are tried, because a cancel must reach neither sink whichever route would have
    // been taken.
    for (int showMult : {0, 2}) {
        OwnerWindow owner;
        Sinks sinks;
        const QrScanLinks links = MakeLinks(owner.hwnd(), showMult, sinks);
        const DialogRun run =
            RunWithDialog([&] { ScanLocalQr(links); }, [&](HWND dialog) { PressCancel(dialog); });
        ASSERT_TRUE(run.finished);
        EXPECT_TRUE(run.dialogSeen);
        EXPECT_EQ(sinks.media, Texts{});
        EXPECT_EQ(sinks.parent, Texts{});
    }
}

TEST(ScanLocalQr, SyncStateIsReadWhenTheCodeIsRouted) {
    OwnerWindow owner;
    Sinks sinks;
    QrScanLinks links = MakeLinks(owner.hwnd(), 0, sinks);
    int showMult = 0;  // group sync starts while the dialog is open
    // Replaces the by-value getter with one that reads a local variable, so the dialog lambda can
    // switch to group sync. The code must then go to the parent, which shows that the value is
    // read after the dialog closes, not when the scan starts.
    links.showMult = [&showMult] { return showMult; };
    const DialogRun run = RunWithDialog([&] { ScanLocalQr(links); },
                                        [&](HWND dialog) {
                                            showMult = 2;
                                            EnterFileName(dialog, PicturePath("ascii.png"));
                                        });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(sinks.parent, Texts{Expected(ExpectedText("ascii"))});
    EXPECT_EQ(sinks.media, Texts{});
}

TEST(ScanLocalQr, NothingOnceTheScreenWindowIsGone) {
    Sinks sinks;
    HWND gone;
    {
        OwnerWindow owner;
        gone = owner.hwnd();
    }
    ASSERT_FALSE(IsWindow(gone));
    // The owner handle is already destroyed. The 3000 ms limit bounds the run, and the test
    // expects the scan to finish without any dialog ever showing.
    const DialogRun run = RunWithDialog([&] { ScanLocalQr(MakeLinks(gone, 0, sinks)); },
                                        [&](HWND dialog) { PressCancel(dialog); }, 3000);
    EXPECT_TRUE(run.finished);
    EXPECT_FALSE(run.dialogSeen);
    EXPECT_EQ(sinks.media, Texts{});
    EXPECT_EQ(sinks.parent, Texts{});
}
