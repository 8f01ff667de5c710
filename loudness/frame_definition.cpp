#include "frame_definition.h"

#include <cmath>

namespace orlavex {

void updateTruePeak(TruePeakState& state, double left, double right) {
    if (!std::isfinite(left) || !std::isfinite(right)) state.openBlockPeak = kNonFinitePeak;
    left = measurableSample(left);
    right = measurableSample(right);
    if (state.oversampling == 1) {
        const double m = std::fmax(std::fabs(left), std::fabs(right));
        if (m > state.openBlockPeak) state.openBlockPeak = m;
        return;
    }

    if (truePeakFramesInContext(state) > 0) {
        truePeakFrameInContext(state, left, right);
        return;
    }
    const int32_t p = (state.tpRingPos + 1) % kTruePeakTaps;
    state.tpRingPos = p;
    const double samples[2] = {left, right};
    for (int32_t c = 0; c < 2; ++c) {
        double* ring = state.tpHistory[c];
        ring[p] = samples[c];
        ring[p + kTruePeakTaps] = samples[c];
    }
    for (int32_t c = 0; c < 2; ++c) {
        const double* newest = state.tpHistory[c] + p + kTruePeakTaps;
        for (int32_t phase = 0; phase < state.oversampling; ++phase) {
            const double* taps = state.tpTaps[phase];
            double y = 0.0;
            for (int32_t k = 0; k < kTruePeakTaps; ++k) y += taps[k] * newest[-k];
            const double magnitude = std::fabs(y);
            if (magnitude > state.openBlockPeak) state.openBlockPeak = magnitude;
        }
    }
}

}  // namespace orlavex
