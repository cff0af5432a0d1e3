// The simulated cloud phone: serves its screen as a video stream and its control channel on
// 127.0.0.1, and takes test commands on a third port (see command_server.h).
//
//   phone.exe [--video-port N] [--control-port N] [--command-port N] [--files-port N] [--fps N]
//             [--quality N] [--size WxH] [--ports-file PATH] [--log PATH]
// Port 0 (the default) picks a free port; the chosen ports are printed and, with --ports-file,
// written as {"video":N,"control":N,"command":N,"files":N}. The files port serves the object
// store (file_server.h). The program runs until the command "quit".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
};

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
                "PATH]\n");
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

    WaitForSingleObject(commands.quitEvent(), INFINITE);
    commands.Stop();
    control.Stop();
    video.Stop();
    files.Stop();
    return 0;
}
