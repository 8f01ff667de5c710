#include "true_peak.h"

#include <cmath>

#include "sample_values.h"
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
    restartTruePeak(state);
    // The rings hold silence, nothing from before to keep apart.
    state.sinceRestart = kTruePeakContextFrames;
}

void restartTruePeak(TruePeakState& state) {
    state.truePeakMax = 0.0;
    state.sinceRestart = 0;
    for (double& x : state.blockPeaks) x = 0.0;
    state.blockPeaksInRing = 0;
    state.blockPeakWrite = 0;
    state.openBlockPeak = 0.0;
}

int32_t truePeakFramesInContext(const TruePeakState& state) {
    if (state.oversampling == 1 || state.sinceRestart >= kTruePeakContextFrames) return 0;
    return kTruePeakContextFrames - state.sinceRestart;
}

// The new sample is the n-th since the restart (n from 0). Phase p stands for
// the point 5 + p/F frames before the newest, which lies at or after the
// restart from n = 5 (phase 0) or n = 6 (the others) on.
void truePeakFrameInContext(TruePeakState& state, double left, double right) {
    const int32_t p = (state.tpRingPos + 1) % kTruePeakTaps;
    state.tpRingPos = p;
    const double samples[2] = {left, right};
    for (int32_t c = 0; c < 2; ++c) {
        state.tpHistory[c][p] = samples[c];
        state.tpHistory[c][p + kTruePeakTaps] = samples[c];
    }
    const int32_t n = state.sinceRestart;
    for (int32_t c = 0; c < 2; ++c) {
        const double* newest = state.tpHistory[c] + p + kTruePeakTaps;
        for (int32_t phase = 0; phase < state.oversampling; ++phase) {
            if (n < kCentreTap + (phase == 0 ? 0 : 1)) continue;
            const double* taps = state.tpTaps[phase];
            double withContext = 0.0;
            for (int32_t k = 0; k < kTruePeakTaps; ++k) withContext += taps[k] * newest[-k];
            double sinceRestartOnly = 0.0;
            for (int32_t k = 0; k <= n; ++k) sinceRestartOnly += taps[k] * newest[-k];
            const double magnitude = std::fmin(std::fabs(withContext), std::fabs(sinceRestartOnly));
            if (magnitude > state.openBlockPeak) state.openBlockPeak = magnitude;
        }
    }
    state.sinceRestart = n + 1;
}

void truePeakRun(TruePeakState& state, const float* left, const float* right, int32_t frames) {
    int32_t first = truePeakFramesInContext(state);
    if (first > frames) first = frames;
    for (int32_t i = 0; i < first; ++i) {
        if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
            state.openBlockPeak = kNonFinitePeak;
        truePeakFrameInContext(state, measurableSample(left[i]), measurableSample(right[i]));
    }
    if (first < frames) truePeakRunKernels(state, left + first, right + first, frames - first);
}

void flushTruePeakTail(TruePeakState& state) {
    // Once the newest sample has reached the oldest tap, it no longer
    // contributes to any interpolated value.
    constexpr int32_t kTail = kTruePeakTaps - 1;
    const float silence[kTail] = {};
    TruePeakState tail = state;
    truePeakRun(tail, silence, silence, kTail);
    // The tail's peak counts for the highest true peak, not for a block.
    if (tail.openBlockPeak > state.truePeakMax) state.truePeakMax = tail.openBlockPeak;
}

void closeBlockPeak(TruePeakState& state) {
    if (state.openBlockPeak > state.truePeakMax) state.truePeakMax = state.openBlockPeak;
    state.blockPeaks[state.blockPeakWrite] = state.openBlockPeak;
    state.blockPeakWrite = (state.blockPeakWrite + 1) % kShortTermBlocks;
    if (state.blockPeaksInRing < kShortTermBlocks) ++state.blockPeaksInRing;
    state.openBlockPeak = 0.0;
}

double shortTermTruePeak(const TruePeakState& state) {
    double peak = 0.0;
    for (int32_t i = 0; i < state.blockPeaksInRing; ++i) {
        if (state.blockPeaks[i] > peak) peak = state.blockPeaks[i];
    }
    return peak;
}

double latestBlockTruePeak(const TruePeakState& state, bool openBlockHasFrames) {
    if (openBlockHasFrames || state.blockPeaksInRing == 0) return state.openBlockPeak;
    return state.blockPeaks[(state.blockPeakWrite + kShortTermBlocks - 1) % kShortTermBlocks];
}

}  // namespace orlavex
