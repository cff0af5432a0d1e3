// After an edit of a document with faults: index the text again and carry the positions and
// saved positions over to the new index by the offsets of their elements.
#include <unordered_map>

#include "markup_engine.h"
#include "markup_savedpos.h"

// Returns result as is unless slot 0 carries kSlotIllFormed; otherwise it records the text offset
// of each live position, reparses, and gives each position the new slot that starts at that
// offset.
bool MarkupEngine::Done(CMarkup& m, bool result) {
    if (!(Slot(m, 0).flags & kSlotIllFormed)) return result;

    auto startOf = [&](int slot) {
        // Slot 0, out-of-range slots and released slots give -1, which slotAt turns into 0.
        if (slot <= 0 || slot >= m.nextFreeSlot_ || (Slot(m, slot).flags & kSlotReleased)) return -1;
        return Slot(m, slot).start;
    };
    const int parentStart = startOf(m.parentPos_);
    const int mainStart = startOf(m.mainPos_);
    const int childStart = startOf(m.childPos_);
    const int nodeType = m.nodeType_, nodeOffset = m.nodeOffset_, nodeLength = m.nodeLength_;
    std::vector<int> savedStarts;
    // Entries are flattened in map, bucket and entry order, and the carry-over loop below walks
    // the same order so savedStarts[i] matches its entry; an entry with slot 0 is recorded as 0.
    if (m.savedPosMaps_)
        for (auto& map : m.savedPosMaps_->maps)
            if (map)
                for (auto& bucket : map->buckets)
                    for (SavedPos& entry : bucket)
                        savedStarts.push_back(entry.slot ? startOf(entry.slot) : 0);

    const CString results = m.resultText_;  // the edit's own records, not the new parse's
    ParseDocument(m);
    m.resultText_ = results;

    std::unordered_map<int, int> byStart;
    for (int n = 1; n < m.nextFreeSlot_; ++n) byStart.emplace(Slot(m, n).start, n);
    auto slotAt = [&](int start) {
        if (start < 0) return 0;
        const auto it = byStart.find(start);
        return it == byStart.end() ? 0 : it->second;
    };
    const int main = slotAt(mainStart);
    int parent = slotAt(parentStart);
    // The parent follows the restored main element when the two disagree, which keeps main a child
    // of parentPos_.
    if (main && Slot(m, main).parent != parent) parent = Slot(m, main).parent;
    m.parentPos_ = parent;
    if (nodeType == CMarkup::TypeElement) {
        SetMainElem(m, main);
    } else {
        // A non-element node keeps its old type, offset and length, and keeps main only while main
        // still sits under the chosen parent.
        m.mainPos_ = main && Slot(m, main).parent == parent ? main : 0;
        m.nodeType_ = nodeType;
        m.nodeOffset_ = nodeOffset;
        m.nodeLength_ = nodeLength;
    }
    const int child = slotAt(childStart);
    m.childPos_ =
        child && m.nodeType_ == CMarkup::TypeElement && Slot(m, child).parent == m.mainPos_ ? child : 0;

    if (m.savedPosMaps_) {
        size_t i = 0;
        for (auto& map : m.savedPosMaps_->maps) {
            if (!map) continue;
            for (auto& bucket : map->buckets) {
                std::vector<SavedPos> kept;
                for (SavedPos& entry : bucket) {
                    const int start = savedStarts[i++];
                    // An entry saved with slot 0 stays as it was; any other entry is repointed at
                    // the slot found by offset, or dropped when no slot starts there.
                    if (start == 0 && entry.slot == 0) {
                        kept.push_back(entry);
                    } else if (const int slot = slotAt(start)) {
                        entry.slot = slot;
                        kept.push_back(entry);
                    }
                }
                bucket.swap(kept);
            }
        }
    }
    return result;
}
