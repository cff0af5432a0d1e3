// The program's HTTP client: every request to the script services and every file download goes
// through the one process-wide CHttp. Each transfer makes and frees its own libcurl handle, so
// transfers on different threads share nothing and take no lock; each blocks its thread until it
// ends or times out. Texts are bytes of the system ANSI code page unless a member says UTF-8;
// URLs and bodies are passed to the wire as the caller built them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// Receives the body of a transfer in pieces.
class IHttpInvoke {
public:
    virtual ~IHttpInvoke() = default;
    // `size` × `count` bytes at `data`. Returns how many bytes were taken: anything other than
    // size × count stops the transfer with a write error.
    virtual size_t OnData(const char* data, size_t size, size_t count) = 0;
};

class CHttp {
public:
    // Collects a body into a text. A piece holding a zero byte is kept only up to that byte:
    // the answers are JSON texts, and callers read them as C strings.
    class HttpInvokeInternal : public IHttpInvoke {
    public:
        size_t OnData(const char* data, size_t size, size_t count) override;
        std::string& Text() { return text_; }

    private:
        std::string text_;
    };

    // libcurl result numbers that callers and tests meet (the values are libcurl's).
    static constexpr unsigned kCodeUnsupportedProtocol = 1;
    static constexpr unsigned kCodeWriteError = 23;
    static constexpr unsigned kCodeTimedOut = 28;
    static constexpr unsigned kCodeRangeError = 33;
    static constexpr unsigned kCodeTooManyRedirects = 47;

    // A transfer asked for after Shutdown: refused before libcurl is touched (libcurl's own
    // number for a transfer that could not start).
    static constexpr unsigned kCodeShutDown = 2;
    // A running transfer stopped by Shutdown (libcurl's "aborted by callback").
    static constexpr unsigned kCodeAbortedByShutdown = 42;

    // The process's instance; libcurl's global set-up runs once, on the first call. The instance
    // is never destroyed: one-shot threads nobody waits for (a console's pull) may still be in a
    // transfer while the process ends, and libcurl's clean-up must not pull the ground from under
    // them. Shutdown ends libcurl in order instead.
    static CHttp& GetInstance();

    // The orderly end, called by the program's shutdown: from now on every transfer is refused
    // (kCodeShutDown), running transfers are told to stop (kCodeAbortedByShutdown; they notice
    // within about a second, or when their receiver returns) and are waited for up to `waitMs`.
    // libcurl's global clean-up runs only once none runs. True when it ran now or before, or when
    // the client was never used; false when transfers still run at the end of the wait (the
    // clean-up is then left out, and a later call may try again).
    static bool Shutdown(unsigned waitMs);

    // The number of transfers running right now.
    int RunningTransfers() const;

    CHttp(const CHttp&) = delete;
    CHttp& operator=(const CHttp&) = delete;

    // GET into `answer`. Success when the transfer ran and the status is 200 or 206; `code` is
    // then 0, else the libcurl result number or the refused HTTP status. `answer` is empty unless
    // the GET succeeded. `header` (one "Name: value" line) and `referer` are sent when not empty.
    // `timeoutMs` 0 means no limit; otherwise it bounds the whole transfer, and a transfer that
    // receives nothing for timeoutMs/1000 seconds is cut as well.
    bool HttpGet(const std::string& url, std::string& answer, unsigned& code, const std::string& header,
                 unsigned timeoutMs, const std::string& referer) const;

    // POST of `body` with the default form content type. Success only with status 200. `code`
    // holds the HTTP status in both cases, or the libcurl result number when the transfer failed;
    // `answer` holds whatever body came back, the error body of a refused status included.
    bool HttpPost(const std::string& url, std::string& answer, const std::string& body, unsigned& code,
                  const std::string& header, unsigned timeoutMs) const;

    // GET appended to the file at `path` (ANSI path; created when missing, existing content kept).
    // With `resumeOffset` > 0 only the body from that byte on is asked for, so a partial file is
    // completed by passing its size. Codes as HttpGet. A file that cannot be opened fails with
    // kCodeWriteError before anything is fetched; a server that ignores the range request fails
    // with kCodeRangeError and the file is left as it was.
    bool DownloadFile(const std::string& url, const std::string& path, unsigned& code,
                      const std::string& header, unsigned timeoutMs, uint64_t resumeOffset) const;

    // The transfer core of HttpGet and DownloadFile. Without a receiver the body is discarded.
    bool Perform(const std::string& url, IHttpInvoke* receiver, unsigned& code, const std::string& header,
                 unsigned timeoutMs, uint64_t resumeOffset, const std::string& referer) const;

    // Letters, digits and - _ . ~ stay; a space becomes '+'; every other byte becomes %XX
    // (upper-case hex digits).
    static std::string UrlEncode(const std::string& text);
    // System ANSI code page <-> UTF-8, through UTF-16. Empty in, empty out; embedded zero bytes are
    // kept; bytes that do not decode become the code page's replacement characters.
    static std::string ToUtf8(const std::string& ansiText);
    static std::string FromUtf8(const std::string& utf8Text);

    // The enterprise service wants its request data and answers enciphered: Blowfish under the
    // process's key (config\service.ini), as upper-case hexadecimal (scripts/enterprise_cipher.h).
    // An answer that does not decipher reads as the empty text, which callers treat like an
    // answer that does not parse.
    static std::string EncipherRequest(const std::string& plaintext);
    static std::string DecipherAnswer(const std::string& dataText);

private:
    CHttp();
    ~CHttp() = delete;

    // Counts a transfer in; false (nothing to count out) once Shutdown began.
    bool BeginTransfer() const;
    void EndTransfer() const;
    // libcurl's progress callback: asks a running transfer to stop once Shutdown began.
    static int OnProgress(void* self, int64_t, int64_t, int64_t, int64_t);
    class CTransferGate;

    mutable std::mutex gateLock_;
    mutable std::condition_variable idle_;
    mutable int running_ = 0;            // transfers between BeginTransfer and EndTransfer
    bool closed_ = false;                // Shutdown began: no transfer starts
    bool cleanedUp_ = false;             // curl_global_cleanup ran
    std::atomic<bool> stopping_{false};  // read by the progress callback without the lock
};
