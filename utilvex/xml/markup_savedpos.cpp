// Saved positions: SavePos, RestorePos and SetMapSize, and their upkeep when elements go away.
#include "markup_savedpos.h"

#include "markup_engine.h"

// Sums the name's code units and takes the remainder by the bucket count; for example "ab" gives
// 97 + 98 = 195, and 195 % 7 = 6 with the default seven buckets.
int SavedPosMap::BucketOf(const wchar_t* name) const {
    unsigned sum = 0;
    for (const wchar_t* p = name; *p; ++p) sum += static_cast<unsigned>(*p);
    return static_cast<int>(sum % buckets.size());
}

MarkupSavedPosMaps::MarkupSavedPosMaps(const MarkupSavedPosMaps& other) {
    // Each map is copied into a new SavedPosMap, so the copies share no buckets; null map numbers
    // stay null.
    for (const auto& map : other.maps) maps.push_back(map ? std::make_shared<SavedPosMap>(*map) : nullptr);
}

void MarkupSavedPosMaps::ClearEntries() {
    for (auto& map : maps)
        if (map)
            for (auto& bucket : map->buckets) bucket.clear();
}

namespace {

// Map numbers run from 0 to 0xFFFF. With create false nothing is allocated, and a missing
// container or map gives null. bucketCount only applies when the map is first made, so a later
// SetMapSize does not resize an existing map.
SavedPosMap* GetMap(MarkupSavedPosMaps*& maps, int number, bool create, int bucketCount = 7) {
    if (number < 0 || number > 0xFFFF) return nullptr;
    if (!maps) {
        if (!create) return nullptr;
        maps = new MarkupSavedPosMaps;
    }
    if (static_cast<int>(maps->maps.size()) <= number) {
        if (!create) return nullptr;
        maps->maps.resize(number + 1);
    }
    auto& map = maps->maps[number];
    if (!map && create) map = std::make_shared<SavedPosMap>(bucketCount);
    return map.get();
}

}  // namespace

bool CMarkup::SetMapSize(int nSize, int nMap) {
    if (!MarkupEngine::AllowsEdit(*this) || nSize <= 0) return false;
    return GetMap(savedPosMaps_, nMap, true, nSize) != nullptr;
}

bool CMarkup::SavePos(MCD_CSTR szPosName, int nMap) {
    if (!MarkupEngine::AllowsEdit(*this) || !szPosName.pcsz) return false;
    SavedPosMap* map = GetMap(savedPosMaps_, nMap, true);
    if (!map) return false;
    // The stored element is the child when there is one, else the main position if it is an
    // element, else the parent.
    SavedPos entry{CString(szPosName.pcsz), parentPos_, SavedPos::Parent};
    if (childPos_)
        entry = SavedPos{entry.name, childPos_, SavedPos::Child};
    else if (mainPos_ && nodeType_ == TypeElement)
        entry = SavedPos{entry.name, mainPos_, SavedPos::Main};
    auto& bucket = map->buckets[map->BucketOf(szPosName.pcsz)];
    // A name already in the bucket is overwritten, so each name holds one entry per map.
    for (SavedPos& old : bucket) {
        if (old.name == entry.name) {
            old = entry;
            return true;
        }
    }
    bucket.push_back(entry);
    return true;
}

bool CMarkup::RestorePos(MCD_CSTR szPosName, int nMap) {
    if (!MarkupEngine::AllowsEdit(*this) || !szPosName.pcsz) return false;
    SavedPosMap* map = GetMap(savedPosMaps_, nMap, false);
    if (!map) return false;
    for (const SavedPos& entry : map->buckets[map->BucketOf(szPosName.pcsz)]) {
        if (entry.name != szPosName.pcsz) continue;
        const int slot = entry.slot;
        // Entries that point at released or out-of-range slots fail instead of moving the
        // positions.
        if (slot < 0 || slot >= nextFreeSlot_ || (MarkupEngine::Slot(*this, slot).flags & kSlotReleased))
            return false;
        const int parent = slot ? MarkupEngine::Slot(*this, slot).parent : 0;
        switch (entry.kind) {
            // For a child entry, the child's parent becomes main and that parent's own parent
            // becomes parentPos_.
            case SavedPos::Child:
                parentPos_ = MarkupEngine::Slot(*this, parent).parent;
                MarkupEngine::SetMainElem(*this, parent);
                childPos_ = slot;
                break;
            case SavedPos::Main:
                parentPos_ = parent;
                MarkupEngine::SetMainElem(*this, slot);
                break;
            case SavedPos::Parent:
                parentPos_ = slot;
                MarkupEngine::SetMainElem(*this, 0);
                break;
        }
        return true;
    }
    return false;
}

void MarkupEngine::DropSavedPositions(CMarkup& m) {
    if (!m.savedPosMaps_) return;
    for (auto& map : m.savedPosMaps_->maps) {
        if (!map) continue;
        for (auto& bucket : map->buckets) {
            for (size_t i = 0; i < bucket.size();) {
                const int slot = bucket[i].slot;
                // Entries with slot 0 are kept; i advances only when nothing was erased, because
                // erase shifts the next entry into place i.
                if (slot && (Slot(m, slot).flags & kSlotReleased))
                    bucket.erase(bucket.begin() + static_cast<long>(i));
                else
                    ++i;
            }
        }
    }
}
