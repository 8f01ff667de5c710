// K-weighting of ITU-R BS.1770: a high shelf followed by a high-pass, both
// transposed direct form II sections in double precision, per channel. The
// frame-by-frame definition (weighFrame) is in frame_definition.h.
#pragma once

#include <cstdint>

#include "measurement_state.h"

namespace orlavex {

// Designs `shelf` and `highPass` for the rate; touches nothing else.
void designKWeighting(MeasurementState& state, float sampleRate);

// The design prewarps each stage with tan(pi f0 / rate). At twice a corner
// frequency the argument reaches pi/2, and below it the tangent turns
// negative and the stage's poles leave the unit circle: the filter is
// unstable and every reading runs away. True for rates above twice the
// higher corner frequency (the shelf's, about 3364 Hz), where both stages
// are stable.
bool kWeightingStableAt(float sampleRate);

// States below this magnitude are flushed to +0 so that decaying filters
// never reach the subnormal range of double.
inline constexpr double kDenormalFlush = 1e-30;

// Weighs `frames` frames exactly as that many weighFrame calls would, with
// both channels side by side in one SSE2 register: every lane runs the same
// scalar operations in the same order, so states and energy are identical.
// Does not close blocks: the caller keeps runs within the current sub-block.
void weighRun(MeasurementState& state, const float* left, const float* right, int32_t frames);

}  // namespace orlavex
