/*
 * Runs one video connection. Open connects, sends the first message, sets a receive timeout and
 * starts one receiving thread and two drawing threads. ReceiveLoop reads header-and-payload
 * records and keeps only the newest picture in pending_, numbered by the count received so far.
 * The drawing threads take that picture under lock_, decode it unless it equals the one on screen,
 * and keep it only if no newer one is already up. Setters change the geometry or play state under
 * lock_ and wake the drawers, and Close, which the destructor also calls, joins every thread.
 */
#include "player_stream.h"

#include <chrono>
#include <cstdlib>

#include "jpeg_decoder.h"
#include "interfaces/player_api.h"
#include "player_events.h"
#include "protocol/video_wire.h"

namespace player {

namespace {
constexpr int kConnectTimeoutMs = 5000;
constexpr int kStallMs = 10000;

// The stall time: 10 s, or STANDIN_PLAYER_STALL_MS (100..600000) for tests and slow links.
DWORD StallMs() {
    char value[16] = {};
    // A value that is not a number parses to 0, which is out of range; values outside 100..600000
    // fall back to 10 s. For example, "250" gives 250 ms.
    if (GetEnvironmentVariableA("STANDIN_PLAYER_STALL_MS", value, sizeof(value)) > 0) {
        const long ms = std::strtol(value, nullptr, 10);
        if (ms >= 100 && ms <= 600000) return static_cast<DWORD>(ms);
    }
    return kStallMs;
}
constexpr int kRepaintMs = 250;  // the window may have been covered: draw the last picture again
}  // namespace

PlayerStream::~PlayerStream() {
    Close();
}

bool PlayerStream::Open(const std::string& host, HWND window, const std::string& firstMessage,
                        int* socketOut) {
    std::string name;
    uint16_t port = 0;
    // On any failure here no thread has been started, so Close later has nothing to join.
    if (!standin::ParseHostPort(host, &name, &port)) {
        Log("open: bad address " + host);
        return false;
    }
    int error = 0;
    socket_ = standin::ConnectTcp(name, port, kConnectTimeoutMs, &error);
    if (!socket_.valid()) {
        Log("open: cannot connect to " + host + ", error " + std::to_string(error));
        return false;
    }
    uint8_t length[4];
    // The message is sent as a 4-byte big-endian length followed by its bytes, so an empty message
    // still sends a zero length.
    standin::PutBigEndian32(length, static_cast<uint32_t>(firstMessage.size()));
    if (!standin::SendAll(socket_.get(), length, 4) ||
        !standin::SendAll(socket_.get(), firstMessage.data(), firstMessage.size())) {
        Log("open: cannot send the first message");
        socket_.reset();
        return false;
    }
    // With the stall time as the receive timeout, recv fails with WSAETIMEDOUT after that long
    // without data instead of blocking; ReceiveExact turns this into a stall report.
    DWORD timeout = StallMs();
    setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof(timeout));
    // The threads post to window_, so it is set before they start.
    window_ = window;
    *socketOut = static_cast<int>(socket_.get());
    // The threads capture this, so the object must stay in place until Close has joined them;
    // copying is deleted and the destructor calls Close.
    receiver_ = std::thread([this] { ReceiveLoop(); });
    // Two decoders: decoding is the costly step, and pictures can be decoded side by side.
    for (int i = 0; i < kDecoders; ++i) drawers_[i] = std::thread([this, i] { DrawLoop(i == 0); });
    Log("open: connected to " + host);
    return true;
}

void PlayerStream::Wake() {
    wake_.notify_all();
}

// Besides starting drawing, the redraw request makes the last decoded picture appear at once;
// pictures decoded before Play were kept but not drawn.
void PlayerStream::Play() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        playing_ = true;
        redraw_ = true;
    }
    Wake();
}

void PlayerStream::SetRect(int x, int y, int width, int height, bool rotated) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        area_.set = true;
        area_.x = x;
        area_.y = y;
        area_.width = width;
        area_.height = height;
        area_.areaTurned = rotated;
        redraw_ = true;
    }
    Wake();
}

// Any non-zero rotation means a quarter turn when drawing; the exact value is only stored.
void PlayerStream::SetRotation(int rotation) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        rotation_ = rotation;
        area_.turned = rotation != 0;
        redraw_ = true;
    }
    Wake();
}

