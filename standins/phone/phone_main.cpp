// The simulated cloud phone: serves its screen as a video stream and its control channel on
// 127.0.0.1, and takes test commands on a third port (see command_server.h).
//
//   phone.exe [--video-port N] [--control-port N] [--command-port N] [--files-port N] [--fps N]
//             [--quality N] [--size WxH] [--ports-file PATH] [--log PATH]
//             [--agent HOST:PORT [--agent-id ID] [--agent-name NAME] [--agent-group GROUP]]
// Port 0 (the default) picks a free port; the chosen ports are printed and, with --ports-file,
// written as {"video":N,"control":N,"command":N,"files":N}. The files port serves the object
// store (file_server.h). With --agent the phone's automation agent connects to the program's
// agent port, registers (again whenever the connection is lost), takes scripts and shows the
// running script's name on the screen. The program runs until the command "quit".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <string>
#include <thread>

#include "agent/agent_client.h"

#include "call_log.h"
#include "command_server.h"
#include "control_server.h"
#include "file_server.h"
#include "image_codec.h"
#include "phone_actions.h"
#include "phone_state.h"
#include "protocol/net_io.h"
#include "video_server.h"

namespace {

struct Options {
    uint16_t videoPort = 0, controlPort = 0, commandPort = 0, filesPort = 0;
    int fps = 30, quality = 80;
    int width = 720, height = 1280;
    std::wstring portsFile, logFile;
    std::string agentAddress;  // "" = no agent
    phone::AgentIdentity agent;
};

std::string Utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    return out;
}

// Keeps the agent registered with the program while the phone runs.
void RunAgent(const Options& o, phone::PhoneState& state, const std::atomic<bool>& quitting) {
    std::string host;
    uint16_t port = 0;
    if (!standin::ParseHostPort(o.agentAddress, &host, &port)) return;
    phone::AgentClient agent(o.agent);
    agent.SetScriptHandler([&state](int command, const std::string& name, const std::string&) {
        if (command == 1 || command == 4) state.SetRunningScript(name);           // load, resume
        if (command == 2 || command == 5) state.SetRunningScript(std::string());  // stop, remove
    });
    while (!quitting) {
        if (!agent.Connected()) agent.Connect(host, port, 1000);
        for (int i = 0; i < 10 && !quitting; ++i) Sleep(50);
    }
}

bool ParseOptions(int argc, wchar_t** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring name = argv[i];
        if (i + 1 >= argc) return false;
        const wchar_t* value = argv[++i];
        const long number = wcstol(value, nullptr, 10);
        if (name == L"--video-port")
            o->videoPort = static_cast<uint16_t>(number);
        else if (name == L"--control-port")
            o->controlPort = static_cast<uint16_t>(number);
        else if (name == L"--command-port")
            o->commandPort = static_cast<uint16_t>(number);
        else if (name == L"--files-port")
            o->filesPort = static_cast<uint16_t>(number);
        else if (name == L"--fps")
            o->fps = static_cast<int>(number);
        else if (name == L"--quality")
            o->quality = static_cast<int>(number);
        else if (name == L"--ports-file")
            o->portsFile = value;
        else if (name == L"--log")
            o->logFile = value;
        else if (name == L"--agent")
            o->agentAddress = Utf8(value);
        else if (name == L"--agent-id")
            o->agent.deviceId = Utf8(value);
        else if (name == L"--agent-name")
            o->agent.deviceName = Utf8(value);
        else if (name == L"--agent-group")
            o->agent.group = Utf8(value);
        else if (name == L"--size") {
            if (swscanf(value, L"%dx%d", &o->width, &o->height) != 2) return false;
        } else
            return false;
    }
    if (o->width < 90 || o->height < 160 || o->width > 2160 || o->height > 3840 || o->width > o->height)
        return false;
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        fprintf(stderr,
                "usage: phone.exe [--video-port N] [--control-port N] [--command-port N] [--files-port N]\n"
                "                 [--fps N] [--quality N] [--size WxH (portrait)] [--ports-file PATH] [--log "
                "PATH]\n"
                "                 [--agent HOST:PORT [--agent-id ID] [--agent-name NAME] [--agent-group "
                "GROUP]]\n");
        return 2;
    }
    standin::WinsockScope winsock;
    phone::GdiplusScope gdiplus;
    if (!winsock.ok() || !gdiplus.ok()) {
        fprintf(stderr, "phone: cannot start Winsock or GDI+\n");
        return 1;
    }
    phone::PhoneState state(options.width, options.height);
    phone::CallLog log(options.logFile);
    phone::FileServer files;
    phone::PhoneActions actions(state, &files);
    phone::VideoServer video(state, options.fps, options.quality);
    phone::ControlServer control(state, actions, log);

    uint16_t videoPort = 0, controlPort = 0, commandPort = 0, filesPort = 0;
    int error = 0;
    if (!files.Start(options.filesPort, &filesPort, &error) ||
        !video.Start(options.videoPort, &videoPort, &error) ||
        !control.Start(options.controlPort, &controlPort, &error)) {
        fprintf(stderr, "phone: cannot listen (error %d)\n", error);
        return 1;
    }
    phone::PhoneParts parts{&state, &actions, &log, &video, &control, videoPort, controlPort, 0, &files};
    phone::CommandServer commands(parts);
    if (!commands.Start(options.commandPort, &commandPort, &error)) {
        fprintf(stderr, "phone: cannot listen for commands (error %d)\n", error);
        return 1;
    }
    const std::string ports = commands.Execute("ports");
    if (!options.portsFile.empty()) {
        // Written to a side name and renamed, so a reader never sees half a file.
        const std::wstring partial = options.portsFile + L".part";
        FILE* f = _wfopen(partial.c_str(), L"wb");
        if (f) {
            fputs(ports.c_str(), f);
            fclose(f);
            MoveFileExW(partial.c_str(), options.portsFile.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
    }
    printf("phone: video 127.0.0.1:%u control 127.0.0.1:%u commands 127.0.0.1:%u files 127.0.0.1:%u\n",
           videoPort, controlPort, commandPort, filesPort);
    fflush(stdout);

    std::atomic<bool> quitting{false};
    std::thread agentThread;
    if (!options.agentAddress.empty()) {
        if (options.agent.deviceId.empty()) options.agent.deviceId = "phone-" + std::to_string(commandPort);
        if (options.agent.deviceName.empty()) options.agent.deviceName = options.agent.deviceId;
        agentThread = std::thread([&] { RunAgent(options, state, quitting); });
    }

    WaitForSingleObject(commands.quitEvent(), INFINITE);
    quitting = true;
    if (agentThread.joinable()) agentThread.join();
    commands.Stop();
    control.Stop();
    video.Stop();
    files.Stop();
    return 0;
}
