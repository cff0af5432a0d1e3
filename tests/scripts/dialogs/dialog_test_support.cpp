/*
 * Helpers that drive skinned dialogs with real mouse and keyboard input and read back what the
 * script manager list shows. Each Step builder returns a lambda that reports false, sending no
 * input, while its window or control is not ready, and true once the input is sent. Rows turns
 * each list row into a RowView snapshot for comparison. DialogTest sets up the quit signal and a
 * folder per test, OpenStores builds the script and market stores over that folder, and RunWindow
 * shows a window modally while a test::Script runs its steps, then closes it.
 */
#include "dialog_test_support.h"

#include "common/message_box.h"
#include "common/message_tip.h"
#include "common/quit_signal.h"
#include "common/window_post.h"
#include "scripts/base_thread.h"
#include "scripts/update_check_flags.h"
#include "ui/label.h"
#include "ui/list.h"
#include "worker_test_support.h"
#include "zip_maker.h"

namespace dialog_test {

namespace {

// The control's rectangle is in client coordinates, so its centre is converted to screen
// coordinates for ClickAt. For example, a rectangle of 10,20 to 110,60 gives 60,40 in the client
// area before the conversion.
POINT CentreOf(ui::CSkinWindow* window, ui::CControlUI* control) {
    const RECT& rc = control->GetPos();
    POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ClientToScreen(window->GetHWND(), &pt);
    return pt;
}

}  // namespace

// A null list gives an empty vector. Each row is read through its named children "no",
// "scriptname", "setting", "updatescript" and "delscript", and the name child is read as a label.
std::vector<RowView> Rows(CScriptMgrDlg& dlg) {
    std::vector<RowView> rows;
    ui::CListUI* list = dlg.ScriptList();
    for (int i = 0; list && i < list->GetCount(); ++i) {
        ui::CControlUI* row = list->GetItemAt(i);
        RowView v;
        v.uuid = row->GetUserData();
        v.number = row->FindControl("no")->GetText();
        auto* name = dynamic_cast<ui::CLabelUI*>(row->FindControl("scriptname"));
        v.nameText = name->GetText();
        v.icon = name->GetBkImage();
        v.textLeft = name->GetTextPadding().left;
        v.rowEnabled = row->IsEnabled();
        v.settingEnabled = row->FindControl("setting")->IsEnabled();
        ui::CControlUI* update = row->FindControl("updatescript");
        v.updateEnabled = update->IsEnabled();
        v.updateData = update->GetUserData();
        // The tag goes through INT_PTR before being widened, so a negative tag keeps its sign in
        // the long long.
        v.updateTag = static_cast<long long>(static_cast<INT_PTR>(update->GetTag()));
        v.deleteEnabled = row->FindControl("delscript")->IsEnabled();
        rows.push_back(v);
    }
    return rows;
}

// Returns an empty string when there is no tip, no tip window, or a hidden one, so a hidden tip
// never matches a non-empty expected text.
std::string TipText() {
    CMessageTip* tip = CMessageTip::Instance(false);
    if (!tip || !tip->GetHWND() || !IsWindowVisible(tip->GetHWND())) return std::string();
    return tip->GetTipText();
}

// The text is captured by value and compared again on every call of the step.
test::Script::Step TipShows(const std::string& text) {
    return [text] { return TipText() == text; };
}

// Only the name is copied, so the window must outlive the step. The step waits while the control
// is missing or the window is hidden or disabled.
test::Script::Step Click(ui::CSkinWindow* window, const std::string& name) {
    return [window, name] {
        ui::CControlUI* control = window->FindControl(name);
        if (!control || !IsWindowVisible(window->GetHWND()) || !IsWindowEnabled(window->GetHWND())) return false;
        test::ClickAt(CentreOf(window, control));
        return true;
    };
}

// The dialog is captured by reference. The row is looked up by uuid on each call, so a row rebuilt
// by a list refresh is still found.
test::Script::Step ClickRowLink(CScriptMgrDlg& dlg, const std::string& uuid, const std::string& name) {
    return [&dlg, uuid, name] {
        ui::CControlUI* row = FindScriptRow(dlg.ScriptList(), uuid);
        ui::CControlUI* link = row ? row->FindControl(name) : nullptr;
        if (!link || !IsWindowVisible(dlg.GetHWND())) return false;
        test::ClickAt(CentreOf(&dlg, link));
        return true;
    };
}

// Clicks the edit first to give it focus, then pumps for 100 ms so the focus has landed before the
// keys are sent.
test::Script::Step TypeInto(ui::CSkinWindow* window, const std::string& name, const std::wstring& text, bool enter) {
    return [window, name, text, enter] {
        ui::CControlUI* edit = window->FindControl(name);
        if (!edit || !IsWindowVisible(window->GetHWND())) return false;
        test::ClickAt(CentreOf(window, edit));
        test::PumpFor(100);
        std::vector<INPUT> keys;
        // One press and release: a virtual key, or a character when `vk` is 0.
        auto press = [&keys](WORD vk, wchar_t c) {
            INPUT key = {};
            key.type = INPUT_KEYBOARD;
            key.ki.wVk = vk;
            // A character goes as a Unicode scan code with no virtual key. A virtual key goes with
            // no scan code. For example, typing "Hi" with Enter gives eight INPUT records: End, H,
            // i and Return, each pressed and released.
            key.ki.wScan = vk ? 0 : c;
            key.ki.dwFlags = vk ? 0 : KEYEVENTF_UNICODE;
            keys.push_back(key);
            key.ki.dwFlags |= KEYEVENTF_KEYUP;
            keys.push_back(key);
        };
        press(VK_END, 0);  // typing goes after the text already there
        for (wchar_t c : text) press(0, c);
        if (enter) press(VK_RETURN, 0);
        // All presses go in a single SendInput call, which inserts them one after another without
        // other input in between.
        SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
        return true;
    };
}

// Returns null when the process has no window of that class or when that window is hidden.
ui::CSkinWindow* VisibleWindow(const char* className) {
    HWND hwnd = test::FindProcessWindow(className);
    if (!hwnd || !IsWindowVisible(hwnd)) return nullptr;
    return ui::CSkinWindow::FromHandle(hwnd);
}

// A failed zip is recorded as a test failure, but the path is still returned.
std::string MakePackage(const std::string& path) {
    zip_test::ZipEntry script;
    script.rawName = "main.lc";
    script.content = "compiled script";
    zip_test::ZipEntry settings;
    settings.rawName = "face.uip";
    settings.content = "ui";
    EXPECT_TRUE(zip_test::MakeZip(path, {script, settings}));
    return path;
}

// Both check flags are set to done here and again in TearDown, so every test starts and ends with
// them in the same state.
void DialogTest::SetUp() {
    QuitSignal::Create();
    HideMessageTip();  // the tip is one window for the whole process
    webCheckDone = true;
    marketCheckDone = true;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    programDir_ = update_test::FreshFolder("dlg_" + name);
    CreateDirectoryA((programDir_ + "config").c_str(), nullptr);
}

void DialogTest::OpenStores() {
    // The market store holds a reference to *store_, which is replaced next, so it is destroyed
    // before the store it refers to.
    market_.reset();
    store_ = std::make_unique<CScriptManager>(programDir_, programDir_ + "user\\");
    market_ = std::make_unique<MarketDownloadStore>(programDir_, *store_, [] { return std::string("13800000000"); });
    // The script store gets a raw pointer; the fixture keeps ownership of the market store.
    store_->AttachMarketStore(market_.get());
}

// Workers are waited for and any left over deleted before the quit signal goes. Only after that
// are orphaned posts freed and checked to be none.
void DialogTest::TearDown() {
    EXPECT_TRUE(thread_test::WaitForWorkers());
    DeleteLiveScriptThreads();
    QuitSignal::Destroy();
    FreeOrphanedPosts();
    EXPECT_EQ(0u, OutstandingPosts());
    webCheckDone = true;
    marketCheckDone = true;
}

// The closing step is appended after the test's own steps, so the modal loop in ShowModal ends
// once they finish. An empty Failure means every step ran.
void RunWindow(ui::CSkinWindow& window, const char* text, test::Script& script) {
    ASSERT_NE(nullptr, window.Create(nullptr, text, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW));
    script.Then([&window] {
        window.Close(IDCANCEL);
        return true;
    });
    script.Start();
    window.ShowModal();
    EXPECT_EQ("", script.Failure());
}

// The manager is created with "ScriptMgr" as its window text.
void DialogTest::RunManager(CScriptMgrDlg& dlg, test::Script& script) { RunWindow(dlg, "ScriptMgr", script); }

}  // namespace dialog_test
