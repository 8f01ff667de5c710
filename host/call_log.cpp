/*
 * Keeps host calls in one vector, with every access under one mutex.
 */
#include "call_log.h"

namespace vsthost {

void CallLog::record(const HostCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
}

std::vector<HostCall> CallLog::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void CallLog::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

std::vector<std::int32_t> CallLog::automatedIndices() const {
    std::vector<std::int32_t> indices;
    // calls() locks and returns a copy, so this loop runs unlocked; holding the non-recursive
    // mutex here would deadlock.
    for (const HostCall& c : calls()) {
        if (c.opcode == audioMasterAutomate) indices.push_back(c.index);
    }
    return indices;
}

}  // namespace vsthost
