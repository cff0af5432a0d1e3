/*
 * Turns console command texts into completed JSON for the media and object-storage libraries, and
 * turns their callbacks into console texts. HandleShellCommand parses a command, adds the window's
 * launch values and, for push and install, asks storage for an address; when there is none it
 * uploads first, and OnUploadState later resumes the transfer from the saved pending command.
 * OnTransferResult reports the outcome, downloads a pulled file from the returned address and ends
 * the pending transfer. The pending command and its text are shared across these threads under
 * pendingLock_.
 */
#include "tools/shell_command.h"

#include <memory>

#include "common/launch_params.h"
#include "common/folder_tree.h"
#include "common/json.h"
#include "common/main_log.h"
#include "common/program_dir.h"
#include "common/thread_start.h"
#include "interfaces/console_messages.h"
#include "scripts/http.h"

namespace {

// Longest wait for a console that is alive but not answering.
constexpr UINT kConsoleSendTimeoutMs = 5000;
constexpr unsigned kDownloadTimeoutMs = 30000;

// Guards g_nextTaskId, since command threads may take numbers at the same time.
std::mutex g_taskIdLock;
int g_nextTaskId = 10000;

// A JSON object, or null for anything else (text after the object included).
JsonPtr ParseObject(const std::string& text) {
    JsonPtr j = ParseJson(text);
    // Arrays, numbers and parse failures all become null, so callers test only for null.
    if (!cJSON_IsObject(j.get())) j.reset();
    return j;
}

// The program's members go last and are the only ones of their names: a console text that
// carried one of them already would otherwise hand the libraries two values for one key.
void Replace(cJSON* object, const char* name, cJSON* item) {
    while (cJSON_GetObjectItem(object, name)) cJSON_DeleteItemFromObject(object, name);
    cJSON_AddItemToObject(object, name, item);
}

void Log(const std::string& text) {
    if (CMainLog* log = CMainLog::Get()) log->WriteText(text);
}

// A missing path reads as INVALID_FILE_ATTRIBUTES and counts as no folder.
bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int NextShellTaskId() {
    std::lock_guard<std::mutex> hold(g_taskIdLock);
    // Post-increment: the first call answers 10000, the second 10001.
    return g_nextTaskId++;
}

std::string FileNameOfPath(const std::string& path) {
    // A slash is never part of a double-byte character; a backslash may be its trail byte.
    const size_t slash = path.rfind('/');
    // Example: "x/y\\z.apk" has its last '/' at index 1, so the answer is "y\\z.apk", backslash
    // included.
    if (slash != std::string::npos) return path.substr(slash + 1);
    const std::string folder = FolderOfPath(path);
    // FolderOfPath keeps the separator, so its length is where the name starts: "C:\\a\\b.txt"
    // gives "C:\\a\\" (5 bytes) and "b.txt".
    return path.substr(folder.size());
}

CShellCommand::CShellCommand(IShellMediaPort& media, IShellObsPort& obs, CShellContext& context)
    : media_(media), obs_(obs), context_(context) {}

void CShellCommand::StartHandler(const std::string& text) {
    // The lambda captures this and a copy of text, so the caller's string may go at once; the
    // object must outlive the thread.
    StartDetachedThread([this, text] { HandleShellCommand(text); });
}

void CShellCommand::SetPending(const std::string& command, const std::string& json) {
    std::lock_guard<std::mutex> hold(pendingLock_);
    pendingCmd = command;
    pendingJson = json;
}

void CShellCommand::ClearPending() {
    SetPending(std::string(), std::string());
}

void CShellCommand::PendingTransfer(std::string& command, std::string& json) const {
    std::lock_guard<std::mutex> hold(pendingLock_);
    command = pendingCmd;
    json = pendingJson;
}

void CShellCommand::HandleShellCommand(const std::string& text) {
    const ShellContextValues context = context_.Get();
    // Reads a snapshot of the context, so a window closing during the call is not seen until the
    // next call.
    if (!context.videoControlExists) return;
    JsonPtr command = ParseObject(text);
    std::string adbCmd;
    if (!command || !JsonTextIfPresent(command.get(), "adbCmd", adbCmd)) return;
    Log("shell command: " + text);

    // Only a push, install or pull pending is ended; a shell command leaves the pending transfer
    // as it is.
    if (adbCmd == "cancel") {
        std::string pending, json;
        {
            std::lock_guard<std::mutex> hold(pendingLock_);
            pending = pendingCmd;
            json = pendingJson;
            if (pending == "push" || pending == "install" || pending == "pull") {
                pendingCmd.clear();
                pendingJson.clear();
            }
        }
        // A pull has nothing uploading, so it is only forgotten and the media library is not told.
        if (pending == "push" || pending == "install") obs_.CancelUploadAdbFile(json);
        return;
    }

    cJSON* object = command.get();
    const double orderId = OrderIdForJson(context.nOrderID);
    // Every command that reaches this point uses up one task number, including an adbCmd that
    // matches no branch below and is then dropped.
    Replace(object, "nTaskID", cJSON_CreateNumber(NextShellTaskId()));
    Replace(object, "nOrderID", cJSON_CreateNumber(orderId));
    Replace(object, "token", cJSON_CreateString(context.szDeviceSigner.c_str()));
    Replace(object, "PostFolderName", cJSON_CreateString(context.PostFolderName.c_str()));
    Replace(object, "OrderId", cJSON_CreateNumber(orderId));
    Replace(object, "UCID", cJSON_CreateString(context.szUCID.c_str()));
    std::string srcPath;
    if (JsonTextIfPresent(object, "srcPath", srcPath))
        Replace(object, "resName", cJSON_CreateString(FileNameOfPath(srcPath).c_str()));
    if (adbCmd == "shell") {
        Replace(object, "isRooted", cJSON_CreateTrue());
        Replace(object, "isNeedResultMsg", cJSON_CreateTrue());
    }
    // The pending text is saved without obsUrl; each later step adds the address to a fresh copy.
    const std::string completed = PrintCompact(object);

    if (adbCmd == "push" || adbCmd == "install") {
        // Saved before asking for an address, so that a cancel or an upload callback arriving in
        // between finds it.
        SetPending(adbCmd, completed);
        JsonPtr answer = ParseObject(obs_.GetAdbFileUrl(completed));
        std::string obsUrl;
        if (answer) JsonTextIfPresent(answer.get(), "obsUrl", obsUrl);
        if (obsUrl.empty()) {
            // The upload's answer is not read here; success or failure comes back only through
            // OnUploadState.
            obs_.UploadAdbFile(completed);  // continues in OnUploadState
            return;
        }
        Replace(object, "obsUrl", cJSON_CreateString(obsUrl.c_str()));
        const std::string withUrl = PrintCompact(object);
        if (adbCmd == "push")
            media_.AdbPush(withUrl);
        else
            media_.AdbInstall(withUrl);
    } else if (adbCmd == "pull") {
        SetPending(adbCmd, completed);
        // Pull needs no upload; the pending text keeps srcPath for the download in
        // OnTransferResult.
        media_.AdbPull(completed);
    } else if (adbCmd == "shell") {
        media_.AdbShell(completed);
    }
}

void CShellCommand::OnUploadState(const std::string& text) {
    JsonPtr state = ParseObject(text);
    cJSON* stateItem = state ? cJSON_GetObjectItem(state.get(), "nUploadState") : nullptr;
    if (!cJSON_IsNumber(stateItem)) return;
    const double value = stateItem->valuedouble;
    // 0 and -1 mean failure, 1 success, 2 progress; any other number is ignored.
    if (value == 0 || value == -1) {
        // A failed upload ends the transfer also when the window is gone; only the text needs it.
        ClearPending();
        if (context_.Get().screenWindowExists) SendToConsole("文件上传OBS失败");
        return;
    }
    // For success and progress the window must still exist; the pending transfer then stays until
    // OnTransferResult.
    if (!context_.Get().screenWindowExists) return;
    if (value == 1) {
        std::string command, json;
        PendingTransfer(command, json);
        // A cancel or a newer pull may have replaced the pending transfer, so an upload that
        // finishes late sends nothing.
        if (command != "push" && command != "install") return;
        JsonPtr pending = ParseObject(json);
        if (!pending) return;
        std::string obsUrl;
        // A state without obsUrl still resumes, with an empty address.
        JsonTextIfPresent(state.get(), "obsUrl", obsUrl);
        Replace(pending.get(), "obsUrl", cJSON_CreateString(obsUrl.c_str()));
        const std::string withUrl = PrintCompact(pending.get());
        if (command == "push")
            media_.AdbPush(withUrl);
        else
            media_.AdbInstall(withUrl);
    } else if (value == 2) {
        cJSON* percent = cJSON_GetObjectItem(state.get(), "nUploadProcessIndex");
        // cJSON's integer value of the number, so 42.7 shows as 42; a missing field shows 0.
        const int shown = cJSON_IsNumber(percent) ? percent->valueint : 0;
        SendToConsole("文件上传OBS中:" + std::to_string(shown) + "%");
    }
}

void CShellCommand::OnTransferResult(const std::string& text) {
    // With the window gone nothing is parsed or reported, but the pending transfer is still
    // cleared below.
    JsonPtr result = context_.Get().screenWindowExists ? ParseObject(text) : nullptr;
    std::string adbCmd, outcome;
    if (result && JsonTextIfPresent(result.get(), "adbCmd", adbCmd) &&
        JsonTextIfPresent(result.get(), "result", outcome)) {
        std::string desPath, obsUrl;
        JsonTextIfPresent(result.get(), "desPath", desPath);
        JsonTextIfPresent(result.get(), "obsUrl", obsUrl);
        SendToConsole(adbCmd + " " + desPath + " " + outcome);
        std::string command, json, srcPath;
        PendingTransfer(command, json);
        // Only a pull downloads, and only when its pending command is still there and names
        // srcPath, the local file to write.
        JsonPtr pending = adbCmd == "pull" && !json.empty() ? ParseObject(json) : nullptr;
        if (pending && JsonTextIfPresent(pending.get(), "srcPath", srcPath))
            DownloadPulledFile(srcPath, obsUrl);
    }
    // Runs on every path, so any result, even an unreadable one, ends the pending transfer.
    ClearPending();
}

void CShellCommand::DownloadPulledFile(const std::string& srcPath, const std::string& obsUrl) {
    // Cut at the last separator, "/" or "\\", that is not the trail byte of a double-byte
    // character; the folder is named without it.
    std::string folder = FolderOfPath(srcPath);
    // Drops the separator that FolderOfPath keeps, e.g. "D:\\out\\" becomes "D:\\out".
    if (!folder.empty()) folder.pop_back();
    if (!IsFolder(folder) && !MakeFolderTree(folder)) {
        SendToConsole("创建文件夹:" + folder + "失败");
        return;
    }
    SendToConsole("准备下载文件:" + obsUrl);
    // The download appends to a file that is there already. A failed download must not leave
    // behind an empty file that was not there before, and an empty address has nothing to fetch.
    const bool existed = GetFileAttributesA(srcPath.c_str()) != INVALID_FILE_ATTRIBUTES;
    unsigned code = 0;
    const bool ok = !obsUrl.empty() && CHttp::GetInstance().DownloadFile(obsUrl, srcPath, code, std::string(),
                                                                         kDownloadTimeoutMs, 0);
    // existed is read before the download starts, so a file that was there beforehand is never
    // deleted here.
    if (!ok && !existed) DeleteFileA(srcPath.c_str());
    SendToConsole(ok ? "文件下载成功" : "文件下载失败");
}

void CShellCommand::OnShellResult(const std::string& text) {
    // Texts from the shell library are forwarded only while the screen window exists.
    if (!context_.Get().screenWindowExists) return;
    JsonPtr result = ParseObject(text);
    std::string msg;
    if (result && JsonTextIfPresent(result.get(), "msg", msg)) SendToConsole(msg);
}

void CShellCommand::SendToConsole(const std::string& text) {
    const ShellContextValues context = context_.Get();
    // Rechecked on each send, because the console may close at any time.
    if (!context.consoleWindow || !IsWindow(context.consoleWindow)) return;
    COPYDATASTRUCT data = {};
    data.dwData = console_messages::kDataText;
    // Sent without a terminating zero; the console reads exactly cbData bytes.
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = const_cast<char*>(text.data());
    DWORD_PTR answer = 0;
    // A hung console must not hold a command or library thread for long.
    SendMessageTimeoutA(context.consoleWindow, WM_COPYDATA,
                        reinterpret_cast<WPARAM>(context.controllerWindow), reinterpret_cast<LPARAM>(&data),
                        SMTO_ABORTIFHUNG, kConsoleSendTimeoutMs, &answer);
}
