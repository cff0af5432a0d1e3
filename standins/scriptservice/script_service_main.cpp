// script_service.exe: the stand-in of both script services (public and enterprise) on 127.0.0.1,
// answering from a fixture folder and speaking the program's enterprise data cipher.
//
//   script_service.exe [--fixtures DIR] [--port N] [--port-file FILE] [--key TEXT]
//
//   --fixtures   the fixture folder (service_fixtures.h); default "scriptservice\" beside the program
//   --port       the port to listen on; default 0, a free one
//   --port-file  the port chosen is written there (under another name first, then renamed, so a
//                reader never sees half of it)
//   --key        the enterprise cipher key; default the program's built-in key
//
// Point the program at it with config\service.ini beside vidlomo.exe:
//   [Service]
//   PublicScriptService=http://127.0.0.1:PORT
//   EnterpriseService=http://127.0.0.1:PORT
// It runs until it is ended.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/thread_start.h"
#include "protocol/net_io.h"
#include "script_service.h"
#include "scripts/service_config.h"
#include "ui/code_page.h"

namespace {

std::wstring ExeFolder() {
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    const std::wstring text(path, n);
    return text.substr(0, text.rfind(L'\\') + 1);
}

bool WritePortFile(const std::wstring& portFile, uint16_t port) {
    const std::wstring partial = portFile + L".part";
    FILE* file = _wfopen(partial.c_str(), L"wb");
    if (!file) return false;
    fprintf(file, "%u", port);
    fclose(file);
    return MoveFileExW(partial.c_str(), portFile.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring fixtures = ExeFolder() + L"scriptservice\\";
    std::wstring portFile;
    std::string key = kDefaultEnterpriseCipherKey;
    unsigned port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring name = argv[i];
        if (name == L"--fixtures") {
            fixtures = argv[i + 1];
            if (!fixtures.empty() && fixtures.back() != L'\\' && fixtures.back() != L'/') fixtures += L'\\';
        } else if (name == L"--port-file") {
            portFile = argv[i + 1];
        } else if (name == L"--key") {
            key = code_page::WideToAnsi(argv[i + 1]);
        } else if (name == L"--port") {
            port = static_cast<unsigned>(wcstoul(argv[i + 1], nullptr, 10));
        } else {
            fwprintf(stderr, L"unknown option %ls\n", name.c_str());
            return 2;
        }
    }
    standin::WinsockScope winsock;
    uint16_t actualPort = 0;
    int error = 0;
    standin::SocketHandle listener = standin::ListenLoopback(static_cast<uint16_t>(port), &actualPort, &error);
    if (!winsock.ok() || !listener.valid()) {
        fwprintf(stderr, L"cannot listen on 127.0.0.1:%u (error %d)\n", port, error);
        return 1;
    }
    if (!portFile.empty() && !WritePortFile(portFile, actualPort)) return 1;
    fprintf(stdout, "script service on http://127.0.0.1:%u\n", actualPort);
    fflush(stdout);

    scriptservice::ScriptService service(
        scriptservice::Fixtures(code_page::WideToAnsi(fixtures), "http://127.0.0.1:" + std::to_string(actualPort)),
        key);
    for (;;) {
        const SOCKET s = accept(listener.get(), nullptr, nullptr);
        if (s == INVALID_SOCKET) continue;
        StartDetachedThread([&service, s] {
            standin::SocketHandle connection(s);
            service.Serve(s);
        });
    }
}
