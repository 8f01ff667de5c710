#include "platform_presets.h"

#include "../shell/plugin_instance.h"
#include "param_values.h"

namespace orlavex {

namespace {
using M = NormalizationMode;
}  // namespace

const PlatformPreset platformPresets[kPlatformCount] = {
    {"Spotify", -14.0f, -1.0f, M::UpAndDown, 0.5f, -2.0f},
    {"Spotify Loud", -11.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {"Spotify Quiet", -19.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {"Apple Music", -16.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {"YouTube / YT Music", -14.0f, -1.0f, M::DownOnly, 0.5f, 0.0f},
    {"Amazon Music", -14.0f, -2.0f, M::DownOnly, 0.5f, 0.0f},
    {"Tidal", -14.0f, -1.0f, M::DownOnly, 0.5f, 0.0f},
    {"Tidal Audiophile", -18.0f, -1.0f, M::DownOnly, 0.5f, 0.0f},
    {"Deezer", -15.0f, -1.0f, M::DownOnly, 0.5f, 0.0f},
    {"SoundCloud", -14.0f, -1.0f, M::NoNormalization, 0.5f, 0.0f},
    {"TikTok / IG Reels", -10.5f, -1.0f, M::TargetOnly, 1.5f, 0.0f},
    {"Apple Podcasts", -16.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {"Spotify Podcasts", -14.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {"Broadcast EBU R128", -23.0f, -1.0f, M::TargetOnly, 0.5f, 0.0f},
    {"US TV ATSC A/85", -24.0f, -2.0f, M::TargetOnly, 0.5f, 0.0f},
    {"CD / Club Master", -9.0f, -0.3f, M::TargetOnly, 0.5f, 0.0f},
    // Custom keeps whatever Target and TP Ceiling are set.
    {"Custom", 0.0f, 0.0f, M::TargetOnly, 0.5f, 0.0f},
};

void selectPlatform(PluginInstance& instance, int32_t index) {
    if (!isPlatformIndex(index)) return;
    instance.platformIndex.store(index, std::memory_order_relaxed);
    storePlainValue(instance, ParamPlatform, static_cast<float>(index));
    if (index == kCustomPlatform) return;
    storePlainValue(instance, ParamTarget, platformPresets[index].target);
    storePlainValue(instance, ParamCeiling, platformPresets[index].ceiling);
}

}  // namespace orlavex
