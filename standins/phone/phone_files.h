// The phone's small file system and its installed packages. Paths are absolute, '/'-separated,
// UTF-8; folders exist when they were made or hold a file. Every member may be called from any
// thread.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace phone {

class PhoneFiles {
public:
    // Starts with the usual folders of /sdcard, a notes file and a few system packages.
    PhoneFiles();

    // Stores a file (its parent folders come into being). False for a path that is not absolute,
    // ends in '/' or names an existing folder.
    bool Write(const std::string& path, const std::string& bytes);
    bool Read(const std::string& path, std::string* bytes) const;
    bool IsFolder(const std::string& path) const;
    // The names directly inside a folder, sorted; folders and files alike. False when the path is
    // neither a folder nor a file (a file lists as its own name).
    bool List(const std::string& path, std::vector<std::string>* names) const;

    // Records an install; the package name comes from a line "package=NAME" in the file, else from
    // the file name ("My App.apk" -> "com.simulated.my_app").
    std::string Install(const std::string& fileName, const std::string& bytes);
    std::vector<std::string> Packages() const;
    size_t installCount() const;

private:
    static std::string Normal(const std::string& path);
    bool IsFolderLocked(const std::string& path) const;

    mutable std::mutex lock_;
    std::map<std::string, std::string> files_;  // path -> bytes
    std::set<std::string> folders_;             // made explicitly
    std::set<std::string> packages_;
    size_t installs_ = 0;
};

}  // namespace phone
