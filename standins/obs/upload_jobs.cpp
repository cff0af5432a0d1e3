/*
 * Runs each upload on a detached thread and reports its course as JSON state messages to the
 * single host callback. StartUpload records a Job in g_jobs under the request text before starting
 * the thread. CancelUploads raises the cancel flag of every Job under that text, and Run removes
 * its own entry when it ends. Fire serialises callback calls across threads with g_fireLock and
 * reads the callback at call time.
 */
#include "upload_jobs.h"

#include <cjson/cJSON.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "obs_store.h"

namespace obs {

namespace {

struct Job {
    std::atomic<bool> cancel{false};
};

std::atomic<obs_upload_callback> g_callback{nullptr};
std::mutex g_fireLock;  // callbacks one at a time
std::mutex g_jobsLock;
std::multimap<std::string, std::shared_ptr<Job>> g_jobs;

void Fire(int state, int percent, const std::string& url) {
    cJSON* j = cJSON_CreateObject();
    cJSON_AddNumberToObject(j, "nUploadState", state);
    cJSON_AddNumberToObject(j, "nUploadProcessIndex", percent);
    cJSON_AddStringToObject(j, "obsUrl", url.c_str());
    char* text = cJSON_PrintUnformatted(j);
    cJSON_Delete(j);
    {
        std::lock_guard<std::mutex> hold(g_fireLock);
        obs_upload_callback callback = g_callback.load();
        if (callback && text) callback(text);
    }
    cJSON_free(text);
}

void Run(const std::string& text, std::shared_ptr<Job> job) {
    FileRequest request;
    std::string bytes;
    if (!ReadRequest(text, &request) || !ReadLocalFile(request.srcPath, &bytes)) {
        // The states sent are: -1 here for a bad request or an unreadable file, 2 for progress, 0
        // for a store failure and 1 for done with the address.
        Fire(-1, 0, "");
    } else {
        bool cancelled = false;
        const std::string url = PutObject(
            StoreAddress(), Digest(bytes), request.name, bytes,
            [&](int percent) {
                if (!job->cancel) Fire(2, percent, "");
            },
            job->cancel, &cancelled);
        // Once a job is cancelled, no final state is sent at all, even when the store finished the
        // upload.
        if (!cancelled && !job->cancel) {
            if (url.empty())
                Fire(0, 0, "");
            else
                Fire(1, 100, url);
        }
    }
    std::lock_guard<std::mutex> hold(g_jobsLock);
    for (auto it = g_jobs.begin(); it != g_jobs.end(); ++it) {
        // The entry is matched by pointer, so only this job's entry is removed, not others started
        // with the same text.
        if (it->second == job) {
            g_jobs.erase(it);
            break;
        }
    }
}

}  // namespace

void SetUploadCallback(obs_upload_callback callback) {
    g_callback = callback;
}

bool StartUpload(const std::string& text) {
    auto job = std::make_shared<Job>();
    {
        std::lock_guard<std::mutex> hold(g_jobsLock);
        g_jobs.emplace(text, job);
    }
    std::thread([text, job] { Run(text, job); }).detach();
    FileRequest request;
    // The request is parsed again only for the return value. The thread is already running and
    // reports its own -1 when the request is bad.
    return ReadRequest(text, &request);
}

int CancelUploads(const std::string& text) {
    std::lock_guard<std::mutex> hold(g_jobsLock);
    int count = 0;
    auto range = g_jobs.equal_range(text);
    for (auto it = range.first; it != range.second; ++it, ++count) it->second->cancel = true;
    return count;
}

}  // namespace obs
