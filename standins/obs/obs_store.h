// The object store as this library sees it: its address, the local file behind a request, and
// the store's two requests (find by digest, upload).
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace obs {

// KVOBS_STORE, else [store] url of KVAppObsManager.ini beside the library; "" when neither.
std::string StoreAddress();

// What a request text names: the file's path and the object's name.
struct FileRequest {
    std::string srcPath;  // ANSI
    std::string name;     // "resName", else the file name of srcPath
};
bool ReadRequest(const std::string& text, FileRequest* request);

// Reads a whole file (ANSI path); false when it cannot be read or holds more than 64 MiB.
bool ReadLocalFile(const std::string& path, std::string* bytes);
std::string Digest(const std::string& bytes);

// The address of an object with that digest, or "" (none, or store unreachable).
std::string FindObject(const std::string& store, const std::string& digest);

// Uploads; `progress` gets percents. Returns the object's address, "" on failure; `cancelled`
// tells a stop through `cancel` from a failure.
std::string PutObject(const std::string& store, const std::string& digest, const std::string& name,
                      const std::string& bytes, const std::function<void(int percent)>& progress,
                      const std::atomic<bool>& cancel, bool* cancelled);

}  // namespace obs
