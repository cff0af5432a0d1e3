/*
 * Keeps per-endpoint faults in one map behind one mutex, so control requests that set or reset
 * them and serving threads that take them can run at once. Take falls back to "*" and counts
 * limited faults down.
 */
#include "service_faults.h"

namespace scriptservice {

bool IsFaultMode(const std::string& mode) {
    static const char* const kModes[] = {"status", "code",      "count", "stall",   "slow", "big",
                                         "html",   "truncated", "numbers", "empty", "badcipher"};
    for (const char* known : kModes)
        if (mode == known) return true;
    return false;
}

void FaultTable::Set(const std::string& endpoint, const Fault& fault) {
    std::lock_guard<std::mutex> hold(lock_);
    faults_[endpoint] = fault;
}

void FaultTable::Reset() {
    std::lock_guard<std::mutex> hold(lock_);
    faults_.clear();
}

Fault FaultTable::Take(const std::string& endpoint) {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = faults_.find(endpoint);
    if (found == faults_.end()) found = faults_.find("*");
    if (found == faults_.end()) return Fault();
    const Fault fault = found->second;
    // A fault with times 1 is returned once and erased; times 0 is never counted and stays until
    // Reset.
    if (fault.times > 0 && --found->second.times == 0) faults_.erase(found);
    return fault;
}

}  // namespace scriptservice
