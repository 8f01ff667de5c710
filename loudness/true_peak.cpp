#include "true_peak.h"

#include <immintrin.h>

#include <cmath>

#include "sample_values.h"
#include "simd_path.h"
#include "true_peak_kernels.h"

namespace orlavex {

namespace {

// Refinement rows between two neighbouring detection points at factor F.
int32_t rowsPerGap(int32_t factor) {
    return kRefinementRows / factor;
}

// One refinement point: four partial sums over the taps k = j, j + 4, ...
// (j = 0 to 3), each formed from 0 in order, then (s0 + s1) + (s2 + s3).
// Four short chains instead of one long one: the refinement runs around
// every new maximum of a block, and its cost is in the callback.
// The sums run in two SSE2 registers, (s0, s1) and (s2, s3): each lane does
// its own sum's multiplies and adds in the same order, so the value is the
// same bit for bit, in half the instructions (the samples are read newest
// first, so each pair is loaded and swapped).
double refinedPoint(const double* taps, const double* newest) {
    __m128d s01 = _mm_setzero_pd();
    __m128d s23 = _mm_setzero_pd();
    for (int32_t k = 0; k < kRefinementTapCount; k += 4) {
        const __m128d x10 = _mm_loadu_pd(newest - k - 1);  // newest[-k-1], newest[-k]
        const __m128d x32 = _mm_loadu_pd(newest - k - 3);  // newest[-k-3], newest[-k-2]
        const __m128d x01 = _mm_shuffle_pd(x10, x10, 1);
        const __m128d x23 = _mm_shuffle_pd(x32, x32, 1);
        s01 = _mm_add_pd(s01, _mm_mul_pd(_mm_loadu_pd(taps + k), x01));
        s23 = _mm_add_pd(s23, _mm_mul_pd(_mm_loadu_pd(taps + k + 2), x23));
    }
    const double s0 = _mm_cvtsd_f64(s01);
    const double s1 = _mm_cvtsd_f64(_mm_unpackhi_pd(s01, s01));
    const double s2 = _mm_cvtsd_f64(s23);
    const double s3 = _mm_cvtsd_f64(_mm_unpackhi_pd(s23, s23));
    return (s0 + s1) + (s2 + s3);
}

// The refinement rows with each run of four taps in reverse order, for the
// wide refinedPoint: four samples loaded oldest first then meet their taps
// lane by lane.
struct ReversedRows {
    alignas(32) double v[kRefinementRows][kRefinementTapCount];
};
constexpr ReversedRows reversedRefinementRows() {
    ReversedRows rows{};
    for (int32_t r = 0; r < kRefinementRows; ++r)
        for (int32_t k = 0; k < kRefinementTapCount; k += 4)
            for (int32_t j = 0; j < 4; ++j) rows.v[r][k + j] = kRefinementTaps[r][k + 3 - j];
    return rows;
}
constexpr ReversedRows kReversedRefinementRows = reversedRefinementRows();

// The 4x detection rows by tap: kDetectionColumns[k][p] = row p, tap k.
struct DetectionColumns {
    alignas(32) double v[kDetectionTapCount][kDetectionRows];
};
constexpr DetectionColumns detectionColumns() {
    DetectionColumns columns{};
    for (int32_t k = 0; k < kDetectionTapCount; ++k)
        for (int32_t p = 0; p < kDetectionRows; ++p) columns.v[k][p] = kDetectionTaps[p][k];
    return columns;
}
constexpr DetectionColumns kDetectionColumns = detectionColumns();

#define ORLAVEX_DEFINITION_WIDE __attribute__((target("avx")))

// The largest magnitude of refined points `first` .. `first` + Count - 1
// (rows of kReversedRefinementRows) of one frame: refinedPoint in AVX
// registers, one per point, the samples (newest[-k-3] .. newest[-k]) loaded
// once for all of them. In each register lane 3 - j gathers the partial sum
// s_j (taps k = j, j + 4, ...) with the same multiplies and adds in the same
// order as refinedPoint, then (s0 + s1) + (s2 + s3): each point's value is
// refinedPoint's, bit for bit.
template <int32_t Count>
ORLAVEX_DEFINITION_WIDE double largestRefinedWide(int32_t first, const double* newest) {
    __m256d s[Count];
#pragma GCC unroll 8
    for (auto& v : s) v = _mm256_setzero_pd();
    for (int32_t k = 0; k < kRefinementTapCount; k += 4) {
        const __m256d x = _mm256_loadu_pd(newest - k - 3);
#pragma GCC unroll 8
        for (int32_t p = 0; p < Count; ++p) {
            s[p] = _mm256_add_pd(
                s[p], _mm256_mul_pd(_mm256_load_pd(kReversedRefinementRows.v[first + p] + k), x));
        }
    }
    double m = 0.0;
#pragma GCC unroll 8
    for (int32_t p = 0; p < Count; ++p) {
        const __m128d s32 = _mm256_castpd256_pd128(s[p]);    // s3, s2
        const __m128d s10 = _mm256_extractf128_pd(s[p], 1);  // s1, s0
        const __m128d s01 = _mm_add_sd(s10, _mm_unpackhi_pd(s10, s10));
        const __m128d s23 = _mm_add_sd(s32, _mm_unpackhi_pd(s32, s32));
        const double r = std::fabs(_mm_cvtsd_f64(_mm_add_sd(s01, s23)));
        if (r > m) m = r;
    }
    return m;
}

// The largest magnitude of the seven refined points of gap `phase` at 4x;
// the 32-bit build, with eight registers, takes them in two passes.
ORLAVEX_DEFINITION_WIDE double largestInGapWide(int32_t phase, const double* newest) {
    constexpr int32_t kRowsPerGap = kRefinementRows / 4;
    const int32_t first = phase * kRowsPerGap + 1;
#if defined(__x86_64__)
    return largestRefinedWide<kRowsPerGap - 1>(first, newest);
#else
    const double a = largestRefinedWide<4>(first, newest);
    const double b = largestRefinedWide<kRowsPerGap - 5>(first + 4, newest);
    return a > b ? a : b;
#endif
}

// Appends a frame to the last 64 samples of each channel (moving them to
// the front when the room is used up).
void pushFrame(TruePeakState& state, double left, double right) {
    const double samples[2] = {left, right};
    if (state.tpFill == kTruePeakRoom) truepeakkernels::moveLastSamplesToFront(state);
    for (int32_t c = 0; c < 2; ++c) {
        state.tpHistory.window[c][state.tpFill] = samples[c];
        state.tpHistory.mirror[c][state.tpFill] = static_cast<float>(samples[c]);
    }
    ++state.tpFill;
    noteRecentLargest(state, static_cast<float>(std::fmax(std::fabs(left), std::fabs(right))), 1);
}

// The newest sample of channel c.
const double* newestOf(const TruePeakState& state, int32_t c) {
    return state.tpHistory.window[c] + state.tpFill - 1;
}

void raisePeaks(TruePeakState& state, double m) {
    if (m > state.openBlockPeak) state.openBlockPeak = m;
    if (m > state.truePeakMax) state.truePeakMax = m;
}

}  // namespace

void designTruePeakTaps(TruePeakState& state, float sampleRate) {
    int32_t factor = 1;
    if (sampleRate < kTwoTimesFromRate) {
        factor = 4;
    } else if (sampleRate < kNoOversamplingFromRate) {
        factor = 2;
    }
    state.oversampling = factor;
    // Phase p interpolates p/F of a sample: row p * 4 / F of the table.
    for (int32_t phase = 0; phase < factor; ++phase) {
        const int32_t row = phase * kDetectionRows / factor;
        for (int32_t k = 0; k < kDetectionTapCount; ++k) {
            state.tpTaps[phase][k] = kDetectionTaps[row][k];
        }
    }
}

void resetTruePeak(TruePeakState& state) {
    for (auto& channel : state.tpHistory.window) {
        for (double& x : channel) x = 0.0;
    }
    for (auto& channel : state.tpHistory.mirror) {
        for (float& x : channel) x = 0.0f;
    }
    state.recentLargest[0] = 0.0f;
    state.recentLargest[1] = 0.0f;
    state.recentFrames = 0;
    state.tpFill = kTruePeakWindow;
    restartTruePeak(state);
    // The history holds silence, nothing from before to keep apart.
    state.sinceRestart = kTruePeakContextFrames;
    state.breakPending = 0;
}

void restartTruePeak(TruePeakState& state) {
    state.truePeakMax = 0.0;
    state.sinceRestart = 0;
    state.afterBreak = 0;
    state.sinceBreak = 0;
    state.refineNext[0] = 0;
    state.refineNext[1] = 0;
    for (double& x : state.blockPeaks) x = 0.0;
    state.blockPeaksInRing = 0;
    state.blockPeakWrite = 0;
    state.openBlockPeak = 0.0;
    state.tailPeak = 0.0;
}

void breakTruePeak(TruePeakState& state) {
    state.tailPeak = 0.0;
    state.breakPending = 0;
    if (state.oversampling == 1) return;
    // The newest sinceBreak samples have not reached the phase-0 point yet.
    const int32_t pending =
        state.sinceBreak < kTruePeakPointDelay ? state.sinceBreak : kTruePeakPointDelay;
    double m = 0.0;
    for (int32_t c = 0; c < 2; ++c) {
        const double* newest = newestOf(state, c);
        for (int32_t k = 0; k < pending; ++k) m = std::fmax(m, std::fabs(newest[-k]));
    }
    raisePeaks(state, m);
    state.sinceRestart = 0;
    state.afterBreak = 1;
    state.sinceBreak = 0;
    state.refineNext[0] = 0;
    state.refineNext[1] = 0;
}

void markTruePeakBreak(TruePeakState& state) {
    state.breakPending = 1;
}

namespace {

// truePeakPointsOfFrame at 4x with AVX: the four detection sums side by side,
// lane p the sum of phase p, each formed from 0 in order k = 0 to 11, a
// multiply and then an add; the refinement by largestInGapWide. The same
// values, bit for bit, as the baseline below.
ORLAVEX_DEFINITION_WIDE void fourPointsOfFrameWide(TruePeakState& state, const double* newest,
                                                   int32_t channel) {
    const double* detected = newest - kDetectionDelay;
    const double level = state.openBlockPeak;
    __m256d y = _mm256_setzero_pd();
    for (int32_t k = 0; k < kDetectionTapCount; ++k) {
        y = _mm256_add_pd(y, _mm256_mul_pd(_mm256_load_pd(kDetectionColumns.v[k]),
                                           _mm256_broadcast_sd(detected - k)));
    }
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), y);
    const int raisedPhases =
        _mm256_movemask_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(level), _CMP_GT_OQ));
    // The largest of the level and the four magnitudes.
    const __m128d pairs =
        _mm_max_pd(_mm256_castpd256_pd128(magnitude), _mm256_extractf128_pd(magnitude, 1));
    double m = _mm_cvtsd_f64(_mm_max_sd(pairs, _mm_unpackhi_pd(pairs, pairs)));
    if (level > m) m = level;
    // Phase p's gap is refined when p or p + 1 was raised; phase 4 is the
    // gap owed before the next frame's phase 0.
    const int raised = raisedPhases | (state.refineNext[channel] != 0 ? 0x10 : 0);
    if (raised != 0) {
        for (int32_t phase = 0; phase < 4; ++phase) {
            if (((raised >> phase) & 3) == 0) continue;
            const double r = largestInGapWide(phase, newest);
            if (r > m) m = r;
        }
    }
    state.refineNext[channel] = raisedPhases & 1;
    raisePeaks(state, m);
}

}  // namespace

