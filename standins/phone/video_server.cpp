/*
 * Serves loopback video clients with three kinds of threads sharing state under lock_ and
 * signalling through changed_. AcceptLoop registers each connection and starts a detached
 * ServeClient thread. ProduceLoop redraws and encodes the screen only on change, and on every tick
 * publishes the current record in frame_ with a higher frameSeq_. Each client thread waits for a
 * newer sequence number or queued notice records, then sends them outside the lock. Stop sets
 * stopping_, shuts the sockets, joins the two owned threads and then waits on running_ for the
 * detached client threads.
 */
#include "video_server.h"

#include <chrono>
#include <deque>

#include "image_codec.h"
#include "protocol/video_wire.h"
#include "screen_painter.h"

namespace phone {

// Shared by the client's thread and the test controls; extra, closeAfterExtra and dropped are only
// touched under lock_.
struct VideoServer::Client {
    standin::SocketHandle socket;
    std::deque<std::string> extra;  // notices to send before the next frame
    bool closeAfterExtra = false;
    bool dropped = false;
};

// The rate is clamped to 1..240 frames per second: 0 becomes 1 and 500 becomes 240.
VideoServer::VideoServer(PhoneState& state, int fps, int jpegQuality)
    : state_(state),
      fps_(fps < 1     ? 1
           : fps > 240 ? 240
                       : fps),
      quality_(jpegQuality) {}

VideoServer::~VideoServer() {
    Stop();
}

bool VideoServer::Start(uint16_t port, uint16_t* actualPort, int* error) {
    listener_ = standin::ListenLoopback(port, actualPort, error);
    if (!listener_.valid()) return false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    produceThread_ = std::thread([this] { ProduceLoop(); });
    return true;
}

void VideoServer::Stop() {
    // Makes Stop run once, so a Stop before destruction and the destructor's Stop do not repeat
    // the shutdown.
    if (stopping_.exchange(true)) return;
    listener_.reset();
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Shutting each client socket makes its blocked send or receive fail, so every client
        // thread leaves its loop.
        for (auto& c : clients_) shutdown(c->socket.get(), SD_BOTH);
    }
    changed_.notify_all();
    if (acceptThread_.joinable()) acceptThread_.join();
    if (produceThread_.joinable()) produceThread_.join();
    std::unique_lock<std::mutex> hold(lock_);
    // Client threads are detached and cannot be joined, so Stop waits at most three seconds for
    // running_ to reach zero and then returns regardless.
    changed_.wait_for(hold, std::chrono::seconds(3), [this] { return running_ == 0; });
}

void VideoServer::AcceptLoop() {
    while (!stopping_) {
        SOCKET s = accept(listener_.get(), nullptr, nullptr);
        // A failed accept while running is retried after 10 ms; once stopping_ is set it ends the
        // loop.
        if (s == INVALID_SOCKET) {
            if (stopping_) break;
            Sleep(10);
            continue;
        }
        standin::SetNoDelay(s);
        auto client = std::make_shared<Client>();
        client->socket.reset(s);
        {
            std::lock_guard<std::mutex> hold(lock_);
            clients_.push_back(client);
            // Counted under the lock before the thread starts, so Stop's wait on running_ includes
            // it.
            ++running_;
        }
        changed_.notify_all();
        // The lambda holds its own reference, so the Client stays alive after it leaves clients_.
        std::thread([this, client] { ServeClient(client); }).detach();
    }
}

void VideoServer::ServeClient(std::shared_ptr<Client> client) {
    // The first message: a length, then the bytes.
    uint8_t lengthBytes[4];
    std::string first;
    bool ok = standin::RecvAll(client->socket.get(), lengthBytes, 4);
    if (ok) {
        uint32_t length = standin::GetBigEndian32(lengthBytes);
        // Lengths above kVideoMaxFirstMessage end the connection; a zero length is recorded as an
        // empty message.
        ok = length <= standin::kVideoMaxFirstMessage;
        if (ok && length > 0) {
            first.resize(length);
            ok = standin::RecvAll(client->socket.get(), &first[0], length);
        }
    }
    if (ok) {
        std::lock_guard<std::mutex> hold(lock_);
        firstMessages_.push_back(first);
    }
    // frameSeq_ starts at 0 and the first published frame gets 1, so a new client is sent the
    // current frame on its first wake.
    uint64_t sentSeq = 0;
    while (ok) {
        std::shared_ptr<const std::string> frame;
        std::deque<std::string> extra;
        bool closeNow = false;
        {
            std::unique_lock<std::mutex> hold(lock_);
            changed_.wait(hold, [&] {
                return stopping_ || client->dropped || !client->extra.empty() ||
                       (!paused_ && frame_ && frameSeq_ != sentSeq);
            });
            if (stopping_ || client->dropped) break;
            extra.swap(client->extra);
            // Set when notices are pending after an end-of-stream was queued: those records are
            // sent and the connection is then closed.
            closeNow = client->closeAfterExtra && extra.empty() == false;
            // No frames are taken once an end-of-stream is pending, so the end record is the last
            // thing sent.
            if (!paused_ && frame_ && frameSeq_ != sentSeq && !client->closeAfterExtra) {
                frame = frame_;
                sentSeq = frameSeq_;
            }
        }
        // Notices go out before the frame and without the lock held, so a slow client does not
        // block the producer or other clients.
        for (const std::string& record : extra)
            if (!(ok = standin::SendAll(client->socket.get(), record.data(), record.size()))) break;
        if (!ok || closeNow) break;
        if (frame) {
            ok = standin::SendAll(client->socket.get(), frame->data(), frame->size());
            if (ok) ++framesSent_;
        }
    }
    // Cleanup runs on every exit path: failed receive or send, stop, drop or end of stream.
    shutdown(client->socket.get(), SD_BOTH);
    std::lock_guard<std::mutex> hold(lock_);
    clients_.remove(client);
    client->socket.reset();
    --running_;
    changed_.notify_all();
}