// value must point to one int, or to four ints (x, y, width, height) for PLAYER_PARAM_DRAW_RECT.
// The result is false for a null value, an unknown id, or a size or rectangle not known yet.
bool PlayerStream::GetParam(int id, void* value) {
    if (!value) return false;
    std::lock_guard<std::mutex> hold(lock_);
    int* out = static_cast<int*>(value);
    switch (id) {
        case PLAYER_PARAM_VIDEO_WIDTH:
        case PLAYER_PARAM_VIDEO_HEIGHT:
            if (videoWidth_ <= 0) return false;
            *out = id == PLAYER_PARAM_VIDEO_WIDTH ? videoWidth_ : videoHeight_;
            return true;
        case PLAYER_PARAM_DRAW_RECT:
            if (!haveDrawn_) return false;
            out[0] = drawn_.x;
            out[1] = drawn_.y;
            out[2] = drawn_.width;
            out[3] = drawn_.height;
            return true;
        case PLAYER_PARAM_FRAMES_DRAWN:
            *out = framesDrawn_;
            return true;
        case PLAYER_PARAM_FRAMES_RECV:
            *out = framesReceived_;
            return true;
        default:
            return false;
    }
}

void PlayerStream::Close() {
    // The exchange lets only the first call do the work; any later call, such as the destructor's
    // after an explicit Close, returns at once.
    if (closing_.exchange(true)) return;
    // Shutting the socket down makes a blocked recv in ReceiveLoop return, and the wake releases
    // drawers waiting on wake_.
    if (socket_.valid()) shutdown(socket_.get(), SD_BOTH);
    Wake();
    if (receiver_.joinable()) receiver_.join();
    for (std::thread& t : drawers_)
        if (t.joinable()) t.join();
    // The socket is closed only after every thread is joined, so no loop is left using it.
    socket_.reset();
}

// Reads in pieces of at most 1 MiB per recv. It returns false on a peer close, an error, or a
// timeout once Close has begun. Other timeouts keep waiting and report a stall only while *stalled
// is still false.
bool PlayerStream::ReceiveExact(void* data, size_t size, bool* stalled) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        int n = recv(socket_.get(), p, size > (1 << 20) ? (1 << 20) : static_cast<int>(size), 0);
        if (n > 0) {
            p += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && WSAGetLastError() == WSAETIMEDOUT && !closing_) {
            // The connection lives but nothing comes: say so once, keep waiting.
            if (!*stalled) {
                *stalled = true;
                ReportError(1, PLAYER_KIND_STALLED);
            }
            continue;
        }
        return false;
    }
    return true;
}

void PlayerStream::ReceiveLoop() {
    bool stalled = false;
    for (;;) {
        uint8_t raw[standin::kVideoHeaderSize];
        standin::VideoRecordHeader header;
        // If Close is running, a failure ends the loop quietly. Otherwise the window gets
        // PLAYER_MSG_RECV_ERROR with the socket and the error code, and an error code of 0 is
        // reported as a peer close.
        if (!ReceiveExact(raw, sizeof(raw), &stalled)) {
            if (closing_) return;
            const int error = WSAGetLastError();
            PostMessageW(window_, PLAYER_MSG_RECV_ERROR, static_cast<WPARAM>(socket_.get()), error);
            ReportError(error == 0 ? PLAYER_ERR_PEER_CLOSED : PLAYER_ERR_RECV_FAILED, PLAYER_KIND_STREAM);
            Log("stream ended without notice, error " + std::to_string(error));
            return;
        }
        if (!standin::DecodeVideoHeader(raw, &header)) {
            if (closing_) return;
            PostMessageW(window_, PLAYER_MSG_RECV_ERROR, static_cast<WPARAM>(socket_.get()), 0);
            ReportError(PLAYER_ERR_BAD_RECORD, PLAYER_KIND_STREAM);
            Log("stream broken: bad record header");
            return;
        }
        // A zero-size payload skips the read and still goes through the kind checks below.
        std::string payload(header.payloadSize, '\0');
        if (header.payloadSize > 0 && !ReceiveExact(&payload[0], payload.size(), &stalled)) {
            if (closing_) return;
            const int error = WSAGetLastError();
            PostMessageW(window_, PLAYER_MSG_RECV_ERROR, static_cast<WPARAM>(socket_.get()), error);
            ReportError(error == 0 ? PLAYER_ERR_PEER_CLOSED : PLAYER_ERR_RECV_FAILED, PLAYER_KIND_STREAM);
            return;
        }
        if (header.kind == standin::kVideoKindEnd) {
            Log("stream ended by the phone");
            PostMessageW(window_, PLAYER_MSG_PLAY_STATE, PLAYER_STATE_END, 1);
            return;
        }
        // Fault records pass their code and kind straight to the error callback; they neither
        // count as frames nor end a stall.
        if (header.kind == standin::kVideoKindFault) {
            int32_t code = 0, kind = 0;
            standin::ParseFaultPayload(payload, &code, &kind);
            ReportError(code, kind);
            continue;
        }
        // Any picture record ends a stall, so a later timeout reports again.
        stalled = false;
        ++framesReceived_;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // An undecoded picture still in pending_ is simply replaced. pendingSeq_ equals the
            // received count here and rises by one per picture, which lets the drawers order their
            // results.
            pending_ = std::make_shared<const std::string>(std::move(payload));
            pendingSeq_ = static_cast<uint64_t>(framesReceived_.load());
        }
        Wake();
    }
}

