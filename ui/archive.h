// A zip archive read from memory or from a file: every entry is inflated when the archive opens,
// so later reads need no lock on the zip reader and a damaged entry is found (and logged) early.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace ui {

class CZipArchive {
public:
    // Opens an archive held in memory (the bytes are read during the call only). Entries that
    // cannot be inflated are skipped and logged. False when the data is no zip archive at all.
    bool OpenMemory(const void* data, size_t size);
    // Reads a file and opens it as above.
    bool OpenFile(const std::string& path);
    void Clear() { entries_.clear(); }

    // Entry by name: '\' and '/' are the same, Latin letters compared without case.
    bool Read(const std::string& name, std::string* content) const;
    bool Contains(const std::string& name) const;
    size_t EntryCount() const { return entries_.size(); }
    // Normalised names of all entries, sorted.
    std::vector<std::string> Names() const;

    // The key under which a name is stored: forward slashes, lower-case Latin letters, no "./".
    static std::string NormaliseName(const std::string& name);

private:
    std::map<std::string, std::string> entries_;  // normalised name -> inflated bytes
};

}  // namespace ui
