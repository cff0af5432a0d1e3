/*
 * Keeps the simulated phone's files and installed package names in memory behind one mutex. Files
 * live in a sorted map keyed by normalized path. A folder exists only as a name in the folder set
 * or as a prefix of some stored path. Public members normalize the path and take the lock before
 * calling IsFolderLocked, which relies on the lock already being held. Install records a package
 * name and a count; it keeps none of the bytes.
 */
#include "phone_files.h"

#include <cctype>

namespace phone {

PhoneFiles::PhoneFiles() {
    for (const char* folder : {"/sdcard/Alarms", "/sdcard/DCIM", "/sdcard/Download", "/sdcard/Movies",
                               "/sdcard/Music", "/sdcard/Pictures", "/data/local/tmp", "/system/bin"})
        folders_.insert(folder);
    files_["/sdcard/notes.txt"] = "simulated phone file /sdcard/notes.txt\n";
    for (const char* package : {"com.android.settings", "com.android.chrome", "com.android.camera2"})
        packages_.insert(package);
}

// Collapses runs of '/' and trims trailing ones but keeps a lone "/", so "/sdcard//DCIM/" becomes
// "/sdcard/DCIM"; "." and ".." are left as they are.
std::string PhoneFiles::Normal(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;  // "//" reads as "/"
        out += c;
    }
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// The caller must hold lock_. The map is sorted, so any file keys under "path/" form one run, and
// lower_bound lands on the first of them if there are any.
bool PhoneFiles::IsFolderLocked(const std::string& path) const {
    if (path == "/") return true;
    if (folders_.count(path)) return true;
    const std::string prefix = path + "/";
    for (const std::string& folder : folders_)
        if (folder.compare(0, prefix.size(), prefix) == 0) return true;
    auto it = files_.lower_bound(prefix);
    return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

bool PhoneFiles::Write(const std::string& path, const std::string& bytes) {
    // Checked before normalizing, so "/a/" fails here even though Normal would trim it.
    if (path.empty() || path[0] != '/' || path.back() == '/') return false;
    const std::string p = Normal(path);
    std::lock_guard<std::mutex> hold(lock_);
    // A folder path cannot be overwritten, but an existing file is replaced. The loop below checks
    // each ancestor: "/a/b/c" checks "/a" and then "/a/b".
    if (IsFolderLocked(p)) return false;
    // A parent that is a file cannot hold anything.
    for (size_t slash = p.find('/', 1); slash != std::string::npos; slash = p.find('/', slash + 1))
        if (files_.count(p.substr(0, slash))) return false;
    files_[p] = bytes;
    return true;
}

// Folders are not files, so reading one returns false; *bytes is untouched on failure.
bool PhoneFiles::Read(const std::string& path, std::string* bytes) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = files_.find(Normal(path));
    if (it == files_.end()) return false;
    *bytes = it->second;
    return true;
}

bool PhoneFiles::IsFolder(const std::string& path) const {
    std::lock_guard<std::mutex> hold(lock_);
    return IsFolderLocked(Normal(path));
}

bool PhoneFiles::List(const std::string& path, std::vector<std::string>* names) const {
    const std::string p = Normal(path);
    std::lock_guard<std::mutex> hold(lock_);
    names->clear();
    if (files_.count(p)) {
        names->push_back(p.substr(p.rfind('/') + 1));
        return true;
    }
    if (!IsFolderLocked(p)) return false;
    // The root's prefix is "/" itself, so "/sdcard/DCIM" lists under "/" as "sdcard".
    const std::string prefix = p == "/" ? "/" : p + "/";
    std::set<std::string> found;
    // Skips the path itself and anything outside it, and cuts the rest at its next '/', so only
    // direct children are named; the set removes duplicates and sorts.
    auto add = [&](const std::string& full) {
        if (full.size() <= prefix.size() || full.compare(0, prefix.size(), prefix) != 0) return;
        const std::string rest = full.substr(prefix.size());
        found.insert(rest.substr(0, rest.find('/')));
    };
    for (const std::string& folder : folders_) {
        add(folder);
        // Parents of made folders show up in their own parents.
        for (size_t slash = folder.find('/', 1); slash != std::string::npos;
             slash = folder.find('/', slash + 1))
            add(folder.substr(0, slash));
    }
    for (const auto& file : files_) add(file.first);
    names->assign(found.begin(), found.end());
    return true;
}

std::string PhoneFiles::Install(const std::string& fileName, const std::string& bytes) {
    std::string package;
    // Only the first "package=" counts, and only when it starts the bytes or a line; its value
    // runs to the next CR or LF.
    const size_t mark = bytes.find("package=");
    if (mark != std::string::npos && (mark == 0 || bytes[mark - 1] == '\n')) {
        const size_t end = bytes.find_first_of("\r\n", mark);
        package = bytes.substr(mark + 8, end == std::string::npos ? std::string::npos : end - mark - 8);
    }
    if (package.empty()) {
        // Drops the text from the last dot on (a name without a dot is kept whole) and turns every
        // non-alphanumeric byte into '_': "x.y.apk" gives "com.simulated.x_y".
        std::string base = fileName.substr(0, fileName.rfind('.'));
        for (char& c : base) c = isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(tolower(c)) : '_';
        package = "com.simulated." + (base.empty() ? std::string("app") : base);
    }
    std::lock_guard<std::mutex> hold(lock_);
    packages_.insert(package);
    // Counts every call, so installing the same package twice adds one name but two installs.
    ++installs_;
    return package;
}

std::vector<std::string> PhoneFiles::Packages() const {
    std::lock_guard<std::mutex> hold(lock_);
    return std::vector<std::string>(packages_.begin(), packages_.end());
}

size_t PhoneFiles::installCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return installs_;
}

}  // namespace phone
