// Adding and updating scripts through the manager: the upload dialog with its refusals and a real
// package, the QR import dialog on QR pictures made by qrencode against the stand-in script
// service, and the update of a local script from a package and of a service script.
#include <gtest/gtest.h>

#include "common/message_box.h"
#include "common/window_post.h"
#include "dialog_test_support.h"
#include "scripts/dialogs/qr_script_dlg.h"
#include "scripts/script_messages.h"
#include "worker_test_support.h"

using namespace dialog_test;

namespace {

// SetUp puts both UUIDs in the store's list: kLocal as type 1 with web id -1 and no version, kWeb
// as type 0 tied to service script 102 at version 1.0.
const char kLocal[] = "B0000000-0000-4000-8000-000000000001";
const char kWeb[] = "B0000000-0000-4000-8000-000000000002";

// QR_PICTURES_DIR (made at build time by make_qr_pictures.sh) + name, as a Windows path.
std::string Picture(const std::string& name) {
    // When the variable is missing the expectation fails but a path is still built, so the name
    // alone follows the drive.
    const char* dir = getenv("QR_PICTURES_DIR");
    EXPECT_NE(nullptr, dir) << "QR_PICTURES_DIR is not set (ctest sets it)";
    std::string path = std::string("Z:") + (dir ? dir : "") + "/" + name;  // the Linux root in Wine
    // Example: with QR_PICTURES_DIR "/tmp/qr" and the name "tid101.png", the loop turns
    // "Z:/tmp/qr/tid101.png" into "Z:\tmp\qr\tid101.png".
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// 每日签到 as the service sends it (UTF-8) and as the program shows it (GBK).
const char kNameUtf8[] = "\xE6\xAF\x8F\xE6\x97\xA5\xE7\xAD\xBE\xE5\x88\xB0";
// The fixtures send the first array; the QR dialog's name field and the stored ScriptName are
// compared with the second.
const char kNameGbk[] = "\xC3\xBF\xC8\xD5\xC7\xA9\xB5\xBD";

// Before each test the service is reset and holds two scripts: 101 with four resolutions and 102
// with only a version and URL. It serves one valid package under both ids, and the store already
// lists the two scripts above.
class ImportDialogs : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // A zero port is refused here so that no dialog is left waiting on a service without a
        // port.
        ASSERT_NE(update_test::Service().port(), 0);
        ASSERT_TRUE(update_test::Service().Reset());
        // The download URLs hold {base}; the update test builds the same URL for 102 from
        // Service().Base().
        update_test::WriteFixtures(std::string(R"({"scripts": [
            {"Id": "101", "ScriptName": ")") + kNameUtf8 + R"(", "Version": "1.2.0", "Introduce": "tap",
             "ScriptSize": "12KB", "Date": "2026-11-02", "DownloadUrl": "{base}/packages/101.kzsp",
             "Resolutions": ["720*1280", "1080*1920", "1440*2560", "540*960"]},
            {"Id": "102", "ScriptName": "web", "Version": "2.0", "DownloadUrl": "{base}/packages/102.kzsp"}]})");
        // The package is built once and its bytes are served under both ids, so either download
        // gets an installable script.
        const std::string package = MakePackage(programDir_ + "fixture.kzsp");
        update_test::WritePackageFixture("101.kzsp", update_test::ReadFile(package));
        update_test::WritePackageFixture("102.kzsp", update_test::ReadFile(package));
        update_test::AimAtService(5000);
        update_test::WriteScriptList(programDir_, {{"local one", kLocal, 1, -1, ""}, {"web", kWeb, 0, 102, "1.0"}});
        // The stores are opened last so that they read the list file written just before.
        OpenStores();
    }
    // Every file dialog of the test answers with `files`.
    FileChooser Answer(std::vector<std::string>* files) {
        // The lambda keeps the vector's address, not a copy, so a test can change the answer
        // between steps. The vector must therefore live as long as the dialog can call the
        // chooser.
        return [files](HWND, const char*) { return *files; };
    }
};

}  // namespace