void truePeakPointsOfFrame(TruePeakState& state, const double* newest, int32_t channel) {
    if (state.oversampling == 4 && simddetail::activePath.load(std::memory_order_relaxed) ==
                                       static_cast<int32_t>(SimdPath::Wide)) {
        fourPointsOfFrameWide(state, newest, channel);
        return;
    }
    const int32_t factor = state.oversampling;
    const double* detected = newest - kDetectionDelay;
    const double level = state.openBlockPeak;
    double magnitude[kTruePeakMaxPhases + 1];
    bool raised[kTruePeakMaxPhases + 1];
    double m = level;
    for (int32_t phase = 0; phase < factor; ++phase) {
        const double* taps = state.tpTaps[phase];
        double y = 0.0;
        for (int32_t k = 0; k < kDetectionTapCount; ++k) y += taps[k] * detected[-k];
        magnitude[phase] = std::fabs(y);
        raised[phase] = magnitude[phase] > level;
        if (magnitude[phase] > m) m = magnitude[phase];
    }
    // The gap after the last phase ends at the previous frame's phase 0.
    raised[factor] = state.refineNext[channel] != 0;
    const int32_t rows = rowsPerGap(factor);
    for (int32_t phase = 0; phase < factor; ++phase) {
        if (!raised[phase] && !raised[phase + 1]) continue;
        for (int32_t step = 1; step < rows; ++step) {
            const double r = std::fabs(refinedPoint(kRefinementTaps[phase * rows + step], newest));
            if (r > m) m = r;
        }
    }
    state.refineNext[channel] = raised[0] ? 1 : 0;
    raisePeaks(state, m);
}

