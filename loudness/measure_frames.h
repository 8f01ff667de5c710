// The per-frame measuring loop: K-weighting, the 100 ms block check and the
// true-peak step, for a run of stereo frames.
#pragma once

#include <cstdint>

#include "measurement_state.h"
#include "true_peak.h"

namespace orlavex {

// Measures `frames` frames of `left` and `right`. Returns true when at least
// one 100 ms block was completed. Real-time safe: no allocation, no locks.
bool measureFrames(MeasurementState& state, TruePeakState& peak, const float* left,
                   const float* right, int32_t frames);

}  // namespace orlavex
