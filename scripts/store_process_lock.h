// The lock that the programs of one installation share around changes of the script store's files
// and package folders: a named mutex whose name comes from the store's list file, so stores of
// different program folders (the tests make many) never wait for each other.
#pragma once

#include <string>

#include "common/handle.h"

class CStoreProcessLock {
public:
    // Waits until no other thread or process holds the lock of the store whose list file is
    // `listFilePath`. A holder that ended without releasing it counts as released (the store
    // files are written whole, so nothing half-done is left behind). Re-entrant on one thread.
    explicit CStoreProcessLock(const std::string& listFilePath);
    ~CStoreProcessLock();
    CStoreProcessLock(const CStoreProcessLock&) = delete;
    CStoreProcessLock& operator=(const CStoreProcessLock&) = delete;

    // The mutex name for a list file: "Local\vidlomo_script_store_" + 16 hexadecimal digits of a
    // hash of the upper-cased path.
    static std::string NameFor(const std::string& listFilePath);

private:
    CHandle mutex_;
    bool held_ = false;
};