// The new sample is the n-th since the restart (n from 0). Phase p stands for
// the point 31 + p/F frames before the newest, which lies at or after the
// restart from n = 31 (phase 0) or n = 32 (the others) on. These points are
// not refined: the long interpolator's window still reaches back before the
// restart.
void truePeakFrameInContext(TruePeakState& state, double left, double right) {
    pushFrame(state, left, right);
    const int32_t n = state.sinceRestart;
    double m = 0.0;
    if (state.afterBreak != 0) {
        // After a break only the samples count: the phase-0 point, once it
        // lies after the break, is the sample itself.
        state.refineNext[0] = 0;
        state.refineNext[1] = 0;
        if (n >= kTruePeakPointDelay) {
            for (int32_t c = 0; c < 2; ++c) {
                const double* newest = newestOf(state, c);
                m = std::fmax(m, std::fabs(newest[-kTruePeakPointDelay]));
            }
        }
        raisePeaks(state, m);
        state.sinceRestart = n + 1;
        return;
    }
    for (int32_t c = 0; c < 2; ++c) {
        state.refineNext[c] = 0;
        const double* detected = newestOf(state, c) - kDetectionDelay;
        for (int32_t phase = 0; phase < state.oversampling; ++phase) {
            if (n < kTruePeakPointDelay + (phase == 0 ? 0 : 1)) continue;
            const double* taps = state.tpTaps[phase];
            double withContext = 0.0;
            for (int32_t k = 0; k < kDetectionTapCount; ++k) withContext += taps[k] * detected[-k];
            double sinceRestartOnly = 0.0;
            for (int32_t k = 0; k + kDetectionDelay <= n; ++k) {
                sinceRestartOnly += taps[k] * detected[-k];
            }
            const double magnitude = std::fmin(std::fabs(withContext), std::fabs(sinceRestartOnly));
            if (magnitude > m) m = magnitude;
        }
    }
    raisePeaks(state, m);
    state.sinceRestart = n + 1;
}

