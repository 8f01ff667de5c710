// K-weighting of ITU-R BS.1770: a high shelf followed by a high-pass, both
// transposed direct form II sections in double precision, per channel.
#pragma once

#include <cmath>
#include <cstdint>

#include "measurement_state.h"

namespace orlavex {

// Designs `shelf` and `highPass` for the rate; touches nothing else.
void designKWeighting(MeasurementState& state, float sampleRate);

// States below this magnitude are flushed to +0 so that decaying filters
// never reach the subnormal range of double.
inline constexpr double kDenormalFlush = 1e-30;

// A non-finite input sample is measured as silence: one bad sample must not
// poison the filter states until the next reset.
inline double measurableSample(float x) {
    return std::isfinite(x) ? static_cast<double>(x) : 0.0;
}

inline double flushTiny(double s) {
    return std::fabs(s) < kDenormalFlush ? 0.0 : s;
}

// One transposed direct form II step.
inline double biquadStep(const BiquadCoefficients& c, double x, double& s1, double& s2) {
    const double y = c.b0 * x + s1;
    s1 = (c.b1 * x - c.a1 * y) + s2;
    s2 = c.b2 * x - c.a2 * y;
    return y;
}

// Weighs one stereo frame into the current block: filters both channels,
// flushes tiny states, adds yL^2 + yR^2 to blockEnergy and counts the frame.
inline void weighFrame(MeasurementState& state, float left, float right) {
    double* s = state.filterState;
    const double xL = measurableSample(left);
    const double xR = measurableSample(right);

    const double shelfL = biquadStep(state.shelf, xL, s[LeftShelfS1], s[LeftShelfS2]);
    const double yL = biquadStep(state.highPass, shelfL, s[LeftHighPassS1], s[LeftHighPassS2]);
    for (int i = LeftShelfS1; i <= LeftHighPassS2; ++i) s[i] = flushTiny(s[i]);

    const double shelfR = biquadStep(state.shelf, xR, s[RightShelfS1], s[RightShelfS2]);
    const double yR = biquadStep(state.highPass, shelfR, s[RightHighPassS1], s[RightHighPassS2]);
    for (int i = RightShelfS1; i <= RightHighPassS2; ++i) s[i] = flushTiny(s[i]);

    state.blockEnergy = state.blockEnergy + (yL * yL + yR * yR);
    state.blockFill = state.blockFill + 1;
}

// Weighs `frames` frames exactly as that many weighFrame calls would, with
// both channels side by side in one SSE2 register: every lane runs the same
// scalar operations in the same order, so states and energy are identical.
// Does not close blocks: the caller keeps runs within the current block.
void weighRun(MeasurementState& state, const float* left, const float* right, int32_t frames);

}  // namespace orlavex
