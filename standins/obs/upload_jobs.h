// Running uploads, keyed by the request text that started them, and the host's callback.
#pragma once

#include <string>

#include "interfaces/obs_api.h"

namespace obs {

void SetUploadCallback(obs_upload_callback callback);
// Starts an upload on a thread of its own. False when the text is not a request with "srcPath"
// (the callback then gets state -1 as well, from that thread).
bool StartUpload(const std::string& text);
// Raises the stop of every running upload started with exactly this text; how many.
int CancelUploads(const std::string& text);

}  // namespace obs
