// A record of the calls a plug-in makes back to its host, safe to append to
// from any host thread while another reads it.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "aeffect.h"

namespace vsthost {

struct HostCall {
    std::int32_t opcode;
    std::int32_t index;
    VstIntPtr value;
    bool ptrWasNull;
    float opt;
};

class CallLog {
  public:
    void record(const HostCall& call);
    // The calls since the last clear, in the order they came.
    std::vector<HostCall> calls() const;
    void clear();
    // Indices of the audioMasterAutomate calls since the last clear.
    std::vector<std::int32_t> automatedIndices() const;

  private:
    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
};

}  // namespace vsthost