void truePeakPushFrame(TruePeakState& state, double left, double right) {
    pushFrame(state, left, right);
}

void truePeakRun(TruePeakState& state, const float* left, const float* right, int32_t frames) {
    if (frames > 0) state.tailPeak = 0.0;
    int32_t first = truePeakFramesInContext(state);
    if (first > frames) first = frames;
    for (int32_t i = 0; i < first; ++i) {
        if (!std::isfinite(left[i]) || !std::isfinite(right[i])) raisePeaks(state, kNonFinitePeak);
        truePeakFrameInContext(state, measurableSample(left[i]), measurableSample(right[i]));
    }
    if (first < frames) truePeakRunKernels(state, left + first, right + first, frames - first);
}

void flushTruePeakTail(TruePeakState& state) {
    const float silence[kTruePeakTailFrames] = {};
    TruePeakState tail = state;
    truePeakRun(tail, silence, silence, kTruePeakTailFrames);
    state.tailPeak = tail.openBlockPeak > state.openBlockPeak ? tail.openBlockPeak : 0.0;
    state.breakPending = 1;
}

double truePeakOf(const TruePeakState& state) {
    return state.tailPeak > state.truePeakMax ? state.tailPeak : state.truePeakMax;
}

void closeBlockPeak(TruePeakState& state) {
    state.blockPeaks[state.blockPeakWrite] = state.openBlockPeak;
    state.blockPeakWrite = (state.blockPeakWrite + 1) % kShortTermBlocks;
    if (state.blockPeaksInRing < kShortTermBlocks) ++state.blockPeaksInRing;
    state.openBlockPeak = 0.0;
}

double latestBlockTruePeak(const TruePeakState& state, bool openBlockHasFrames) {
    if (openBlockHasFrames || state.blockPeaksInRing == 0) {
        return state.openBlockPeak > state.tailPeak ? state.openBlockPeak : state.tailPeak;
    }
    return state.blockPeaks[(state.blockPeakWrite + kShortTermBlocks - 1) % kShortTermBlocks];
}

double shortTermTruePeak(const TruePeakState& state) {
    double peak = state.openBlockPeak > state.tailPeak ? state.openBlockPeak : state.tailPeak;
    for (int32_t i = 0; i < state.blockPeaksInRing; ++i) {
        if (state.blockPeaks[i] > peak) peak = state.blockPeaks[i];
    }
    return peak;
}

}  // namespace orlavex
