/*
 * Builds a screen dialog inside the test process and helpers that read what the run produced. A
 * Window owns a message queue and the dialog built on it from parsed launch JSON, and exposes its
 * controls by name. Parent messages and statistics-log lines are read from a mark taken earlier,
 * such as ParentCount() or StatLogSize(), and the waits pump messages until the expected entries
 * appear. BoxAnswer shares one global PendingAnswer with a thread timer, and the timer's ticks run
 * inside a modal box's loop to read and click it.
 */
#include "window_fixture.h"

#include <gtest/gtest.h>

#include "common/message_box.h"
#include "common/message_tip.h"
#include "ui/button.h"

namespace window_test {

// The queue comes first because the dialog is built on a reference to it. The log size is taken
// before CreateAndShow so that the wait sees only lines logged by this set-up.
Window::Window(const std::map<std::string, std::string>& overrides, CRecodeStore* store) {
    queue_ = std::make_unique<CMsgQueue>(*this);
    const std::string launch = spine_test::LaunchJson(overrides);
    LaunchParams params;
    EXPECT_TRUE(ParseLaunchParams(launch, params)) << launch;
    dlg_ = std::make_unique<CScreenDlg>(params, launch, *queue_);
    dlg_->RecordingBar().SetRecodeStore(store);
    const size_t stats = StatLogSize();
    EXPECT_TRUE(dlg_->CreateAndShow());
    // The set-up's usage event is logged before the test marks its own events.
    EXPECT_TRUE(WaitStatCode(stats, "100000"));
    HideMessageTip();
    Pump(30);
}

// The queue is shut down before the dialog is destroyed. The pump afterwards lets messages posted
// during teardown be handled before the next test.
Window::~Window() {
    queue_->Shutdown();
    dlg_.reset();
    HideMessageTip();
    Pump(20);
}

// Without a dialog both ids read 0.
void Window::CurrentIds(int& nWinID, int& nOrderID) const {
    if (dlg_) {
        dlg_->CurrentIds(nWinID, nOrderID);
    } else {
        nWinID = nOrderID = 0;
    }
}

// A missing control fails the test without stopping it and yields nullptr, so Visible, Text and
// Selected then give false or "".
ui::CControlUI* Window::Control(const char* name) {
    ui::CControlUI* control = dlg_->FindControl(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

bool Window::Visible(const char* name) {
    ui::CControlUI* control = Control(name);
    return control != nullptr && control->IsVisible();
}

std::string Window::Text(const char* name) {
    ui::CControlUI* control = Control(name);
    return control != nullptr ? control->GetText() : std::string();
}

bool Window::Selected(const char* name) {
    auto* option = dynamic_cast<ui::COptionUI*>(Control(name));
    return option != nullptr && option->IsSelected();
}

// ASSERT_NE returns from this void method when the control is no button. The pump lets
// notifications raised by the activation run before the caller checks the result.
void Window::Click(const char* name) {
    auto* button = dynamic_cast<ui::CButtonUI*>(Control(name));
    ASSERT_NE(button, nullptr) << name;
    button->Activate();
    Pump(10);
}

int Window::WindowHeight() {
    RECT rc;
    GetWindowRect(Hwnd(), &rc);
    return rc.bottom - rc.top;
}

// From is an index into the full message list. With 3 messages, from 1 gives two messages and from
// 5 gives none.
std::vector<spine_test::ParentMessage> ParentMessagesFrom(size_t from) {
    std::vector<spine_test::ParentMessage> all = Parent().Messages();
    if (from >= all.size()) return {};
    return std::vector<spine_test::ParentMessage>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
}

size_t ParentCount() {
    return Parent().Messages().size();
}

// On timeout this returns whatever has arrived, which may be fewer than count.
std::vector<spine_test::ParentMessage> WaitParentMessages(size_t from, size_t count, DWORD ms) {
    PumpUntil([&] { return ParentMessagesFrom(from).size() >= count; }, ms);
    return ParentMessagesFrom(from);
}

namespace {

std::string StatLogPath() {
    return spine_test::BinDir() + "QXWebStatistics.log";
}

}  // namespace

// This is a byte count, so it serves as the offset for StatCodesFrom. A missing log counts as 0.
size_t StatLogSize() {
    return spine_test::FileExists(StatLogPath()) ? spine_test::ReadWholeFile(StatLogPath()).size() : 0;
}

// From must fall on a line start. For "...\QXWebStatistics.exe" 100000 5 7, the code starts after
// the first space following the program name, giving "100000 5 7". A line without the name is kept
// whole, and a name with no space after it gives "".
std::vector<std::string> StatCodesFrom(size_t from) {
    std::vector<std::string> lines;
    if (!spine_test::FileExists(StatLogPath())) return lines;
    const std::string log = spine_test::ReadWholeFile(StatLogPath());
    size_t pos = from;
    while (pos < log.size()) {
        size_t end = log.find('\n', pos);
        if (end == std::string::npos) break;  // a line still being written
        std::string line = log.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The command line names the program first (quoted or not), then the event.
        const size_t program = line.find("QXWebStatistics.exe");
        size_t codeStart = program == std::string::npos ? 0 : line.find(' ', program);
        codeStart = codeStart == std::string::npos ? line.size() : codeStart + 1;
        lines.push_back(line.substr(codeStart));
        pos = end + 1;
    }
    return lines;
}

// The trailing space stops code "1000" from matching a line such as "100000 ...".
bool WaitStatCode(size_t from, const std::string& code, DWORD ms) {
    return PumpUntil(
        [&] {
            for (const std::string& line : StatCodesFrom(from)) {
                if (line.compare(0, code.size() + 1, code + " ") == 0) return true;
            }
            return false;
        },
        ms);
}

// ---- boxes ----

namespace {

struct PendingAnswer {
    std::string button;
    std::string text;
    bool answered = false;
    HWND box = nullptr;  // the box answered
    UINT_PTR timer = 0;
};
// This is the only link between a BoxAnswer and the timer callback, so one pending answer exists
// at a time.
PendingAnswer* g_answer = nullptr;

struct ThreadWindowSearch {
    const char* className;
    HWND found;
};

// Enumeration stops at the first visible window of the class. Class names are read into 63
// characters.
BOOL CALLBACK MatchThreadWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<ThreadWindowSearch*>(param);
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    if (std::string(name) == search->className && IsWindowVisible(hwnd)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The first tick that finds a box records its text and marks it answered. Later ticks click the
// same box again until it is no longer a window, and then the timer is killed.
void CALLBACK AnswerTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (g_answer == nullptr) return;
    if (g_answer->answered) {
        // The box answered stays open when the click came before it was ready for it: click
        // again rather than leave the test inside its modal loop for good.
        if (g_answer->box == nullptr || !IsWindow(g_answer->box)) {
            KillTimer(nullptr, g_answer->timer);
            return;
        }
    }
    HWND box = g_answer->answered ? g_answer->box : FindThreadWindow("MessageBoxOKWnd");
    ui::CSkinWindow* window = box != nullptr ? ui::CSkinWindow::FromHandle(box) : nullptr;
    if (window == nullptr) return;
    if (!g_answer->answered) {
        if (ui::CControlUI* text = window->FindControl("text")) g_answer->text = text->GetText();
        g_answer->answered = true;
        g_answer->box = box;
    }
    if (auto* button = dynamic_cast<ui::CButtonUI*>(window->FindControl(g_answer->button)))
        button->Activate();
}

}  // namespace

BoxAnswer::BoxAnswer(const char* button) {
    g_answer = new PendingAnswer();
    g_answer->button = button;
    // A thread timer without a window is dispatched by whatever message loop the thread runs,
    // including a modal box's loop.
    g_answer->timer = SetTimer(nullptr, 0, 30, &AnswerTimer);
}

// Killing the timer before the delete keeps a late tick from reading freed memory.
BoxAnswer::~BoxAnswer() {
    if (g_answer != nullptr) {
        KillTimer(nullptr, g_answer->timer);
        delete g_answer;
        g_answer = nullptr;
    }
}

std::string BoxAnswer::Text() const {
    return g_answer != nullptr ? g_answer->text : std::string();
}

bool BoxAnswer::Answered() const {
    return g_answer != nullptr && g_answer->answered;
}

HWND FindThreadWindow(const char* className) {
    ThreadWindowSearch search{className, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &MatchThreadWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

ui::CSkinWindow* NamingDialog() {
    HWND hwnd = FindThreadWindow("RecodeWnd");
    return hwnd != nullptr ? ui::CSkinWindow::FromHandle(hwnd) : nullptr;
}

}  // namespace window_test