// Walks the upload window through its refusals: first a save with no file and no name, then a save
// under the taken name web, then a save under web2. The last one closes the window and adds a
// third row.
TEST_F(ImportDialogs, UploadRefusesThenInstallsUnderANewName) {
    const std::string package = MakePackage(programDir_ + "Daily.kzsp");
    std::vector<std::string> files;
    CScriptMgrDlg dlg(*store_, *market_);
    dlg.SetFileChooser(Answer(&files));
    ui::CSkinWindow* upload = nullptr;
    std::string title, selfile, nameAfterChoose;
    test::Script script;
    script.Then(Click(&dlg, "upload"));
    // The found window is kept in upload for the later steps, which run only after this step has
    // succeeded.
    script.Then([&] { return (upload = VisibleWindow("SciptUpdateWnd")) != nullptr; });
    // No file, no name: both told, the name last.
    script.Then([&] { return Click(upload, "save")(); });
    script.Then(TipShows("输入不能为空"));
    script.Then([&] {
        title = upload->FindControl("title")->GetText();
        // The chooser's answer is set only after the first save, so the later click on choose
        // returns the package.
        files = {package};
        return true;
    });
    script.Then([&] { return Click(upload, "choose")(); });
    script.Then([&] { return !upload->FindControl("selfile")->GetText().empty(); });
    script.Then([&] {
        selfile = upload->FindControl("selfile")->GetText();
        nameAfterChoose = upload->FindControl("scriptname")->GetText();
        // Choosing a file fills the name with the file's stem ("Daily", checked below). Clearing
        // it leaves the typed text as the only name.
        upload->FindControl("scriptname")->SetText(std::string());
        return true;
    });
    script.Then([&] { return TypeInto(upload, "scriptname", L"web", false)(); });  // taken
    script.Then([&] { return upload->FindControl("scriptname")->GetText() == "web"; });
    script.Then([&] { return Click(upload, "save")(); });
    script.Then(TipShows("不允许同名"));
    // Typing adds to what the edit holds, so "2" after "web" gives "web2", as the next step waits
    // for.
    script.Then([&] { return TypeInto(upload, "scriptname", L"2", false)(); });
    script.Then([&] { return upload->FindControl("scriptname")->GetText() == "web2"; });
    script.Then([&] { return Click(upload, "save")(); });
    script.Then([&] { return VisibleWindow("SciptUpdateWnd") == nullptr; });
    // The window can close before the third row appears, so this wait has its own 30000 ms limit.
    script.Then([&] { return Rows(dlg).size() == 3; }, 30000);
    RunManager(dlg, script);

    EXPECT_EQ("脚本上传", title);
    EXPECT_EQ("Daily.kzsp", selfile);
    EXPECT_EQ("Daily", nameAfterChoose);
    const std::vector<ScriptInfo> scripts = store_->GetScriptList();
    ASSERT_EQ(3u, scripts.size());
    // The new script comes last in the list and is stored like the local one: type 1, web id -1.
    EXPECT_EQ("web2", scripts[2].ScriptName);
    EXPECT_EQ(1, scripts[2].Type);
    EXPECT_EQ(-1, scripts[2].WebID);
    // The installed package is named after the script's FileName inside localScriptDir.
    EXPECT_TRUE(update_test::FileExists(store_->localScriptDir() + scripts[2].FileName + ".kzsp"));
}

// A typed name alone is not enough: the save shows the no-file tip, the window still closes, and
// the store keeps its two scripts.
TEST_F(ImportDialogs, UploadWithoutAFileInstallsNothing) {
    std::vector<std::string> files;
    CScriptMgrDlg dlg(*store_, *market_);
    dlg.SetFileChooser(Answer(&files));
    ui::CSkinWindow* upload = nullptr;
    test::Script script;
    script.Then(Click(&dlg, "upload"));
    script.Then([&] { return (upload = VisibleWindow("SciptUpdateWnd")) != nullptr; });
    script.Then([&] { return TypeInto(upload, "scriptname", L"fresh", false)(); });
    script.Then([&] { return upload->FindControl("scriptname")->GetText() == "fresh"; });
    script.Then([&] { return Click(upload, "save")(); });
    script.Then(TipShows("未选择脚本文件"));
    script.Then([&] { return VisibleWindow("SciptUpdateWnd") == nullptr; });
    RunManager(dlg, script);
    EXPECT_EQ(2u, store_->GetScriptList().size());
}

