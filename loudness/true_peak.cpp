#include "true_peak.h"

#include <cmath>

#include "true_peak_kernels.h"

namespace orlavex {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// Blackman window with a half-width of 6 samples.
constexpr double kWindowHalfWidth = 6.0;
// The interpolated point sits 5 + phase/F samples before the newest sample.
constexpr int32_t kCentreTap = 5;

}  // namespace

void designTruePeakTaps(TruePeakState& state, float sampleRate) {
    int32_t factor = 1;
    if (sampleRate < kTwoTimesFromRate) {
        factor = 4;
    } else if (sampleRate < kNoOversamplingFromRate) {
        factor = 2;
    }
    state.oversampling = factor;

    for (int32_t phase = 0; phase < factor; ++phase) {
        double raw[kTruePeakTaps];
        double sum = 0.0;
        for (int32_t k = 0; k < kTruePeakTaps; ++k) {
            const double t = static_cast<double>(k - kCentreTap) -
                             static_cast<double>(phase) / static_cast<double>(factor);
            const double sinc = (std::fabs(t) < 1e-12) ? 1.0 : std::sin(kPi * t) / (kPi * t);
            const double window = (std::fabs(t) < kWindowHalfWidth)
                                      ? 0.42 + 0.5 * std::cos(kPi * t / kWindowHalfWidth) +
                                            0.08 * std::cos((t * kTwoPi) / kWindowHalfWidth)
                                      : 0.0;
            raw[k] = sinc * window;
            sum += raw[k];
        }
        for (int32_t k = 0; k < kTruePeakTaps; ++k) state.tpTaps[phase][k] = raw[k] / sum;
    }
}

void resetTruePeak(TruePeakState& state) {
    for (auto& ring : state.tpHistory) {
        for (double& x : ring) x = 0.0;
    }
    state.tpRingPos = 0;
    state.truePeakMax = 0.0;
}

void truePeakRun(TruePeakState& state, const float* left, const float* right, int32_t frames) {
    truePeakRunKernels(state, left, right, frames);
}

}  // namespace orlavex
