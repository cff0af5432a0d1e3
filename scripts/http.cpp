// The transfers of CHttp: GET into a text, POST of a body, GET appended to a file.
#include "scripts/http.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "scripts/http_download_invoke.h"
#include "scripts/http_proxy.h"

namespace {

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

// A chain of redirects longer than this is a loop or a misconfigured server; without a bound a
// transfer with no time limit would follow it for ever.
constexpr long kMaxRedirects = 30;

// libcurl hands the body over in pieces of this size at most. Larger pieces than its default
// (16 KiB) mean fewer system calls per megabyte, which matters for big downloads.
constexpr long kReceiveBufferBytes = 256 * 1024;

// A header line or referer is one line: anything from a line break on would be sent as further
// header lines of the request, so it is cut off.
std::string OneLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

bool IsAcceptedStatus(long status) {
    return status == 200 || status == 206;
}

// Hands the body to the receiver only when the answer's status is one the transfer accepts:
// the error page of a refused download must not end up in the file (where a later resume would
// take it for part of the content), nor in an answer text. Redirect bodies never get here.
struct CDelivery {
    CURL* handle = nullptr;           // borrowed: the transfer's handle
    IHttpInvoke* receiver = nullptr;  // borrowed
    bool acceptAnyStatus = false;     // a POST's answer is kept whatever its status
    int accepted = -1;                // -1 not known yet, else whether the status is accepted
};

size_t DeliverToReceiver(char* data, size_t size, size_t count, void* deliveryPointer) {
    CDelivery& delivery = *static_cast<CDelivery*>(deliveryPointer);
    if (delivery.accepted < 0) {
        long status = 0;
        curl_easy_getinfo(delivery.handle, CURLINFO_RESPONSE_CODE, &status);
        delivery.accepted = delivery.acceptAnyStatus || IsAcceptedStatus(status) ? 1 : 0;
    }
    if (!delivery.accepted) return size * count;
    return delivery.receiver->OnData(data, size, count);
}

size_t DiscardBody(char* /*data*/, size_t size, size_t count, void* /*unused*/) {
    return size * count;
}

// The settings every transfer shares: URL, redirects, the extra header line, the receiver and the
// time limits. `headers` receives the header list and `delivery` is the receiver's gate; both
// must outlive the transfer.
void SetUpTransfer(CURL* handle, const std::string& url, const std::string& header, CDelivery* delivery,
                   unsigned timeoutMs, CurlList& headers) {
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // The client speaks HTTP only: an address from an answer must not reach local files or other
    // protocols, neither directly nor through a redirect.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);

    const std::string headerLine = OneLine(header);
    if (!headerLine.empty()) {
        headers.reset(curl_slist_append(nullptr, headerLine.c_str()));
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    }
    if (delivery && delivery->receiver) {
        delivery->handle = handle;
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, DeliverToReceiver);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, delivery);
    } else {
        // libcurl's default would write to stdout, which a GUI program does not have.
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, DiscardBody);
    }
    if (timeoutMs != 0) {
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
        // A transfer that stalls (less than one byte a second) is cut after timeout/1000 seconds.
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeoutMs / 1000));
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    }
}

long ResponseStatus(CURL* handle) {
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// A fresh handle for one transfer; null, with `code` saying so, when libcurl cannot make one.
CurlEasy NewTransfer(unsigned& code) {
    CurlEasy handle(curl_easy_init());
    if (!handle) code = CURLE_FAILED_INIT;
    return handle;
}

// Runs the set-up transfer through the proxy found for `url`. False, with libcurl's result in
// `code`, when the transfer failed; otherwise the answer's status is in `status`.
bool RunTransfer(CURL* handle, const std::string& url, unsigned& code, long& status) {
    ApplyProxy(handle, url);
    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        code = static_cast<unsigned>(result);
        return false;
    }
    status = ResponseStatus(handle);
    return true;
}

}  // namespace

size_t CHttp::HttpInvokeInternal::OnData(const char* data, size_t size, size_t count) {
    const size_t total = size * count;
    const void* zero = std::memchr(data, 0, total);
    const size_t kept = zero ? static_cast<size_t>(static_cast<const char*>(zero) - data) : total;
    text_.append(data, kept);
    return total;
}

namespace {

// Set once GetInstance made the instance; Shutdown does nothing before.
std::atomic<CHttp*> g_instance{nullptr};

}  // namespace

CHttp& CHttp::GetInstance() {
    static CHttp* const instance = [] {
        CHttp* made = new CHttp;
        g_instance.store(made);
        return made;
    }();
    return *instance;
}

