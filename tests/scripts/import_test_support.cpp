/*
 * Provides the test doubles the package import tests rely on. A watcher thread finds this
 * process's visible dialog boxes, records each one's text, owner and icon, then clicks OK. A
 * connection manager put into the phone connection stub queues script reports under a lock and
 * wakes waiters. A hidden window registered as the controller lets the test drain its posted
 * messages, and folder and file helpers work through wide names. PackageStoreTest::SetUp builds a
 * fresh program folder, points ProgramData into it, installs the recorder and opens the store;
 * TearDown takes the recorder out again.
 */
#include "import_test_support.h"

#include <algorithm>
#include <chrono>

#include "common/controller_window.h"
#include "process_support.h"
#include "protocol/mobile_connection_stub.h"
#include "ui/code_page.h"

namespace import_test {
namespace {

// The ids the system's message box gives its text and icon.
constexpr int kBoxTextId = 0xFFFF;
constexpr int kBoxIconId = 0x0440;

// Passed to the window enumeration through its LPARAM: pid is what to look for, found is set by
// the callback and stays null when nothing matched.
struct FindBox {
    DWORD pid;
    HWND found;
};

// Returning FALSE stops EnumWindows at the first match. "#32770" is the system dialog class, and
// only visible windows count, so a box that is being torn down is passed over.
BOOL CALLBACK FindBoxOfProcess(HWND window, LPARAM context) {
    auto* find = reinterpret_cast<FindBox*>(context);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char className[64] = {};
    GetClassNameA(window, className, sizeof(className));
    if (pid == find->pid && std::string(className) == "#32770" && IsWindowVisible(window)) {
        find->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BoxWatcher::BoxWatcher() : thread_([this] { Watch(); }) {}

BoxWatcher::~BoxWatcher() {
    Stop();
}

// Polls every 20 ms until Stop sets stop_. A dialog of this process without an OK button is not
// treated as a message box and is left alone.
void BoxWatcher::Watch() {
    while (!stop_.load()) {
        FindBox find = {GetCurrentProcessId(), nullptr};
        EnumWindows(FindBoxOfProcess, reinterpret_cast<LPARAM>(&find));
        HWND box = find.found;
        if (box == nullptr || GetDlgItem(box, IDOK) == nullptr) {
            Sleep(20);
            continue;
        }
        SeenBox seen;
        char text[512] = {};
        // Texts longer than the 511 characters the buffer holds are cut.
        GetDlgItemTextA(box, kBoxTextId, text, sizeof(text));
        seen.text = text;
        seen.hasOwner = GetWindow(box, GW_OWNER) != nullptr;
        const HICON icon = reinterpret_cast<HICON>(SendDlgItemMessageA(box, kBoxIconId, STM_GETICON, 0, 0));
        // The match works because loading a predefined icon with a null instance gives the
        // system's shared handle, the same one the box shows.
        seen.stopIcon = icon != nullptr && icon == LoadIconA(nullptr, IDI_HAND);
        {
            // seen_ is read by Stop on the test thread, so every push happens under the lock.
            std::lock_guard<std::mutex> hold(lock_);
            seen_.push_back(seen);
        }
        // Pressing OK lets the code that showed the box go on. The loop below then waits up to 5 s
        // (500 × 10 ms) so the same box is not recorded twice.
        SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        // Wait until this box is gone before looking for the next one.
        for (int i = 0; i < 500 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(10);
    }
}

// The join ends the watching before seen_ is read, so the returned copy is complete. The
// destructor calls Stop again, and the second call only takes the copy because the thread is no
// longer joinable.
std::vector<SeenBox> BoxWatcher::Stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
}

std::vector<std::string> BoxWatcher::StopTexts() {
    std::vector<std::string> texts;
    for (const SeenBox& box : Stop()) texts.push_back(box.text);
    return texts;
}

// Replaces whatever manager the stub held with a fresh recorder. The caller keeps the returned
// pointer to read the reports.
std::shared_ptr<RecordingConnection> RecordingConnection::Install() {
    auto recorder = std::make_shared<RecordingConnection>();
    MobileConnectionStub::GetInstance()->SetConnectionManager(recorder);
    return recorder;
}

void RecordingConnection::Uninstall() {
    MobileConnectionStub::GetInstance()->SetConnectionManager(nullptr);
}

void RecordingConnection::ReportScript(const ScriptInfo& script, int action) {
    std::lock_guard<std::mutex> hold(lock_);
    // The thread id is kept so a test can tell which thread delivered the report.
    reports_.push_back({script, action, GetCurrentThreadId()});
    arrived_.notify_all();
}

std::vector<RecordingConnection::Report> RecordingConnection::WaitForReports(size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    // The predicate guards against spurious wake-ups. After 30 s the wait gives up and returns
    // however many reports came, so the caller must check the size.
    arrived_.wait_for(hold, std::chrono::seconds(30), [&] { return reports_.size() >= count; });
    return reports_;
}

// The window belongs to the calling thread, so messages posted to it queue on that thread, which
// is where TakeMessages drains them.
ControllerWindow::ControllerWindow() {
    window_ = CreateWindowExA(0, "STATIC", "controller", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    SetControllerWindow(window_);
}

// The controller registration is cleared before the window goes, so it is not left pointing at a
// destroyed handle.
ControllerWindow::~ControllerWindow() {
    SetControllerWindow(nullptr);
    DestroyWindow(window_);
}

int ControllerWindow::TakeMessages(UINT message, int* nonZero) {
    int count = 0;
    MSG msg;
    // The filter is both the window and the single message value. PM_REMOVE means a second call
    // counts only messages that arrived after the first one.
    while (PeekMessageA(&msg, window_, message, message, PM_REMOVE)) {
        ++count;
        if (nonZero != nullptr && (msg.wParam != 0 || msg.lParam != 0)) ++*nonZero;
    }
    return count;
}

namespace {

// Recursive. prefix grows by one folder per level, so a file b.txt in sub-folder a is listed as
// "a\b.txt".
void ListTree(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>* out) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        out->push_back(prefix + name);
        // A folder is listed itself and then descended into.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListTree(folder + L"\\" + name, prefix + name + L"\\", out);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

std::wstring Wide(const std::string& ansi) {
    return code_page::AnsiToWide(ansi);
}

std::vector<std::wstring> Tree(const std::string& folder) {
    std::vector<std::wstring> names;
    std::string trimmed = folder;
    // Without this, "x\" would become the search pattern "x\\*".
    if (!trimmed.empty() && trimmed.back() == '\\') trimmed.pop_back();
    ListTree(Wide(trimmed), L"", &names);
    // FindFirstFileW gives no guaranteed order, so the names are sorted to make comparisons
    // stable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadWide(const std::wstring& path) {
    // The wide share flags let a file be read while the code under test still holds it open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

void PackageStoreTest::SetUp() {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Named after the running test, so each test gets a folder of its own.
    programDir_ = spine_test::FreshFolder("store_" + name);
    programData_ = programDir_ + "ProgramData";
    CreateDirectoryA(programData_.c_str(), nullptr);
    // Changes this process's environment, which is where the store looks up the user script
    // folder.
    SetEnvironmentVariableA("ProgramData", programData_.c_str());
    connection_ = RecordingConnection::Install();
    Reopen();
}

void PackageStoreTest::TearDown() {
    RecordingConnection::Uninstall();
}

void PackageStoreTest::Reopen() {
    // The task store was built on a reference to the store, so it is destroyed first. Otherwise it
    // would outlive the store it points to when store_ is replaced.
    tasks_.reset();
    store_ = std::make_unique<CScriptManager>(programDir_, DefaultUserScriptDir());
    tasks_ = std::make_unique<CTaskManager>(programDir_, *store_);
    // Attached only after both exist, because each needs the other.
    store_->AttachTaskStore(tasks_.get());
}

std::string PackageStoreTest::Package(const std::string& name, const std::vector<zip_test::ZipEntry>& entries) {
    const std::string path = programDir_ + name;
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function that
    // returns a value; the path is returned either way.
    EXPECT_TRUE(zip_test::MakeZip(path, entries));
    return path;
}

}  // namespace import_test
