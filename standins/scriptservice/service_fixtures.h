// The fixture folder the stand-in script service answers from. It is read again for every
// request, so a test may change it between requests.
//
//   FOLDER\service.json     {"scripts":[…], "recommend":[…], "market":[…], "datetime":"…"} (UTF-8)
//     scripts    objects as the public service's "Data" answer ("Id", "ScriptName", "Version",
//                "Introduce", "ScriptSize", "Date", "DownloadUrl", "Resolutions")
//     recommend  objects as the recommendation answer's elements ("Id", "ScriptVersion", "DownLoadUrl")
//     market     objects as the market answer's elements ("ScriptId", "ScriptName", "ScriptVersion", …)
//     datetime   the service time text (the current UTC time when absent)
//   FOLDER\packages\NAME    package files, served at /packages/NAME
//
// Every "{base}" in service.json becomes the service's own address ("http://127.0.0.1:PORT"), so
// download addresses can point at the packages. A missing or broken file offers nothing.
#pragma once

#include <string>

#include "common/json.h"

namespace scriptservice {

class Fixtures {
public:
    // `folder` ends in a backslash; `base` is the service's address without a trailing slash.
    Fixtures(std::string folder, std::string base);

    // The current service.json (an empty object when missing or broken).
    JsonPtr Load() const;
    // The bytes of FOLDER\packages\NAME; false when the name is not a plain file name or the file
    // cannot be read.
    bool ReadPackage(const std::string& name, std::string* bytes) const;

    const std::string& base() const { return base_; }

private:
    std::string folder_;
    std::string base_;
};

}  // namespace scriptservice
