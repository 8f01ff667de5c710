// Selecting a platform: the platform in force, then Platform, Target and TP
// Ceiling written from its row.
#pragma once

#include <atomic>
#include <cstdint>

#include "param_state.h"
#include "param_values.h"
#include "platform_presets.h"

namespace orlavex {

// A selection on another control thread can overtake this one; the values
// are then written again for the platform in force, at most this many times
// in all (so a thread that others keep overtaking still returns), so that
// Platform, Target and TP Ceiling end up of one platform.
inline constexpr int32_t kSelectionRounds = 4;

// [control] selectPlatform with `afterPlatformShown()` run in each round
// after Platform is written and before Target and TP Ceiling are (tests
// overtake the selection there).
template <class Hook>
void selectPlatformWith(ParamState& params, int32_t index, Hook&& afterPlatformShown) {
    if (!isPlatformIndex(index)) return;
    params.platformIndex.store(index, std::memory_order_relaxed);
    for (int32_t round = 0; round < kSelectionRounds; ++round) {
        const int32_t current = params.platformIndex.load(std::memory_order_relaxed);
        storePlainValue(params, ParamPlatform, static_cast<float>(current));
        afterPlatformShown();
        if (current != kCustomPlatform) {
            storePlainValue(params, ParamTarget, platformPresets[current].target);
            storePlainValue(params, ParamCeiling, platformPresets[current].ceiling);
        }
        if (params.platformIndex.load(std::memory_order_relaxed) == current) return;
    }
}

}  // namespace orlavex