// repaints is true only for the first drawer, which also redraws the current picture after each
// 250 ms wait without news; the other drawer acts only on a new picture or a redraw request.
void PlayerStream::DrawLoop(bool repaints) {
    JpegDecoder decoder;
    // The exchange limits the report of a decoder that isn't ready to one per stream, whichever
    // drawer finds it first.
    if (!decoder.ready() && !decoderFailureReported_.exchange(true)) ReportError(1, PLAYER_KIND_DECODER);
    Picture picture;
    while (!closing_) {
        std::shared_ptr<const std::string> jpeg;
        uint64_t seq = 0;
        bool wanted = false, playing = false;
        {
            std::unique_lock<std::mutex> hold(lock_);
            wake_.wait_for(hold, std::chrono::milliseconds(kRepaintMs),
                           [this] { return closing_ || pending_ || redraw_; });
            if (closing_) break;
            jpeg.swap(pending_);
            seq = pendingSeq_;
            wanted = jpeg || redraw_ || repaints;  // a time-out repaints what is on screen
            redraw_ = false;
            playing = playing_;
        }
        if (!wanted) continue;
        if (jpeg) {
            bool repeat;
            {
                std::lock_guard<std::mutex> hold(drawLock_);
                // The whole JPEG is compared under drawLock_ because the other drawer may be
                // replacing currentJpeg_ at the same time.
                repeat = haveDecoded_ && *jpeg == currentJpeg_;
            }
            // The phone repeats the last picture while its screen is still: draw, skip decoding.
            if (!repeat) {
                // Without a working decoder a new picture is dropped and nothing is drawn for it.
                if (!decoder.ready()) continue;
                if (!decoder.Decode(*jpeg, &picture)) {
                    ReportError(1, PLAYER_KIND_FRAME_SKIPPED);
                    continue;
                }
                std::lock_guard<std::mutex> hold(drawLock_);
                if (seq < currentSeq_) continue;  // the other decoder put a newer picture up
                current_.width = picture.width;
                current_.height = picture.height;
                current_.pixels.swap(picture.pixels);
                currentJpeg_ = *jpeg;
                currentSeq_ = seq;
                haveDecoded_ = true;
                // lock_ is taken inside drawLock_, in the order the header requires, so GetParam
                // sees the new size.
                std::lock_guard<std::mutex> inner(lock_);
                videoWidth_ = current_.width;
                videoHeight_ = current_.height;
            }
        }
        // While not playing, pictures are still decoded and kept, just not drawn; a repeated
        // picture still counts as new for framesDrawn_.
        if (playing) DrawCurrent(jpeg != nullptr);
    }
}

// Holding drawLock_ across the blit stops the two drawers from drawing at once and keeps current_
// steady. The area is copied under lock_ so that setters never wait for drawing.
void PlayerStream::DrawCurrent(bool newPicture) {
    std::lock_guard<std::mutex> hold(drawLock_);
    if (!haveDecoded_) return;
    DrawArea area;
    {
        std::lock_guard<std::mutex> inner(lock_);
        area = area_;
    }
    ScreenRect drawn;
    if (!blitter_.Draw(window_, current_, area, &drawn)) return;
    {
        std::lock_guard<std::mutex> inner(lock_);
        drawn_ = drawn;
        haveDrawn_ = true;
    }
    // Only draws caused by a received picture are counted; redraws and repaints are not.
    if (newPicture) ++framesDrawn_;
    // announced_ changes only under drawLock_, so PLAYER_MSG_FIRST_FRAME is posted once, after the
    // first successful draw, carrying the picture's size.
    if (!announced_) {
        announced_ = true;
        PostMessageW(window_, PLAYER_MSG_FIRST_FRAME, static_cast<WPARAM>(current_.width), current_.height);
    }
}

}  // namespace player
