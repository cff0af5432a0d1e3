// The exported functions: each checks its argument and answers with a small result text.
//
// Where the store is: the environment variable KVOBS_STORE, else the value "url" of the section
// [store] of "KVAppObsManager.ini" beside the library; an address "http://127.0.0.1:PORT" (the
// simulated phone's files port). Objects are keyed by the MD5 of their content.
// KVOBS_UPLOAD_DELAY_MS (environment, milliseconds) pauses after each 64 KiB piece: lets tests
// watch the progress and cancel an upload while it runs.
#include <cjson/cJSON.h>

#include <cstring>
#include <string>

#include "interfaces/obs_api.h"
#include "obs_store.h"
#include "upload_jobs.h"

namespace {

const char* Result(bool done, const char* why) {
    thread_local std::string text;
    text = done ? "{\"nResult\":1}" : std::string("{\"nResult\":0,\"szMsg\":\"") + why + "\"}";
    return text.c_str();
}

// {"obsUrl":url} into the caller's buffer, cut so that it always ends with a zero byte.
void WriteAnswer(char* out, const std::string& url) {
    cJSON* j = cJSON_CreateObject();
    cJSON_AddStringToObject(j, "obsUrl", url.c_str());
    char* text = cJSON_PrintUnformatted(j);
    cJSON_Delete(j);
    const std::string answer = text && strlen(text) < OBS_URL_BUFFER_SIZE ? text : "{\"obsUrl\":\"\"}";
    cJSON_free(text);
    memcpy(out, answer.c_str(), answer.size() + 1);
}

}  // namespace

extern "C" {

OBS_API void OBS_CALL RegUploadAdbFileCallback(obs_upload_callback callback) {
    obs::SetUploadCallback(callback);
}

OBS_API const char* OBS_CALL UploadAdbFile(const char* text) {
    if (!text) return Result(false, "no text");
    return Result(obs::StartUpload(text), "no srcPath");
}

OBS_API const char* OBS_CALL GetAdbFileUrl(const char* text, char* out) {
    if (!out) return Result(false, "no buffer");
    out[0] = '\0';
    obs::FileRequest request;
    std::string bytes;
    if (!text || !obs::ReadRequest(text, &request) || !obs::ReadLocalFile(request.srcPath, &bytes)) {
        WriteAnswer(out, "");
        return Result(false, "cannot read srcPath");
    }
    const std::string url = obs::FindObject(obs::StoreAddress(), obs::Digest(bytes));
    WriteAnswer(out, url);
    return Result(!url.empty(), "not stored");
}

OBS_API const char* OBS_CALL CancelUploadAdbFile(const char* text) {
    if (!text) return Result(false, "no text");
    return Result(obs::CancelUploads(text) > 0, "no such upload");
}

}  // extern "C"
