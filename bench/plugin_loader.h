// The benchmarks' host: orlavex.so loaded through the shared host library and
// driven through the AEffect only. The host callback does nothing (or only
// tells the time), so the figures are the plug-in's own cost.
#pragma once

#include <cstdint>

#include "aeffect.h"
#include "audio_blocks.h"
#include "plugin_library.h"
#include "test_signals.h"

namespace benchhost {

// A new instance of the plug-in ($ORLAVEX_PLUGIN, else the build tree's
// orlavex.so); aborts with a message when it cannot be loaded.
AEffect* createEffect();
// The same with Transport at "Reset on play" and a host whose transport plays
// throughout: every callback asks the host for its time info.
AEffect* createResetOnPlayEffect();
// The same with Transport at "While playing" (the transport plays, so it
// measures).
AEffect* createWhilePlayingEffect();
using vsthost::closeEffect;
using vsthost::setSampleRate;

// Stereo white noise, uniform in [-amplitude, amplitude), from a fixed seed.
using testsignals::StereoSignal;
inline StereoSignal noise(std::size_t frames, float amplitude, std::uint32_t seed = 1) {
    return testsignals::stereoNoise(frames, amplitude, seed);
}

// Feeds the signal through processReplacing in blocks of `blockSize` frames
// into separate output buffers.
inline void feed(AEffect* effect, const StereoSignal& signal, std::int32_t blockSize) {
    vsthost::feedBlocks(effect, signal.left.data(), signal.right.data(), signal.left.size(),
                        blockSize);
}

}  // namespace benchhost