// The chooser hands the dialog tid101.png; the script it imports ends up with WebID 101 and the
// fixture's name, version and resolutions.
TEST_F(ImportDialogs, QrImportOfAServiceScript) {
    std::vector<std::string> files{Picture("tid101.png")};
    CScriptMgrDlg dlg(*store_, *market_);
    dlg.SetFileChooser(Answer(&files));
    ui::CSkinWindow* qr = nullptr;
    std::string name, size, version, dpi, dpi2, content;
    bool dpi2Shown = false;
    test::Script script;
    script.Then(Click(&dlg, "qrbtn"));
    script.Then([&] { return (qr = VisibleWindow("QRScriptDlgWnd")) != nullptr; });
    script.Then([&] { return Click(qr, "upload")(); });
    // The script panel becomes visible only after the service has answered, hence the 30000 ms
    // limit.
    script.Then([&] { return qr->FindControl("script")->IsVisible(); }, 30000);
    script.Then([&] {
        name = qr->FindControl("name")->GetText();
        size = qr->FindControl("size")->GetText();
        version = qr->FindControl("version")->GetText();
        dpi = qr->FindControl("dpi")->GetText();
        dpi2 = qr->FindControl("dpi2")->GetText();
        dpi2Shown = qr->FindControl("dpi2")->IsVisible();
        content = qr->FindControl("content")->GetText();
        // While the scan area still shows, the step returns false and is tried again, so the texts
        // kept at the end are those of the finished view.
        return !qr->FindControl("scan")->IsVisible();
    });
    script.Then([&] { return Click(qr, "download")(); });
    script.Then(TipShows("脚本导入完成"), 30000);
    script.Then([&] { return VisibleWindow("QRScriptDlgWnd") == nullptr; });
    script.Then([&] { return Rows(dlg).size() == 3; });
    RunManager(dlg, script);

    EXPECT_EQ(kNameGbk, name);
    EXPECT_EQ("12KB", size);
    EXPECT_EQ("1.2.0", version);
    // Of the four resolutions, dpi shows the first three and dpi2 the last two, each followed by a
    // space, so 1440*2560 appears in both.
    EXPECT_EQ("720*1280 1080*1920 1440*2560 ", dpi);
    EXPECT_EQ("1440*2560 540*960 ", dpi2);
    EXPECT_TRUE(dpi2Shown);
    EXPECT_EQ("脚本内容：tap", content);
    const std::vector<ScriptInfo> scripts = store_->GetScriptList();
    ASSERT_EQ(3u, scripts.size());
    EXPECT_EQ(kNameGbk, scripts[2].ScriptName);
    EXPECT_EQ(2, scripts[2].Type);  // QR import
    EXPECT_EQ(101, scripts[2].WebID);
    EXPECT_EQ("1.2.0", scripts[2].Version);
}

// Each case must end on its tip with the upload button shown again and the script panel hidden,
// and no case may add a script.
TEST_F(ImportDialogs, QrPicturesThatNameNoKnownScript) {
    struct Case {
        const char* picture;
        const char* fault;  // of the service's GetScriptInfo, "" none
        const char* tip;
    };
    const char kGone[] = "此脚本已被作者删除，请重新上传正确的二维码";
    const char kNoCode[] = "脚本二维码扫描失败，请重新上传正确的二维码";
    const Case cases[] = {
        {"tid999.png", "", kGone},
        // Answers the program cannot use count as an unknown script.
        {"tid101.png", "html", kGone},
        {"tid101.png", "truncated", kGone},
        {"tid101.png", "big", kGone},
        {"tid101.png", "numbers", kGone},
        {"tid101.png", "stall", kGone},  // no answer within the client's time-out
        {"notid.png", "", kNoCode},
        {"long.png", "", kNoCode},  // 4 000 letters
        {"nocode.png", "", kNoCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + c.fault);
        HideMessageTip();  // the last case's tip may still show the same text
        // The service is reset for every case, so a fault set for one case does not carry over to
        // the next.
        ASSERT_TRUE(update_test::Service().Reset());
        // An empty fault string starts with its terminating zero, so no fault is set for it.
        if (*c.fault) {
            ASSERT_TRUE(update_test::Service().SetFault("GetScriptInfo", c.fault));
        }
        std::vector<std::string> files{Picture(c.picture)};
        // The QR dialog runs on its own, without the manager, and is built again for every case so
        // no state from the previous case remains.
        CQRScriptDlg qr(*store_);
        qr.SetFileChooser(Answer(&files));
        bool uploadShown = false;
        test::Script script;
        script.Then(Click(&qr, "upload"));
        script.Then(TipShows(c.tip), 30000);
        // The flag is assigned inside the return, so it keeps the button's state at the moment the
        // step passed.
        script.Then([&] { return (uploadShown = qr.FindControl("upload")->IsVisible()); });
        RunWindow(qr, "QRScriptDlg", script);
        EXPECT_TRUE(uploadShown) << c.picture << " " << c.fault;
        EXPECT_FALSE(qr.FindControl("script")->IsVisible()) << c.picture << " " << c.fault;
    }
    EXPECT_EQ(2u, store_->GetScriptList().size());
}

