/*
 * Takes one stereo frame into the true peak, either as plain sample magnitudes or through the
 * history from which each channel's points are computed.
 */
#include "frame_definition.h"

#include <cmath>

namespace orlavex {

void updateTruePeak(TruePeakState& state, double left, double right) {
    state.tailPeak = 0.0;
    countTruePeakFrames(state, 1);
    // Tested on the raw samples, because measurableSample below would hide a non-finite one.
    if (!std::isfinite(left) || !std::isfinite(right)) {
        state.truePeakMax = kNonFinitePeak;
        state.openBlockPeak = kNonFinitePeak;
    }
    left = measurableSample(left);
    right = measurableSample(right);
    // Here the samples themselves are the points: 0.5 and -0.8 give m = 0.8.
    if (state.oversampling == 1) {
        const double m = std::fmax(std::fabs(left), std::fabs(right));
        if (m > state.openBlockPeak) state.openBlockPeak = m;
        if (m > state.truePeakMax) state.truePeakMax = m;
        return;
    }

    if (truePeakFramesInContext(state) > 0) {
        truePeakFrameInContext(state, left, right);
        return;
    }
    truePeakPushFrame(state, left, right);
    for (int32_t c = 0; c < 2; ++c) {
        truePeakPointsOfFrame(state, state.tpHistory.window[c] + state.tpFill - 1, c);
    }
}

}  // namespace orlavex
