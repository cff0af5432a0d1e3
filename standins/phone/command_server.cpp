/*
 * Serves a loopback line protocol for tests. Each accepted connection gets a detached thread that
 * reads one command per line and writes back one JSON line from Execute. Execute dispatches on the
 * first word to the shared parts: phone state, control broadcasts, the video server, the call log,
 * files and the quit event. The destructor calls Stop, which ends accepting and waits briefly for
 * open connections.
 */
#include "command_server.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "call_log.h"
#include "control_server.h"
#include "file_server.h"
#include "phone_files.h"
#include "phone_actions.h"
#include "phone_state.h"
#include "protocol/control_wire.h"
#include "video_server.h"

namespace phone {

namespace {

// Takes ownership of j. The text is copied out, then both the text and the tree are freed, so
// callers must not use j afterwards.
std::string Print(cJSON* j) {
    char* text = cJSON_PrintUnformatted(j);
    std::string out = text ? text : "";
    cJSON_free(text);
    cJSON_Delete(j);
    return out;
}

// sent, when not negative, reports how many clients a broadcast reached; -1 leaves the field out.
std::string Ok(int sent = -1) {
    cJSON* j = cJSON_CreateObject();
    cJSON_AddTrueToObject(j, "ok");
    if (sent >= 0) cJSON_AddNumberToObject(j, "sent", sent);
    return Print(j);
}

std::string Fail(const std::string& why) {
    cJSON* j = cJSON_CreateObject();
    cJSON_AddFalseToObject(j, "ok");
    cJSON_AddStringToObject(j, "error", why.c_str());
    return Print(j);
}

cJSON* CallJson(const CallRecord& r) {
    cJSON* j = cJSON_CreateObject();
    cJSON_AddNumberToObject(j, "seq", static_cast<double>(r.seq));
    cJSON_AddStringToObject(j, "fn", r.fn.c_str());
    cJSON_AddStringToObject(j, "text", r.text.c_str());
    return j;
}

std::wstring WidePath(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    // n counts the terminating zero. If conversion fails, n is 0 and the second call only asks for
    // a size and writes nothing, so the resize yields an empty string.
    std::wstring out(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &out[0], n);
    out.resize(wcslen(out.c_str()));
    return out;
}

bool WriteFileBytes(const std::string& utf8Path, const std::string& bytes) {
    // Empty bytes count as failure, so a missing frame or image is reported instead of leaving an
    // empty file. A failed close also fails.
    if (bytes.empty()) return false;
    FILE* f = _wfopen(WidePath(utf8Path).c_str(), L"wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// Splits off the first word; the rest keeps its inner blanks.
std::string NextWord(std::string* rest) {
    // Only the one blank after the word is consumed. For "event err  a b", the first call returns
    // "event" with rest "err  a b", and the next returns "err" with rest " a b".
    size_t start = rest->find_first_not_of(' ');
    if (start == std::string::npos) {
        rest->clear();
        return std::string();
    }
    size_t end = rest->find(' ', start);
    std::string word = rest->substr(start, end == std::string::npos ? std::string::npos : end - start);
    *rest = end == std::string::npos ? std::string() : rest->substr(end + 1);
    return word;
}

}  // namespace

CommandServer::~CommandServer() {
    Stop();
    CloseHandle(quit_);
}

bool CommandServer::Start(uint16_t port, uint16_t* actualPort, int* error) {
    listener_ = standin::ListenLoopback(port, actualPort, error);
    if (!listener_.valid()) return false;
    // actualPort must not be null; the bound port is kept for the ports command.
    parts_.commandPort = *actualPort;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void CommandServer::Stop() {
    // exchange lets only the first call shut down, so a later call from the destructor does
    // nothing.
    if (stopping_.exchange(true)) return;
    // Closing the listener makes the blocked accept fail, and the loop then sees stopping_ and
    // exits.
    listener_.reset();
    if (acceptThread_.joinable()) acceptThread_.join();
    // Connection threads are detached, so Stop can only poll running_, for at most 300 × 10 ms = 3
    // s.
    for (int i = 0; i < 300 && running_ > 0; ++i) Sleep(10);
}

void CommandServer::AcceptLoop() {
    while (!stopping_) {
        SOCKET s = accept(listener_.get(), nullptr, nullptr);
        if (s == INVALID_SOCKET) {
            if (stopping_) break;
            // A failed accept while still running is retried after 10 ms.
            Sleep(10);
            continue;
        }
        ++running_;
        std::thread([this, s] {
            standin::SocketHandle socket(s);
            standin::LineReader reader(s, 1u << 20);
            std::string line;
            while (!stopping_ && reader.ReadLine(&line) == standin::LineReader::Result::Line) {
                // Exactly one reply line is sent per request line; a failed send ends the
                // connection.
                if (!standin::SendLine(s, Execute(line))) break;
            }
            --running_;
        }).detach();
    }
}

std::string CommandServer::Execute(const std::string& line) {
    std::string rest = line;
    const std::string command = NextWord(&rest);
    PhoneState& state = *parts_.state;
    if (command == "ping") return Ok();
    if (command == "ports") {
        cJSON* j = cJSON_CreateObject();
        cJSON_AddNumberToObject(j, "video", parts_.videoPort);
        cJSON_AddNumberToObject(j, "control", parts_.controlPort);
        cJSON_AddNumberToObject(j, "command", parts_.commandPort);
        cJSON_AddNumberToObject(j, "files", parts_.store ? parts_.store->port() : 0);
        return Print(j);
    }
    if (command == "state") {
        PhoneSnapshot s = state.Snapshot();
        cJSON* j = cJSON_CreateObject();
        cJSON_AddNumberToObject(j, "rotate", s.rotate);
        cJSON_AddNumberToObject(j, "frameWidth", s.frameWidth());
        cJSON_AddNumberToObject(j, "frameHeight", s.frameHeight());
        cJSON_AddStringToObject(j, "typed", s.typedText.c_str());
        cJSON_AddStringToObject(j, "clipboard", s.clipboardText.c_str());
        cJSON_AddStringToObject(j, "pasted", s.pastedText.c_str());
        cJSON_AddStringToObject(j, "notice", s.notice.c_str());
        cJSON_AddStringToObject(j, "script", s.runningScript.c_str());
        cJSON_AddNumberToObject(j, "strokes", static_cast<double>(s.strokes.size()));
        cJSON_AddNumberToObject(j, "openApp", s.openApp);
        cJSON_AddNumberToObject(j, "videoClients", parts_.video->clientCount());
        cJSON_AddNumberToObject(j, "controlClients", parts_.control->clientCount());
        cJSON_AddNumberToObject(j, "framesSent", static_cast<double>(parts_.video->framesSent()));
        cJSON_AddNumberToObject(j, "framesEncoded", static_cast<double>(parts_.video->framesEncoded()));
        cJSON_AddNumberToObject(j, "orderId", static_cast<double>(parts_.control->lastOrderId()));
        cJSON* first = cJSON_AddArrayToObject(j, "firstMessages");
        for (const std::string& m : parts_.video->firstMessages())
            cJSON_AddItemToArray(first, cJSON_CreateString(m.c_str()));
        return Print(j);
    }
    if (command == "rotate") {
        const std::string value = NextWord(&rest);
        // Only digits and minus signs pass, so "-90" is accepted and "90x" is refused before atoi.
        if (value.empty() || value.find_first_not_of("0123456789-") != std::string::npos)
            return Fail("rotate N");
        state.SetRotate(std::atoi(value.c_str()));
        // The new resolution goes to every control client, and the reply reports how many received
        // it.
        return Ok(
            parts_.control->Broadcast(MakeTextEvent("resolution", MakeResolutionText(state.Snapshot()))));
    }
    if (command == "error") return Ok(parts_.control->Broadcast(MakeTextEvent("err", rest)));
    if (command == "close") {
        const std::string value = NextWord(&rest);
        // Without an argument, the order id last seen by the control server is used.
        const long long order = value.empty() ? parts_.control->lastOrderId() : std::atoll(value.c_str());
        return Ok(parts_.control->Broadcast(
            MakeTextEvent("close", "{\"nOrderID\":" + std::to_string(order) + "}")));
    }
    if (command == "clipboard") {
        state.SetClipboard(rest);
        cJSON* j = cJSON_CreateObject();
        // cJSON escapes the text, so quotes or backslashes keep the event's JSON valid.
        cJSON_AddStringToObject(j, "szText", rest.c_str());
        return Ok(parts_.control->Broadcast(MakeTextEvent("copy", Print(j))));
    }
    if (command == "event") {
        const std::string name = NextWord(&rest);
        if (name.empty()) return Fail("event NAME [TEXT]");
        return Ok(parts_.control->Broadcast(MakeTextEvent(name, rest)));
    }
    if (command == "drop") {
        const std::string what = NextWord(&rest);
        if (what == "control")
            parts_.control->DropClients();
        else if (what == "video")
            parts_.video->DropClients();
        else
            return Fail("drop control|video");
        return Ok();
    }
    if (command == "end") {
        parts_.video->EndStream();
        return Ok();
    }
    if (command == "fault") {
        const std::string code = NextWord(&rest), kind = NextWord(&rest);
        if (code.empty() || kind.empty()) return Fail("fault CODE CATEGORY");
        // Base 0 accepts decimal, hex with 0x, or octal with a leading 0.
        parts_.video->SendFault(static_cast<int32_t>(std::strtol(code.c_str(), nullptr, 0)),
                                static_cast<int32_t>(std::strtol(kind.c_str(), nullptr, 0)));
        return Ok();
    }
    if (command == "pause") {
        // The first word is skipped unchecked; only an exact "on" pauses, and anything else
        // resumes.
        NextWord(&rest);  // "video"
        parts_.video->SetPaused(NextWord(&rest) == "on");
        return Ok();
    }
    if (command == "hold") {
        parts_.control->SetHoldConnection(NextWord(&rest) == "on");
        return Ok();
    }
    if (command == "calls") {
        // A missing number parses as 0, which lists every retained call.
        const uint64_t since = std::strtoull(NextWord(&rest).c_str(), nullptr, 10);
        cJSON* j = cJSON_CreateObject();
        cJSON_AddNumberToObject(j, "last", static_cast<double>(parts_.log->last()));
        cJSON* calls = cJSON_AddArrayToObject(j, "calls");
        for (const CallRecord& r : parts_.log->Since(since)) cJSON_AddItemToArray(calls, CallJson(r));
        return Print(j);
    }
    if (command == "wait") {
        std::string fn = NextWord(&rest);
        const uint64_t since = std::strtoull(NextWord(&rest).c_str(), nullptr, 10);
        const uint32_t timeout = static_cast<uint32_t>(std::strtoul(NextWord(&rest).c_str(), nullptr, 10));
        // "*" means any function name, which WaitFor takes as an empty name.
        if (fn == "*") fn.clear();
        CallRecord found;
        // Waits are capped at 60 s, so one request holds its connection no longer than that.
        if (!parts_.log->WaitFor(fn, since, timeout > 60000 ? 60000 : timeout, &found))
            return Fail("timeout");
        cJSON* j = CallJson(found);
        cJSON_AddTrueToObject(j, "ok");
        return Print(j);
    }
    if (command == "frame") {
        // The path is the whole remainder, so it may contain blanks.
        return WriteFileBytes(rest, parts_.video->lastFrame()) ? Ok() : Fail("no frame or cannot write");
    }
    if (command == "screen") {
        std::string path = NextWord(&rest);
        // Here the path is one word. Width and height go through atoi, so missing values become 0.
        const int w = std::atoi(NextWord(&rest).c_str()), h = std::atoi(NextWord(&rest).c_str());
        return WriteFileBytes(path, parts_.actions->ScreenPng(w, h)) ? Ok() : Fail("cannot write");
    }
    if (command == "put") {
        const std::string path = NextWord(&rest);
        // Everything after the path word becomes the file's content.
        return parts_.actions->disk().Write(path, rest) ? Ok() : Fail("cannot write " + path);
    }
    if (command == "file") {
        std::string bytes;
        if (!parts_.actions->disk().Read(NextWord(&rest), &bytes)) return Fail("no such file");
        cJSON* j = cJSON_CreateObject();
        cJSON_AddTrueToObject(j, "ok");
        // Base64 lets binary contents travel inside the JSON string.
        cJSON_AddStringToObject(j, "base64", standin::Base64Encode(bytes).c_str());
        return Print(j);
    }
    if (command == "store") {
        cJSON* j = cJSON_CreateObject();
        cJSON_AddNumberToObject(j, "objects",
                                parts_.store ? static_cast<double>(parts_.store->objectCount()) : 0);
        cJSON_AddNumberToObject(j, "uploads",
                                parts_.store ? static_cast<double>(parts_.store->uploadCount()) : 0);
        cJSON_AddNumberToObject(j, "installs", static_cast<double>(parts_.actions->disk().installCount()));
        return Print(j);
    }
    if (command == "quit") {
        // Only signals the event and replies; the connection stays open.
        SetEvent(quit_);
        return Ok();
    }
    return Fail("unknown command");
}

}  // namespace phone
