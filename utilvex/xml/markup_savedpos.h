// Saved positions of CMarkup: named snapshots of the navigation positions, kept in numbered maps
// of hash buckets so that a caller can return to an element found earlier.
#pragma once

#include "utilvex/cstring.h"

#include <memory>
#include <vector>

struct SavedPos {
    enum Kind { Parent, Main, Child };
    CString name;
    int slot;  // the element stored: the child, the main or the parent position
    Kind kind;
};

struct SavedPosMap {
    explicit SavedPosMap(int bucketCount) : buckets(bucketCount > 0 ? bucketCount : 7) {}
    std::vector<std::vector<SavedPos>> buckets;
    int BucketOf(const wchar_t* name) const;
};

struct MarkupSavedPosMaps {
    std::vector<std::shared_ptr<SavedPosMap>> maps;  // by map number; null until first use
    MarkupSavedPosMaps() = default;
    MarkupSavedPosMaps(const MarkupSavedPosMaps& other);  // deep copy
    MarkupSavedPosMaps& operator=(const MarkupSavedPosMaps&) = delete;
    void ClearEntries();
};
