// The phone's test command port: one text command per line, one JSON answer line each. Lets
// tests and the run script act as the phone's user or its network:
//   ping | ports | state
//   rotate N                      turn the phone; reports {"rotate":N,...} to the libraries
//   error TEXT                    the library's error callback gets TEXT
//   close [ORDER]                 close notice {"nOrderID":ORDER} (default: the connected order)
//   clipboard TEXT                text copied on the phone: copy callback {"szText":TEXT}
//   event NAME [TEXT]             any event (conn, resolution, err, close, copy, cut,
//                                 inputstate, shell, pip, scanlocal) with TEXT
//   drop control | drop video     cut the connections without notice
//   end video                     end-of-stream record, then close the video connections
//   fault CODE CATEGORY           fault record on the video connections
//   pause video on|off            stop/resume sending frames
//   hold on|off                   do not / do answer InitControl with a connection
//   calls SINCE                   the calls with numbers above SINCE
//   wait FN SINCE TIMEOUT_MS      the first call FN ("*" = any) above SINCE, waiting for it
//   frame PATH                    writes the newest streamed JPEG frame to PATH
//   screen PATH [W H]             writes the upright screen as PNG to PATH
//   put PATH TEXT                 stores TEXT as a file of the phone's file system
//   file PATH                     {"ok":true,"base64":...} the bytes of a file of the phone
//   store                         {"objects":N,"uploads":N,"installs":N} object store and installs
//   quit                          ends the phone program
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "protocol/net_io.h"

namespace phone {

class PhoneState;
class PhoneActions;
class CallLog;
class VideoServer;
class ControlServer;
class FileServer;

struct PhoneParts {  // all borrowed
    PhoneState* state;
    PhoneActions* actions;
    CallLog* log;
    VideoServer* video;
    ControlServer* control;
    uint16_t videoPort, controlPort, commandPort;
    FileServer* store = nullptr;  // the object store; its port is the "files" port
};

class CommandServer {
public:
    explicit CommandServer(const PhoneParts& parts) : parts_(parts) {}
    ~CommandServer();
    CommandServer(const CommandServer&) = delete;
    CommandServer& operator=(const CommandServer&) = delete;

    bool Start(uint16_t port, uint16_t* actualPort, int* error);
    void Stop();
    void SetCommandPort(uint16_t port) { parts_.commandPort = port; }
    // Signalled by "quit".
    HANDLE quitEvent() const { return quit_; }

    // One command line in, one JSON answer out (also used by the phone's own console).
    std::string Execute(const std::string& line);

private:
    void AcceptLoop();

    PhoneParts parts_;
    standin::SocketHandle listener_;
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> running_{0};
    HANDLE quit_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

}  // namespace phone
