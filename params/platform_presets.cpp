#include "platform_presets.h"

#include "param_values.h"

namespace orlavex {

namespace {
using M = NormalizationMode;
}  // namespace

const PlatformPreset platformPresets[kPlatformCount] = {
    {kPlatformNames[0], -14.0f, -1.0f, M::UpAndDown, 0.5f, -2.0f},
    {kPlatformNames[1], -11.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {kPlatformNames[2], -19.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {kPlatformNames[3], -16.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {kPlatformNames[4], -14.0f, -1.0f, M::DownOnly, 0.5f, 0.0f},
    {kPlatformNames[5], -14.0f, -2.0f, M::DownOnly, 0.5f, 0.0f},
    {kPlatformNames[6], -14.0f, -1.0f, M::DownOnly, 0.5f, 0.0f},
    {kPlatformNames[7], -18.0f, -1.0f, M::DownOnly, 0.5f, 0.0f},
    {kPlatformNames[8], -15.0f, -1.0f, M::DownOnly, 0.5f, 0.0f},
    {kPlatformNames[9], -14.0f, -1.0f, M::NoNormalization, 0.5f, 0.0f},
    {kPlatformNames[10], -10.5f, -1.0f, M::TargetOnly, 1.5f, 0.0f},
    {kPlatformNames[11], -16.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {kPlatformNames[12], -14.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {kPlatformNames[13], -23.0f, -1.0f, M::TargetOnly, 0.5f, 0.0f},
    {kPlatformNames[14], -24.0f, -2.0f, M::TargetOnly, 0.5f, 0.0f},
    {kPlatformNames[15], -9.0f, -0.3f, M::TargetOnly, 0.5f, 0.0f},
    // Custom keeps whatever Target and TP Ceiling are set.
    {kPlatformNames[16], 0.0f, 0.0f, M::TargetOnly, 0.5f, 0.0f},
};

namespace {

// A selection on another control thread can overtake this one; the values
// are then written again for the platform in force, a bounded number of
// times, so that Platform, Target and TP Ceiling end up of one platform.
constexpr int32_t kSelectionRounds = 4;

}  // namespace

void selectPlatform(ParamState& params, int32_t index) {
    if (!isPlatformIndex(index)) return;
    params.platformIndex.store(index, std::memory_order_relaxed);
    for (int32_t round = 0; round < kSelectionRounds; ++round) {
        const int32_t current = params.platformIndex.load(std::memory_order_relaxed);
        storePlainValue(params, ParamPlatform, static_cast<float>(current));
        if (current != kCustomPlatform) {
            storePlainValue(params, ParamTarget, platformPresets[current].target);
            storePlainValue(params, ParamCeiling, platformPresets[current].ceiling);
        }
        if (params.platformIndex.load(std::memory_order_relaxed) == current) return;
    }
}

}  // namespace orlavex
