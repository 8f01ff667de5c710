// The per-frame measuring loop: K-weighting, the 100 ms block check and the
// true-peak step, for a run of stereo frames.
#pragma once

#include <cstdint>

#include "measurement_state.h"
#include "true_peak.h"

namespace orlavex {

// The frames of a call that stays within the open block, takes no marked
// break and owes no restart's context, in one run. Returns true when the
// block closed (its true peak is still to be closed into the ring).
bool measureRunInBlock(MeasurementState& state, TruePeakState& peak, const float* left,
                       const float* right, int32_t frames);

// Any other call: in pieces that end at each 100 ms block boundary.
bool measureFramesInPieces(MeasurementState& state, TruePeakState& peak, const float* left,
                           const float* right, int32_t frames);

// Measures `frames` frames of `left` and `right`. Returns true when at least
// one 100 ms block was completed. Real-time safe: no allocation, no locks.
// Inline: the common call (within the open block, no break, no restart's
// context) goes from its caller to the kernels in one call.
inline bool measureFrames(MeasurementState& state, TruePeakState& peak, const float* left,
                          const float* right, int32_t frames) {
    if (frames <= 0) return false;
    if (peak.breakPending != 0 || frames > state.blockLength - state.blockFill ||
        truePeakFramesInContext(peak) != 0) [[unlikely]] {
        return measureFramesInPieces(state, peak, left, right, frames);
    }
    // Measured frames drop a flushed tail: the stream went on.
    peak.tailPeak = 0.0;
    // The count stays at kTruePeakPointDelay, where it ends.
    if (peak.sinceBreak != kTruePeakPointDelay) countTruePeakFrames(peak, frames);
    if (!measureRunInBlock(state, peak, left, right, frames)) return false;
    closeBlockPeak(peak);
    return true;
}

}  // namespace orlavex