TEST_F(ImportDialogs, AnswerAfterTheQrDialogClosedIsFreed) {
    // The service holds back its answer to GetScriptInfo, so the request is still open when the
    // window closes.
    ASSERT_TRUE(update_test::Service().SetFault("GetScriptInfo", "stall", "", 1500));
    std::vector<std::string> files{Picture("tid101.png")};
    {
        CQRScriptDlg qr(*store_);
        qr.SetFileChooser(Answer(&files));
        test::Script script;
        script.Then(Click(&qr, "upload"));
        // A hidden upload button means the request has started; the script ends here and RunWindow
        // closes the dialog before the answer arrives.
        script.Then([&] { return !qr.FindControl("upload")->IsVisible(); });  // asking the service
        RunWindow(qr, "QRScriptDlg", script);
    }
    // The worker ends after the window went; its description is not taken by anybody and the
    // next clean-up frees it (TearDown checks that nothing is left).
    EXPECT_TRUE(thread_test::WaitForWorkers());
    FreeOrphanedPosts();
    // A zero count here shows that the orphaned post was freed by this call and not merely left
    // behind.
    EXPECT_EQ(0u, OutstandingPosts());
}

// The local script takes the package the chooser returns; the web script takes the URL given to
// SetUpdateInfo, which points at the service's copy of 102.kzsp.
TEST_F(ImportDialogs, UpdateOfALocalAndOfAServiceScript) {
    const std::string package = MakePackage(programDir_ + "newer.kzsp");
    std::vector<std::string> files{package};
    // The update info is set before the dialog opens, so the web row is filled with its update
    // link and URL.
    store_->SetUpdateInfo(102, "2.0", update_test::Service().Base() + "/packages/102.kzsp");
    CScriptMgrDlg dlg(*store_, *market_);
    dlg.SetFileChooser(Answer(&files));
    test::Script script;
    script.Then(ClickRowLink(dlg, kLocal, "updatescript"));
    script.Then(TipShows("更新脚本成功"), 30000);
    // Waiting for the loading layer to hide keeps the second click from landing while the first
    // update is still shown.
    script.Then([&] { return !dlg.FindControl("loading")->IsVisible(); });
    script.Then(ClickRowLink(dlg, kWeb, "updatescript"));
    script.Then(TipShows("脚本更新成功"), 30000);
    script.Then([&] { return !dlg.FindControl("loading")->IsVisible(); });
    RunManager(dlg, script);

    // A local update keeps the package named after the script's UUID.
    EXPECT_TRUE(update_test::FileExists(store_->localScriptDir() + kLocal + ".kzsp"));
    const ScriptInfo web = update_test::Find(*store_, kWeb);
    EXPECT_EQ(2u, store_->GetScriptList().size());  // replaced, not added
    EXPECT_FALSE(web.updateAvailable);
    bool downloaded = false;
    // The service's request log must contain a request whose data is 102.kzsp, which shows the
    // package was fetched from it.
    for (const auto& request : update_test::Service().Requests()) downloaded |= request.data == "102.kzsp";
    EXPECT_TRUE(downloaded);
}