void VideoServer::ProduceLoop() {
    GdiplusScope gdiplus;
    // Period per frame in microseconds: 30 fps gives 33333.
    const auto period = std::chrono::microseconds(1000000 / fps_);
    auto next = std::chrono::steady_clock::now();
    // No real version matches, so the first tick always draws.
    uint64_t drawnVersion = ~0ull;
    int drawnMinute = -1;
    std::string record;
    while (!stopping_) {
        next += period;
        std::this_thread::sleep_until(next);
        const auto now = std::chrono::steady_clock::now();
        if (now - next > period * 4) next = now;  // fell far behind: do not burst to catch up
        state_.ExpireNotice(GetTickCount(), 1500);
        SYSTEMTIME local;
        GetLocalTime(&local);
        const uint64_t version = state_.version();
        // An empty record also forces a draw, so a failed first encode is retried on the next
        // tick.
        if (version != drawnVersion || local.wMinute != drawnMinute || record.empty()) {
            PhoneSnapshot snapshot = state_.Snapshot();
            std::unique_ptr<Gdiplus::Bitmap> frame = RenderFrame(snapshot, local);
            std::string jpeg = EncodeJpeg(*frame, quality_);
            // A failed encode skips this tick and leaves the previous record in place.
            if (jpeg.empty()) continue;
            ++framesEncoded_;
            record = standin::MakeVideoRecord(standin::kVideoKindJpeg,
                                              static_cast<uint16_t>(snapshot.frameWidth()),
                                              static_cast<uint16_t>(snapshot.frameHeight()), jpeg);
            drawnVersion = snapshot.version;
            drawnMinute = local.wMinute;
            std::lock_guard<std::mutex> hold(lock_);
            // Kept for lastFrame even while no client is connected.
            frameJpeg_ = jpeg;
        }
        // Drawn also while no player is connected (only on changes): the first picture warms
        // GDI+ up, and tests can fetch the current frame at any time.
        if (clientCount() == 0) continue;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // A fresh copy every tick lets client threads send the old one without the lock while
            // the next is published; a still screen is sent again at the full rate.
            frame_ = std::make_shared<const std::string>(record);
            ++frameSeq_;
        }
        changed_.notify_all();
    }
}

// Only clients connected now get the record; later connections do not.
void VideoServer::QueueForAll(const std::string& record, bool closeAfter) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (auto& c : clients_) {
            c->extra.push_back(record);
            if (closeAfter) c->closeAfterExtra = true;
        }
    }
    changed_.notify_all();
}

void VideoServer::DropClients() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (auto& c : clients_) {
            // A dropped client breaks out before sending any queued notices.
            c->dropped = true;
            shutdown(c->socket.get(), SD_BOTH);
        }
    }
    changed_.notify_all();
}

void VideoServer::EndStream() {
    // An end record carries zero dimensions and no payload; closeAfter makes each client
    // disconnect after sending it.
    QueueForAll(standin::MakeVideoRecord(standin::kVideoKindEnd, 0, 0, ""), true);
}

void VideoServer::SendFault(int32_t code, int32_t category) {
    QueueForAll(
        standin::MakeVideoRecord(standin::kVideoKindFault, 0, 0, standin::MakeFaultPayload(code, category)),
        false);
}

void VideoServer::SetPaused(bool paused) {
    // Waiting client threads recheck their condition on notify; frames published during a pause
    // still raise frameSeq_, so after resuming only the newest is sent.
    paused_ = paused;
    changed_.notify_all();
}

int VideoServer::clientCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(clients_.size());
}

std::vector<std::string> VideoServer::firstMessages() const {
    std::lock_guard<std::mutex> hold(lock_);
    // Returns a copy, so the caller may read it while clients keep connecting.
    return firstMessages_;
}

std::string VideoServer::lastFrame() const {
    std::lock_guard<std::mutex> hold(lock_);
    return frameJpeg_;
}

}  // namespace phone