CHttp::CHttp() {
    // libcurl's global set-up is not thread-safe; doing it here, once, keeps every later
    // transfer free to run on any thread.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

bool CHttp::Shutdown(unsigned waitMs) {
    CHttp* http = g_instance.load();
    if (http == nullptr) return true;
    std::unique_lock<std::mutex> hold(http->gateLock_);
    http->closed_ = true;
    http->stopping_.store(true);
    if (!http->idle_.wait_for(hold, std::chrono::milliseconds(waitMs),
                              [http] { return http->running_ == 0; }))
        return false;
    if (!http->cleanedUp_) {
        curl_global_cleanup();
        http->cleanedUp_ = true;
    }
    return true;
}

int CHttp::RunningTransfers() const {
    std::lock_guard<std::mutex> hold(gateLock_);
    return running_;
}

bool CHttp::BeginTransfer() const {
    std::lock_guard<std::mutex> hold(gateLock_);
    if (closed_) return false;
    ++running_;
    return true;
}

void CHttp::EndTransfer() const {
    std::lock_guard<std::mutex> hold(gateLock_);
    --running_;
    idle_.notify_all();
}

int CHttp::OnProgress(void* self, int64_t, int64_t, int64_t, int64_t) {
    return static_cast<const CHttp*>(self)->stopping_.load() ? 1 : 0;
}

// One transfer counted in for its whole life, libcurl handle included; refused after Shutdown.
class CHttp::CTransferGate {
public:
    CTransferGate(const CHttp& http, unsigned& code) : http_(http), open_(http.BeginTransfer()) {
        if (!open_) code = kCodeShutDown;
    }
    ~CTransferGate() {
        if (open_) http_.EndTransfer();
    }
    CTransferGate(const CTransferGate&) = delete;
    CTransferGate& operator=(const CTransferGate&) = delete;
    bool Open() const { return open_; }
    // Lets Shutdown stop the transfer on `handle`.
    void Watch(CURL* handle) const {
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CHttp::OnProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<CHttp*>(&http_));
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    }

private:
    const CHttp& http_;
    const bool open_;
};

bool CHttp::Perform(const std::string& url, IHttpInvoke* receiver, unsigned& code, const std::string& header,
                    unsigned timeoutMs, uint64_t resumeOffset, const std::string& referer) const {
    code = 0;
    const CTransferGate gate(*this, code);
    if (!gate.Open()) return false;
    const CurlEasy handle = NewTransfer(code);
    if (!handle) return false;
    gate.Watch(handle.get());
    CurlList headers;
    CDelivery delivery;
    delivery.receiver = receiver;
    SetUpTransfer(handle.get(), url, header, &delivery, timeoutMs, headers);
    if (resumeOffset != 0) {
        curl_easy_setopt(handle.get(), CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(resumeOffset));
    }
    const std::string refererLine = OneLine(referer);
    if (!refererLine.empty()) curl_easy_setopt(handle.get(), CURLOPT_REFERER, refererLine.c_str());

    long status = 0;
    if (!RunTransfer(handle.get(), url, code, status)) return false;
    if (!IsAcceptedStatus(status)) {
        code = static_cast<unsigned>(status);
        return false;
    }
    return true;
}

bool CHttp::HttpGet(const std::string& url, std::string& answer, unsigned& code, const std::string& header,
                    unsigned timeoutMs, const std::string& referer) const {
    answer.clear();
    HttpInvokeInternal receiver;
    if (!Perform(url, &receiver, code, header, timeoutMs, 0, referer)) return false;
    answer = std::move(receiver.Text());
    return true;
}

bool CHttp::HttpPost(const std::string& url, std::string& answer, const std::string& body, unsigned& code,
                     const std::string& header, unsigned timeoutMs) const {
    answer.clear();
    code = 0;
    const CTransferGate gate(*this, code);
    if (!gate.Open()) return false;
    const CurlEasy handle = NewTransfer(code);
    if (!handle) return false;
    gate.Watch(handle.get());
    HttpInvokeInternal receiver;
    CurlList headers;
    CDelivery delivery;
    delivery.receiver = &receiver;
    delivery.acceptAnyStatus = true;
    SetUpTransfer(handle.get(), url, header, &delivery, timeoutMs, headers);
    // The size is given, so a body with zero bytes inside goes out whole.
    curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, body.c_str());

    long status = 0;
    if (!RunTransfer(handle.get(), url, code, status)) return false;
    code = static_cast<unsigned>(status);
    answer = std::move(receiver.Text());
    return status == 200;
}

bool CHttp::DownloadFile(const std::string& url, const std::string& path, unsigned& code,
                         const std::string& header, unsigned timeoutMs, uint64_t resumeOffset) const {
    CDownloadFileHttpInvoke receiver(path);
    if (!receiver.IsOpen()) {
        // Fetching a body that cannot be stored would only report a download that did not happen.
        code = kCodeWriteError;
        return false;
    }
    return Perform(url, &receiver, code, header, timeoutMs, resumeOffset, std::string());
    // The receiver closes the file here, after the transfer, whatever its outcome.
}
