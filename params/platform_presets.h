// The 17 delivery-platform presets; they are also the plug-in's programs.
#pragma once

#include <cstdint>

#include "param_state.h"
#include "param_table.h"

namespace orlavex {

// How a platform treats a programme's loudness.
enum class NormalizationMode : uint32_t {
    DownOnly = 0,         // loud ones turned down, quiet ones left quiet
    UpAndDown = 1,        // turned down or up to the target
    TargetOnly = 2,       // judged by its distance from the target only
    NoNormalization = 3,  // played as delivered
};

struct PlatformPreset {
    const char* name;
    float target;   // LUFS
    float ceiling;  // dBTP
    NormalizationMode mode;
    float tolerance;          // LU
    float loudMasterCeiling;  // dBTP when negative; 0 = none
};

extern const PlatformPreset platformPresets[kPlatformCount];

// [any]
inline bool isPlatformIndex(int32_t index) {
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(kPlatformCount);
}

// [control] (and creation). Stores the platform and sets Platform and, except
// for Custom, Target and TP Ceiling. Never calls the host.
void selectPlatform(ParamState& params, int32_t index);

}  // namespace orlavex
