/*
 * Implements the video surface control, which starts, sizes, closes and paints the player's
 * stream. StartVideo hands the opening to a start thread through a shared StartVideoLink; that
 * thread stores player_ and playerSocket_ and later reports back through OnStartFinished.
 * SetStatus picks the status text and repaints, and ApplyPlayerRect hands the player the child's
 * size and rotation. The destructor closes the player and clears the link's surface, so a start
 * still under way closes its own player.
 */
#include "video/video_surface.h"

#include <cstring>

#include "common/main_log.h"
#include "interfaces/player_api.h"
#include "ui/skin_window.h"
#include "video/video_start_thread.h"
#include "video/surface_status.h"

const char* const CVedioUI::kLoadingText = "设备画面加载中...";
const char* const CVedioUI::kUnsupportedText = "投屏开启失败\n环境暂不支持";
const char* const CVedioUI::kConnectFailedText = "连接失败";
const char* const CVedioUI::kIdleCutText = "您长时间未操作，已断开视频连接";
const char* const CVedioUI::kFailImage = "screen\\videofail.png";
const char* const CVedioUI::kRetryImage = "screen\\videoretry.png";

namespace {

player_handle AsPlayer(void* handle) {
    return static_cast<player_handle>(handle);
}

CMainLog* Log() {
    return CMainLog::Get();
}

}  // namespace

// status_ starts at 0 (Live), so the loading text is the first one shown.
CVedioUI::CVedioUI(std::unique_ptr<IVideoHost> host) : host_ptr_(std::move(host)), statusText_(kLoadingText) {
    name_ = "vedio";
}

CVedioUI::~CVedioUI() {
    ClosePlayer();
    if (CMainLog* log = Log()) log->Write("closevedio");
    // The socket belongs to the player, which closed it with the stream.
    playerSocket_ = 0;
    // startLink_ stays null until the first StartVideo that gets past its checks.
    if (startLink_) {
        // A start still in progress closes what it opens by itself once it sees us gone.
        std::lock_guard<std::mutex> guard(startLink_->lock);
        startLink_->surface = nullptr;
    }
    // Nothing of the window is used here: the toolkit destroys the control tree after the
    // window object itself.
    DestroyChildWindow();
}

void* CVedioUI::GetInterface(const char* name) {
    return std::strcmp(name, "Vedio") == 0 ? this : ui::CControlUI::GetInterface(name);
}

// ---- the stream ----

bool CVedioUI::IsStartRunning() const {
    if (!startLink_) return false;
    std::lock_guard<std::mutex> guard(startLink_->lock);
    return startLink_->running;
}

void CVedioUI::StartVideo(const std::string& host, const std::string& firstMsg) {
    host_ = host;
    firstMsg_ = firstMsg;
    // These checks allow one player and one start per surface: a call while a start runs only
    // updates host_ and firstMsg_.
    if (status_.load() != Live || IsStartRunning() || IsPlayerOpen()) return;
    // The link is made once and reused by later starts, so the start thread and the destructor
    // always meet on the same lock.
    if (!startLink_) {
        startLink_ = std::make_shared<StartVideoLink>();
        startLink_->surface = this;
    }
    {
        std::lock_guard<std::mutex> guard(startLink_->lock);
        // running is raised before the thread exists, so IsStartRunning is already true for a call
        // that comes in between; the thread's end lowers it.
        startLink_->running = true;
    }
    // Start leaves the link untouched when it fails, so running is lowered here.
    if (!CStartVedioThread::Start(startLink_, child_, host_, firstMsg_)) {
        std::lock_guard<std::mutex> guard(startLink_->lock);
        startLink_->running = false;
    }
}

bool CVedioUI::SetStatus(int status, bool force) {
    // Live resets the loading text and repaints even when the status is unchanged.
    if (status == Live) {
        statusText_ = kLoadingText;
        RepaintAll();
    }
    // Calling SetStatus(ConnectFailed, false) twice returns false the second time and does not
    // repaint.
    if (status == status_.load() && !force) return false;
    status_ = status;
    if (status == ConnectFailed || status == IdleCut) {
        statusText_ = status == ConnectFailed ? kConnectFailedText : kIdleCutText;
        RepaintAll();
        return true;
    }
    // Other statuses keep the text left from before (after a stop: the last text on black,
    // without the pictures of a failure).
    if (child_ == nullptr) CreateChildWindow();
    RepaintAll();
    return true;
}

void CVedioUI::SetRotation(int value) {
    rotation_ = value;
    ApplyPlayerRect();
}

void CVedioUI::ApplyPlayerRect() {
    player_handle player = AsPlayer(player_.load());
    if (player == nullptr || child_ == nullptr) return;
    RECT client{};
    GetClientRect(child_, &client);
    const int rotation = rotation_.load();
    const bool rotated = rotation != 0;
    // The player takes the area in the stream's unturned orientation.
    const int a = rotated ? client.bottom - client.top : client.right - client.left;
    const int b = rotated ? client.right - client.left : client.bottom - client.top;
    player_setrect(player, 0, 0, 0, a, b, rotated ? 1 : 0, 0);
    player_setrotateflag(player, rotation);
}

