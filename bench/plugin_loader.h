// A lean VST 2 host for the benchmarks: loads orlavex.so with dlopen and
// drives instances through the AEffect only. The host callback does nothing,
// so the figures are the plug-in's own cost.
#pragma once

#include <cstdint>
#include <vector>

#include "aeffect.h"

namespace benchhost {

// The plug-in's entry point ($ORLAVEX_PLUGIN, else the build tree's orlavex.so).
AEffect* createEffect();
void closeEffect(AEffect* effect);
void setSampleRate(AEffect* effect, float rate);
// Plain value of an output from its normalized value and range.
float plainOutput(AEffect* effect, std::int32_t index, float min, float max);

// Stereo white noise, uniform in [-amplitude, amplitude], from a fixed seed.
struct StereoSignal {
    std::vector<float> left;
    std::vector<float> right;
};
StereoSignal noise(std::size_t frames, float amplitude, std::uint32_t seed = 1);

// Feeds the signal through processReplacing in blocks of `blockSize` frames
// into separate output buffers.
void feed(AEffect* effect, const StereoSignal& signal, std::int32_t blockSize);

}  // namespace benchhost
