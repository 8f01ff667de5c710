// The frame-by-frame definition of the measurement: the K-weighting of one
// stereo frame and the true-peak step of one frame, written plainly. This is
// the definition that the run kernels of the audio path (weighRun,
// truePeakRun, measureFrames) must equal bit for bit; only tests and
// benchmarks call it, the plug-in never does.
#pragma once

#include <cmath>
#include <initializer_list>

#include "k_weighting.h"
#include "measurement_state.h"
#include "sample_values.h"
#include "true_peak.h"

namespace orlavex {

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
    for (int i : {LeftShelfS1, LeftShelfS2, LeftHighPassS1, LeftHighPassS2}) s[i] = flushTiny(s[i]);

    const double shelfR = biquadStep(state.shelf, xR, s[RightShelfS1], s[RightShelfS2]);
    const double yR = biquadStep(state.highPass, shelfR, s[RightHighPassS1], s[RightHighPassS2]);
    for (int i : {RightShelfS1, RightShelfS2, RightHighPassS1, RightHighPassS2})
        s[i] = flushTiny(s[i]);

    state.blockEnergy = state.blockEnergy + (yL * yL + yR * yR);
    state.blockFill = state.blockFill + 1;
}

// Feeds one frame to the true peak (unfiltered samples; non-finite ones are
// interpolated as 0 and raise the maximum and the open block's peak to
// kNonFinitePeak): the samples appended to the history, then truePeakPointsOfFrame
// for the left and then the right channel. Whoever closes a block calls
// closeBlockPeak.
void updateTruePeak(TruePeakState& state, double left, double right);

}  // namespace orlavex