void CVedioUI::ClosePlayer() {
    // The exchange takes the handle and leaves null in one step, so the destructor, StopVideo and
    // ShowErrorNote together close a player at most once.
    player_handle player = AsPlayer(player_.exchange(nullptr));
    if (player == nullptr) return;
    if (CMainLog* log = Log()) log->Write("ffplayer_close socket!");
    player_close(player);
}

bool CVedioUI::GetPictureRect(RECT* rect) const {
    player_handle player = AsPlayer(player_.load());
    int values[4] = {0, 0, 0, 0};
    if (player == nullptr || player_getparam(player, PLAYER_PARAM_DRAW_RECT, values) != 0) return false;
    *rect = RECT{values[0], values[1], values[0] + values[2], values[1] + values[3]};
    return true;
}

bool CVedioUI::GetVideoSize(int* width, int* height) const {
    player_handle player = AsPlayer(player_.load());
    int w = 0, h = 0;
    if (player == nullptr || player_getparam(player, PLAYER_PARAM_VIDEO_WIDTH, &w) != 0 ||
        player_getparam(player, PLAYER_PARAM_VIDEO_HEIGHT, &h) != 0) {
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

void CVedioUI::OnStartFinished(bool opened) {
    // Reached through the task the start thread posts to the child window; on success the status
    // stays Live.
    if (!opened) SetStatus(ConnectFailed, false);
}

// ---- retry ----

// The drawn retry picture is 121 x 37 at (cx - 60, cy + 30) of the child's client area. The press
// area lies inside it: 58 pixels left and 57 right of the centre, 31 to 63 pixels below it.
bool CVedioUI::HitsRetryButton(POINT childPoint) const {
    const int status = status_.load();
    if ((status != ConnectFailed && status != IdleCut) || child_ == nullptr) return false;
    RECT client{};
    GetClientRect(child_, &client);
    // A 400x600 client gives cx 200 and cy 300, so x 143..256 and y 332..362 hit.
    const int cx = (client.right - client.left) / 2;
    const int cy = (client.bottom - client.top) / 2;
    return childPoint.x > cx - 58 && childPoint.x < cx + 57 && childPoint.y > cy + 31 &&
           childPoint.y < cy + 63;
}

void CVedioUI::OnRetryPress(POINT childPoint) {
    // The press still goes on to the host in HandleChildMessage, hit or not.
    if (!HitsRetryButton(childPoint)) return;
    if (host_ptr_) host_ptr_->OnRetryPressed();
}

// ---- toolkit ----

void CVedioUI::DoInit() {
    // force runs the status steps even though status_ already holds this value, so the child
    // window gets made once window_ is set.
    SetStatus(status_.load(), true);
}

void CVedioUI::SetPos(RECT rc) {
    ui::CControlUI::SetPos(rc);
    if (child_ != nullptr) {
        // The child covers the control's rectangle in parent coordinates before the player is
        // given the new size.
        SetWindowPos(child_, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ApplyPlayerRect();
}

void CVedioUI::SetVisible(bool visible) {
    ui::CControlUI::SetVisible(visible);
    UpdateChildVisibility();
}

void CVedioUI::SetInternVisible(bool visible) {
    ui::CControlUI::SetInternVisible(visible);
    UpdateChildVisibility();
}

void CVedioUI::UpdateChildVisibility() {
    if (child_ == nullptr) return;
    // The child is shown only while Live; otherwise the control's own black background and text
    // stay visible. SW_SHOWNA shows it without activating, and ShowWindow is called only when the
    // visibility changes.
    const bool show = IsVisible() && status_.load() == Live;
    if ((IsWindowVisible(child_) != FALSE) != show) ::ShowWindow(child_, show ? SW_SHOWNA : SW_HIDE);
}

void CVedioUI::RepaintAll() {
    if (child_ != nullptr) InvalidateRect(child_, nullptr, FALSE);
    Invalidate();
}

void CVedioUI::DoPaint(ui::CRender& render, const RECT& paint) {
    (void)paint;
    // While Live the child window and the player cover this area.
    if (status_.load() == Live) return;
    render.FillRect(pos_, 0xFF000000);
    if (statusText_.empty() || window_ == nullptr) return;
    HFONT font = window_->GetFontHandle(2);
    const UINT format = DT_CENTER | DT_WORDBREAK;
    const int width = pos_.right - pos_.left;
    const SIZE size = ui::MeasureText(render.Dc(), statusText_, font, width, format);
    RECT text = pos_;
    // A text 40 high in a 600-high control starts 280 below pos_.top.
    text.top = pos_.top + ((pos_.bottom - pos_.top) - size.cy) / 2;
    text.bottom = text.top + size.cy;
    render.DrawText(text, statusText_, 0xFFFFFFFF, font, format);
}

CVedioUI* CVedioUI::FromChildWindow(HWND child) {
    if (child == nullptr) return nullptr;
    // The user data is cleared by DestroyChildWindow and on WM_NCDESTROY, so later lookups give
    // nullptr.
    auto* context = reinterpret_cast<ChildContext*>(GetWindowLongPtrA(child, GWLP_USERDATA));
    return context != nullptr ? context->surface : nullptr;
}
