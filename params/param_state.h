// The parameter state of an instance: every parameter's value in both forms,
// the selected platform and the two requests a control makes. Owned by
// params/; report/ writes the outputs into the same arrays.
#pragma once

#include <atomic>
#include <cstdint>

#include "param_table.h"

namespace orlavex {

struct ParamState {
    // Controls (0..6) are written by the control thread, outputs (7..80) by
    // the audio thread and by the measurement reset; both threads read.
    // Whole-word, sequentially consistent.
    std::atomic<float> plainValues[kParamCount];
    std::atomic<float> normValues[kParamCount];
    // Written: control thread (selectPlatform). Read: audio thread, without
    // ordering against other fields (relaxed).
    std::atomic<int32_t> platformIndex;
    // Control thread only: set while announceControls pushes the controls.
    bool notifying;
    // Stored by the control thread (the Reset button), consumed by the audio
    // thread with an exchange.
    std::atomic<uint32_t> resetRequested;
};

static_assert(std::atomic<float>::is_always_lock_free);
static_assert(std::atomic<int32_t>::is_always_lock_free);
static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(sizeof(std::atomic<float>) == 4);

}  // namespace orlavex
