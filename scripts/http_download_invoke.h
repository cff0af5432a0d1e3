// Receiver that appends a transfer's body to a file: the download half of CHttp::DownloadFile.
#pragma once

#include <windows.h>

#include <string>

#include "common/handle.h"
#include "scripts/http.h"

class CDownloadFileHttpInvoke : public IHttpInvoke {
public:
    // Opens `path` (ANSI code page) for appending, creating it when missing and keeping what it
    // holds, so a resumed download continues the partial file. Others may read and write the file
    // meanwhile.
    explicit CDownloadFileHttpInvoke(const std::string& path);

    CDownloadFileHttpInvoke(const CDownloadFileHttpInvoke&) = delete;
    CDownloadFileHttpInvoke& operator=(const CDownloadFileHttpInvoke&) = delete;

    // False when the file could not be opened: the download must not run, since its body would
    // have nowhere to go.
    bool IsOpen() const { return file_.IsOpen(); }

    // Writes `count` bytes (libcurl always passes size 1) and reports them taken; reports 0 once a
    // write failed (disk full, file not open), which stops the transfer with a write error.
    size_t OnData(const char* data, size_t size, size_t count) override;

private:
    CHandle file_;
    bool failed_ = false;
};
