// CStoreFile: one store file of the script side, read and written whole.
//
// Enciphered form (script, run-configuration, index and task files): the JSON document printed
// by the formatted printer, one zero byte, zero bytes up to a multiple of 8, Blowfish ECB under
// the store's key, written as two upper-case hexadecimal digits per byte, nothing else.
// Plain form (market file): the formatted JSON text alone.
//
// Reading takes the whole file (one that another program holds is waited for up to two
// seconds), converts hexadecimal pairs up to the end, deciphers, cuts at the first zero byte and
// parses. Nothing here fails loudly: what cannot be read loads as nothing.
//
// Damage. A file that exists but was not read whole (bad hexadecimal text, wrong key, not JSON,
// cut short, larger than kMaxFileBytes, or elements its store had to skip: NoteDamage) is copied
// aside to "<file>.damaged" in the same folder before the first save replaces or removes it.
// Copies are never overwritten: a later damaged file goes to "<file>.damaged.2", and so on up to
// kMaxDamagedCopies; with all of them taken the oldest copies stay and the save goes on. When a
// copy cannot be made (a full disk, a locked file), the save is refused and the file stays as it
// is. A missing or empty file has nothing to keep.
//
// Saving is atomic: the text goes to a temporary file in the same folder, is flushed to disk and
// then replaces the file in one step, so a process killed in the middle of a save leaves either
// the old file or the new one, whole (and, at worst, a stray temporary file "new….tmp" beside it).
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "common/json.h"

// The keys of the enciphered stores (ASCII).
constexpr const char kScriptStoreKey[] = "velmondra";  // Script.cfg, Scriptcfg.cfg, ScriptData.cfg
constexpr const char kTaskStoreKey[] = "pombrix";      // Task.cfg

enum class StoreLoadState {
    Missing,  // no file, or an empty one: nothing to lose
    Whole,    // read and parsed whole
    Partial,  // damaged, but the elements before the damage were recovered
    Damaged,  // nothing could be read
};

struct StoreLoadResult {
    StoreLoadState state = StoreLoadState::Missing;
    // The document; for Partial the array of the elements read before the damage; null for
    // Missing and Damaged.
    JsonPtr document;
};

class CStoreFile {
public:
    // Files larger than this are not read (taken as damaged): 256 MB, five times a store of
    // 100 000 scripts.
    static constexpr size_t kMaxFileBytes = 256u * 1024u * 1024u;
    // Appended to the file name of the copy of a damaged file.
    static constexpr const char kDamagedSuffix[] = ".damaged";
    static constexpr int kMaxDamagedCopies = 9;

    CStoreFile() = default;
    // `path`: ANSI path of the file. `key`: the store key; empty for the plain form.
    CStoreFile(std::string path, std::string key) : path_(std::move(path)), key_(std::move(key)) {}

    const std::string& path() const { return path_; }
    std::string damagedCopyPath() const { return path_ + kDamagedSuffix; }

    // Reads the file (see above). Remembers damage for the next save.
    StoreLoadResult Load();
    // The caller skipped elements of what Load returned: the file counts as damaged.
    void NoteDamage() { damaged_ = true; }

    // Loads a file that holds an array and hands every element to `take(element, damaged)`,
    // which returns false for an element it skips and may set `damaged` for one it took only in
    // part. A document that is no array, and any skip, count as damage.
    template <class Take>
    void LoadArray(Take take) {
        const StoreLoadResult loaded = Load();
        if (!loaded.document) return;
        if (!cJSON_IsArray(loaded.document.get())) {
            NoteDamage();
            return;
        }
        bool damaged = false;
        const cJSON* element = nullptr;
        cJSON_ArrayForEach(element, loaded.document.get()) {
            if (!take(element, damaged)) damaged = true;
        }
        if (damaged) NoteDamage();
    }
    bool damaged() const { return damaged_; }

    // Writes `document` (formatted printing) in place of the file; false when it could not be
    // written (the old file then stays).
    bool Save(const cJSON* document);
    // Removes the file (an empty store has no file); true when it is gone.
    bool Remove();

    // The file's text for a document, as Save writes it (the enciphered or the plain form).
    std::string Encode(const cJSON* document) const;
    // The document text inside a file's bytes: deciphered and cut at the first zero byte for the
    // enciphered form, the bytes themselves for the plain form. `whole` is false when the hexadecimal
    // text was not made of whole pairs of hexadecimal digits (what came before is still returned).
    std::string Decode(const std::string& fileBytes, bool* whole = nullptr) const;

private:
    // Copies a damaged file aside once; false when that failed and the file must not be touched.
    bool KeepDamagedCopy();

    std::string path_;
    std::string key_;
    bool damaged_ = false;  // the file on disk was not read whole
};

// The start of a JSON array text that breaks off or turns bad after some whole elements: those
// whole elements, as an array; null when the text does not begin an array or no
// element came through whole. Used by CStoreFile::Load; exposed for the tests.
JsonPtr RecoverArrayPrefix(const std::string& text);
