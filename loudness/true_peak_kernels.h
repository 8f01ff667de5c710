// The true-peak run kernels behind truePeakRun.
// A run is taken in chunks. Each chunk's samples (made finite) are loaded
// after the last 64 samples in the state's window (TruePeakWindow), so that
// the window of every frame is contiguous and several frames are
// interpolated at once, one frame per lane: their sums are independent, which keeps the
// adders busy instead of waiting on one sum's chain. A group whose points
// all stay at or below the open block's peak (and that owes no refinement
// to the frame before it) changes nothing; any other group is taken again
// frame by frame by truePeakPointsOfFrame, the definition itself. After each
// chunk its last 64 samples move to the front, exactly as frame-by-frame
// appending would have left them.
//
// The SSE2 kernels form every detection sum exactly as the definition does
// (from 0 in order k = 0 to 11, a multiply and then an add), so their test
// is exact. The AVX kernel tests each group in single precision, eight
// frames per register, from the float copy of the window: it only decides
// which groups the definition takes again, so it may pass too many groups
// but never too few. Its error against the definition's double sums is
// bounded (detectionThreshold), and a group passes when its float points
// come within that bound of the open block's peak. Phase 0 is the sample
// itself (the unit row), exactly, in either precision.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "sample_values.h"
#include "simd_path.h"
#include "true_peak.h"

namespace orlavex {
namespace truepeakkernels {

constexpr int32_t kChunk = kTruePeakChunk;

// A chunk's view of the state's room: window[c][64 + i] is frame i of the
// chunk, window[c][0 .. 63] the 64 samples before it; mirror the same as
// floats.
struct LinearWindow {
    double* window[2];
    float* mirror[2];
};

// Moves the last 64 samples of each channel to the front of the room (after
// a small host block they may overlap the front).
inline void moveLastSamplesToFront(TruePeakState& state) {
    const int32_t from = state.tpFill - kTruePeakWindow;
    for (int32_t c = 0; c < 2; ++c) {
        std::memmove(state.tpHistory.window[c], state.tpHistory.window[c] + from,
                     sizeof(double) * kTruePeakWindow);
        std::memmove(state.tpHistory.mirror[c], state.tpHistory.mirror[c] + from,
                     sizeof(float) * kTruePeakWindow);
    }
    state.tpFill = kTruePeakWindow;
}

// The view for a chunk of n frames, right after the last 64 samples (which
// move to the front first when the room would not hold the chunk).
inline LinearWindow chunkWindow(TruePeakState& state, int32_t n) {
    if (state.tpFill + n > kTruePeakRoom) moveLastSamplesToFront(state);
    const int32_t first = state.tpFill - kTruePeakWindow;
    return {{state.tpHistory.window[0] + first, state.tpHistory.window[1] + first},
            {state.tpHistory.mirror[0] + first, state.tpHistory.mirror[1] + first}};
}

// Four floats made measurable (non-finite ones become +0), stored as they
// are in the mirror and widened to double in the window: measurableSample
// for each. `finiteSoFar` keeps only the lanes whose samples were all
// finite; `largest` takes the largest magnitude of each lane.
inline void widenFour(const float* in, double* out, float* mirrorOut, __m128& finiteSoFar,
                      __m128& largest) {
    const __m128 x = _mm_loadu_ps(in);
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
    const __m128 isFinite = _mm_cmplt_ps(magnitude, _mm_set1_ps(HUGE_VALF));
    finiteSoFar = _mm_and_ps(finiteSoFar, isFinite);
    largest = _mm_max_ps(largest, _mm_and_ps(magnitude, isFinite));
    const __m128 finite = _mm_and_ps(x, isFinite);
    _mm_storeu_ps(mirrorOut, finite);
    _mm_storeu_pd(out, _mm_cvtps_pd(finite));
    _mm_storeu_pd(out + 2, _mm_cvtps_pd(_mm_movehl_ps(finite, finite)));
}

// Loads four samples of a chunk at a time from i on, then one at a time;
// true when one of them was not finite. `largest` takes the largest
// magnitude among the measurable samples.
inline bool loadRest(const LinearWindow& w, const float* left, const float* right, int32_t i,
                     int32_t n, float& largest) {
    double* l = w.window[0] + kTruePeakWindow;
    double* r = w.window[1] + kTruePeakWindow;
    float* lf = w.mirror[0] + kTruePeakWindow;
    float* rf = w.mirror[1] + kTruePeakWindow;
    __m128 finiteSoFar = _mm_castsi128_ps(_mm_set1_epi32(-1));
    __m128 lanes = _mm_set1_ps(largest);
    bool nonFinite = false;
    for (; i + 4 <= n; i += 4) {
        widenFour(left + i, l + i, lf + i, finiteSoFar, lanes);
        widenFour(right + i, r + i, rf + i, finiteSoFar, lanes);
    }
    lanes = _mm_max_ps(lanes, _mm_movehl_ps(lanes, lanes));
    lanes = _mm_max_ss(lanes, _mm_shuffle_ps(lanes, lanes, 1));
    float m = _mm_cvtss_f32(lanes);
    for (; i < n; ++i) {
        nonFinite = nonFinite || !std::isfinite(left[i]) || !std::isfinite(right[i]);
        l[i] = measurableSample(left[i]);
        r[i] = measurableSample(right[i]);
        lf[i] = static_cast<float>(l[i]);
        rf[i] = static_cast<float>(r[i]);
        m = std::fmax(m, std::fmax(std::fabs(lf[i]), std::fabs(rf[i])));
    }
    largest = m;
    return nonFinite || _mm_movemask_ps(finiteSoFar) != 0xF;
}

// Loads a chunk and takes it into the state's bound of recent magnitudes;
// true when one of its samples was not finite.
inline bool loadChunk(TruePeakState& state, const LinearWindow& w, const float* left,
                      const float* right, int32_t n) {
    float largest = 0.0f;
    const bool nonFinite = loadRest(w, left, right, 0, n, largest);
    noteRecentLargest(state, largest, n);
    return nonFinite;
}

inline void raiseBoth(TruePeakState& state, double m) {
    if (m > state.openBlockPeak) state.openBlockPeak = m;
    if (m > state.truePeakMax) state.truePeakMax = m;
}

// After a run with a non-finite sample: an infinite peak (see updateTruePeak),
// after which no point is a new maximum and no gap is owed.
inline void markNonFinite(TruePeakState& state) {
    state.truePeakMax = kNonFinitePeak;
    state.openBlockPeak = kNonFinitePeak;
    state.refineNext[0] = 0;
    state.refineNext[1] = 0;
}

inline bool refinementOwed(const TruePeakState& state) {
    return (state.refineNext[0] | state.refineNext[1]) != 0;
}

// Frames i .. i + count - 1 of the chunk, frame by frame (the definition).
inline void framesOneByOne(TruePeakState& state, const LinearWindow& w, int32_t i, int32_t count) {
    for (int32_t f = i; f < i + count; ++f) {
        for (int32_t c = 0; c < 2; ++c) {
            truePeakPointsOfFrame(state, &w.window[c][kTruePeakWindow + f], c);
        }
    }
}

inline double horizontalMax2(__m128d v) {
    return _mm_cvtsd_f64(_mm_max_sd(v, _mm_unpackhi_pd(v, v)));
}

// No oversampling: the sample peak of both channels; the history is unused.
inline void samplePeakRun(TruePeakState& state, const float* left, const float* right,
                          int32_t frames) {
    // The chunks go into the room after the first 64 entries (the last
    // samples are not used at this factor, and stay at the front).
    const LinearWindow w = {{state.tpHistory.window[0], state.tpHistory.window[1]},
                            {state.tpHistory.mirror[0], state.tpHistory.mirror[1]}};
    __m128d peak = _mm_setzero_pd();
    bool nonFinite = false;
    for (int32_t start = 0; start < frames; start += kChunk) {
        const int32_t n = frames - start < kChunk ? frames - start : kChunk;
        if (loadChunk(state, w, left + start, right + start, n)) nonFinite = true;
        const double* l = w.window[0] + kTruePeakWindow;
        const double* r = w.window[1] + kTruePeakWindow;
        for (int32_t i = 0; i < n; ++i)
            peak = _mm_max_pd(peak, absolutePair(_mm_set_pd(r[i], l[i])));
    }
    raiseBoth(state, horizontalMax2(peak));
    if (nonFinite) markNonFinite(state);
}

// The taps broadcast to every lane, one register's worth per (phase, k).
template <int Lanes>
struct BroadcastTaps {
    alignas(32) double v[kTruePeakMaxPhases][kDetectionTapCount][Lanes];
};

template <int Lanes>
inline void broadcastTaps(const TruePeakState& state, BroadcastTaps<Lanes>& t) {
    for (int32_t phase = 0; phase < state.oversampling; ++phase)
        for (int32_t k = 0; k < kDetectionTapCount; ++k)
            for (int lane = 0; lane < Lanes; ++lane) t.v[phase][k][lane] = state.tpTaps[phase][k];
}

// Index of frame i's first detection sample (k = 0) in a channel's window.
constexpr int32_t kDetectionAt = kTruePeakWindow - kDetectionDelay;

// SSE2: lane f holds frame i + f, for 2 x G frames, every phase and channel;
// true when a point passes `level`.
template <int Phases, int G>
inline bool groupRaisesSse2(const BroadcastTaps<2>& t, const LinearWindow& w, int32_t i,
                            __m128d level) {
    __m128d y[G][Phases][2];
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g)
#pragma GCC unroll 4
        for (int ph = 0; ph < Phases; ++ph)
#pragma GCC unroll 4
            for (int c = 0; c < 2; ++c) y[g][ph][c] = _mm_setzero_pd();
#pragma GCC unroll 1
    for (int32_t k = 0; k < kDetectionTapCount; ++k) {
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) {
            const __m128d xl = _mm_loadu_pd(&w.window[0][kDetectionAt + i + 2 * g - k]);
            const __m128d xr = _mm_loadu_pd(&w.window[1][kDetectionAt + i + 2 * g - k]);
#pragma GCC unroll 4
            for (int ph = 0; ph < Phases; ++ph) {
                const __m128d taps = _mm_load_pd(t.v[ph][k]);
                y[g][ph][0] = _mm_add_pd(y[g][ph][0], _mm_mul_pd(taps, xl));
                y[g][ph][1] = _mm_add_pd(y[g][ph][1], _mm_mul_pd(taps, xr));
            }
        }
    }
    __m128d peak = _mm_setzero_pd();
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g)
#pragma GCC unroll 4
        for (int ph = 0; ph < Phases; ++ph)
#pragma GCC unroll 4
            for (int c = 0; c < 2; ++c) peak = _mm_max_pd(peak, absolutePair(y[g][ph][c]));
    return _mm_movemask_pd(_mm_cmpgt_pd(peak, level)) != 0;
}

template <int Phases, int G>
void oversampledRunSse2(TruePeakState& state, const float* left, const float* right,
                        int32_t frames) {
    constexpr int kGroup = 2 * G;
    BroadcastTaps<2> t;
    broadcastTaps(state, t);
    bool nonFinite = false;
    for (int32_t start = 0; start < frames; start += kChunk) {
        const int32_t n = frames - start < kChunk ? frames - start : kChunk;
        const LinearWindow w = chunkWindow(state, n);
        if (loadChunk(state, w, left + start, right + start, n)) nonFinite = true;
        int32_t i = 0;
        for (; i + kGroup <= n; i += kGroup) {
            if (refinementOwed(state) ||
                groupRaisesSse2<Phases, G>(t, w, i, _mm_set1_pd(state.openBlockPeak))) {
                framesOneByOne(state, w, i, kGroup);
            }
        }
        framesOneByOne(state, w, i, n - i);
        state.tpFill += n;
    }
    if (nonFinite) markNonFinite(state);
}

#define ORLAVEX_WIDE __attribute__((target("avx")))

// The 4x detection rows (true_peak_filters.h) are symmetric: row 2 reads
// the same taps forwards and backwards, row 3 is row 1 backwards. With
// s_k = x[-k] + x[-(11 - k)] and d_k = x[-k] - x[-(11 - k)] (k = 0 to 5),
// phase 2 is sum h2[k] s_k, and phases 1 and 3 are known through their sum
// and difference: y1 + y3 = sum (h1[k] + h1[11 - k]) s_k and
// y1 - y3 = sum (h1[k] - h1[11 - k]) d_k, so that
// max(|y1|, |y3|) = (|y1 + y3| + |y1 - y3|) / 2. The single-precision test
// needs only the largest magnitude of a frame's points, so it takes 18
// products instead of 36. The halves are folded into the rows.
// Each entry is held eight times, a register's worth, so that the products
// read it from memory directly.
struct FloatDetectionRows {
    alignas(32) float middle[kDetectionTapCount / 2][8];      // h2[k]
    alignas(32) float sum[kDetectionTapCount / 2][8];         // (h1[k] + h1[11 - k]) / 2
    alignas(32) float difference[kDetectionTapCount / 2][8];  // (h1[k] - h1[11 - k]) / 2
};
constexpr bool detectionRowsSymmetric() {
    for (int32_t k = 0; k < kDetectionTapCount; ++k) {
        if (kDetectionTaps[2][k] != kDetectionTaps[2][kDetectionTapCount - 1 - k]) return false;
        if (kDetectionTaps[3][k] != kDetectionTaps[1][kDetectionTapCount - 1 - k]) return false;
    }
    return true;
}
static_assert(detectionRowsSymmetric(), "the float test reads the rows' symmetry");
static_assert(kDetectionTaps[0][kDetectionCentre] == 1.0, "phase 0 is the sample itself");
constexpr FloatDetectionRows floatDetectionRows() {
    FloatDetectionRows rows{};
    for (int32_t k = 0; k < kDetectionTapCount / 2; ++k) {
        const double a = kDetectionTaps[1][k];
        const double b = kDetectionTaps[1][kDetectionTapCount - 1 - k];
        for (int32_t lane = 0; lane < 8; ++lane) {
            rows.middle[k][lane] = static_cast<float>(kDetectionTaps[2][k]);
            rows.sum[k][lane] = static_cast<float>((a + b) / 2);
            rows.difference[k][lane] = static_cast<float>((a - b) / 2);
        }
    }
    return rows;
}
inline constexpr FloatDetectionRows kFloatDetectionRows = floatDetectionRows();

// How far a single-precision magnitude may lie from the definition's double
// one. Each pre-sum, each product and each addition rounds once, and the
// rows once: a float sum of six products errs by at most 8 * 2^-24 of
// sum |row_k| |s_k or d_k|, and over the rows that is at most twice
// sum |h| (1.92 for row 2, 1.67 for row 1) times M, the largest magnitude in
// the window: together below 2e-6 * M; the double sums err by about
// 1e-15 * M. The bound taken is over seven times that, plus an absolute
// term far above the float's smallest steps (gradual underflow rounds each
// operation by at most 2^-150).
inline constexpr double kFloatDetectionRelativeError = 0x1p-16;
inline constexpr double kFloatDetectionAbsoluteError = 1e-30;
// Above this level (far beyond any programme) every group is taken again:
// float sums near the float's top could overflow.
inline constexpr double kFloatDetectionCeiling = 1e37;

// The threshold a chunk's float points are tested against: a point whose
// double value passes `level` has a float value above it. `largest` is the
// largest magnitude among the samples the chunk's windows read. All zero:
// every point is exactly 0 and none passes (+inf); a level within the error
// of 0, or beyond the ceiling: every group passes (-1).
inline float detectionThreshold(double level, float largest) {
    const double t = level - (kFloatDetectionRelativeError * static_cast<double>(largest) +
                              kFloatDetectionAbsoluteError);
    // Rounded to float, t * (1 - 2^-20) stays below t.
    const float below = static_cast<float>(t * (1.0 - 0x1p-20));
    const float threshold = (t > 0.0 && t <= kFloatDetectionCeiling) ? below : -1.0f;
    return largest == 0.0f ? HUGE_VALF : threshold;
}

#define ORLAVEX_WIDE_INLINE ORLAVEX_WIDE __attribute__((always_inline)) inline

// The detection reads 37 samples before a chunk: recentLargest covers them.
static_assert(kTruePeakWindow - (kDetectionAt - (kDetectionTapCount - 1)) <= kRecentEpochFrames);

// Eight floats made measurable: widenFour for eight.
ORLAVEX_WIDE_INLINE void widenEight(const float* in, double* out, float* mirrorOut,
                                    __m256& finiteSoFar, __m256& largest) {
    const __m256 x = _mm256_loadu_ps(in);
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x);
    const __m256 isFinite = _mm256_cmp_ps(magnitude, _mm256_set1_ps(HUGE_VALF), _CMP_LT_OQ);
    finiteSoFar = _mm256_and_ps(finiteSoFar, isFinite);
    largest = _mm256_max_ps(largest, _mm256_and_ps(magnitude, isFinite));
    const __m256 finite = _mm256_and_ps(x, isFinite);
    _mm256_storeu_ps(mirrorOut, finite);
    _mm256_storeu_pd(out, _mm256_cvtps_pd(_mm256_castps256_ps128(finite)));
    _mm256_storeu_pd(out + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(finite, 1)));
}

// loadChunk on the wide path; `bound` becomes the largest magnitude among
// the samples the chunk's detection reads (the chunk's and at least the 40
// before it).
ORLAVEX_WIDE_INLINE bool loadChunkWide(TruePeakState& state, const LinearWindow& w,
                                       const float* left, const float* right, int32_t n,
                                       float& bound) {
    double* l = w.window[0] + kTruePeakWindow;
    double* r = w.window[1] + kTruePeakWindow;
    float* lf = w.mirror[0] + kTruePeakWindow;
    float* rf = w.mirror[1] + kTruePeakWindow;
    __m256 finiteSoFar = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    __m256 lanes = _mm256_setzero_ps();
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        widenEight(left + i, l + i, lf + i, finiteSoFar, lanes);
        widenEight(right + i, r + i, rf + i, finiteSoFar, lanes);
    }
    __m128 half = _mm_max_ps(_mm256_castps256_ps128(lanes), _mm256_extractf128_ps(lanes, 1));
    half = _mm_max_ps(half, _mm_movehl_ps(half, half));
    float largest = _mm_cvtss_f32(_mm_max_ss(half, _mm_shuffle_ps(half, half, 1)));
    bool nonFinite = _mm256_movemask_ps(finiteSoFar) != 0xFF;
    if (i < n && loadRest(w, left, right, i, n, largest)) nonFinite = true;
    bound = noteRecentLargest(state, largest, n);
    return nonFinite;
}

// Tap pairs K0 .. K1-1 (k and 11 - k, k < 6) for eight frames of one
// channel, frame j + f in lane f; `newest` is the first frame's k = 0
// sample in the mirror. y[0] gathers phase 2, y[1] and y[2] half the sum
// and half the difference of phases 1 and 3; pair 0 sets the sums, the
// others add to them. Each row entry is read from the table as it is used,
// so few registers are held and nothing is set up per callback.
template <int K0, int K1, int Phases = 4>
ORLAVEX_WIDE_INLINE void floatTaps(const float* newest, __m256* y) {
    // Read through a pointer the compiler cannot follow, so that the rows
    // stay in the table instead of being copied to the stack at each call.
    const FloatDetectionRows* table = &kFloatDetectionRows;
    asm("" : "+r"(table));
    const FloatDetectionRows& rows = *table;
#pragma GCC unroll 6
    for (int k = K0; k < K1; ++k) {
        const __m256 a = _mm256_loadu_ps(newest - k);
        const __m256 b = _mm256_loadu_ps(newest - (kDetectionTapCount - 1 - k));
        const __m256 s = _mm256_add_ps(a, b);
        // The first pair starts the sums (no addition to 0).
        const __m256 middle = _mm256_mul_ps(_mm256_load_ps(rows.middle[k]), s);
        y[0] = k == 0 ? middle : _mm256_add_ps(y[0], middle);
        if constexpr (Phases == 4) {
            const __m256 d = _mm256_sub_ps(a, b);
            const __m256 sum = _mm256_mul_ps(_mm256_load_ps(rows.sum[k]), s);
            const __m256 difference = _mm256_mul_ps(_mm256_load_ps(rows.difference[k]), d);
            y[1] = k == 0 ? sum : _mm256_add_ps(y[1], sum);
            y[2] = k == 0 ? difference : _mm256_add_ps(y[2], difference);
        }
        // Keeps the accumulators in registers and the taps in this order.
        asm volatile("" : "+x"(y[0]), "+x"(y[1]), "+x"(y[2]));
    }
}

// The largest magnitude of each lane's points into `peak`: phase 0, the
// sample at the centre tap; phase 2 (at 2x the other phase); at 4x the
// larger of phases 1 and 3.
template <int Phases = 4>
ORLAVEX_WIDE_INLINE void floatLargest(const float* newest, const __m256* y, __m256& peak) {
    const __m256 sign = _mm256_set1_ps(-0.0f);
    peak = _mm256_max_ps(peak, _mm256_andnot_ps(sign, _mm256_loadu_ps(newest - kDetectionCentre)));
    peak = _mm256_max_ps(peak, _mm256_andnot_ps(sign, y[0]));
    if constexpr (Phases == 4) {
        peak = _mm256_max_ps(
            peak, _mm256_add_ps(_mm256_andnot_ps(sign, y[1]), _mm256_andnot_ps(sign, y[2])));
    }
}

// Both channels of frames j .. j+7, without K-weighting, at 4x or 2x.
template <int Phases = 4>
ORLAVEX_WIDE_INLINE __m256 floatGroup(const LinearWindow& w, int32_t j) {
    __m256 peak = _mm256_setzero_ps();
    for (int c = 0; c < 2; ++c) {
        const float* newest = &w.mirror[c][kDetectionAt + j];
        __m256 y[3] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
        floatTaps<0, kDetectionTapCount / 2, Phases>(newest, y);
        floatLargest<Phases>(newest, y, peak);
    }
    return peak;
}

// The first `frames` lanes of `peak` (1 to 8), the others 0. The lanes past
// the chunk read samples the chunk holds, but their frames belong to the next.
ORLAVEX_WIDE inline __m256 firstLanes(__m256 peak, int32_t frames) {
    alignas(32) static constexpr int32_t kLanes[16] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                       0,  0,  0,  0,  0,  0,  0,  0};
    const __m256 keep = _mm256_loadu_ps(reinterpret_cast<const float*>(kLanes + 8 - frames));
    return _mm256_and_ps(peak, keep);
}

// The groups of four frames of a chunk whose float points passed the
// chunk's threshold: their first frames, in order, and each group's largest
// float magnitudes, one lane per frame.
struct NotedGroups {
    __m128 peak[kChunk / 4];
    int32_t first[kChunk / 4];
    int32_t count;
};

// Notes the two groups of frames j .. j+7 (those within the chunk's n
// frames) whose lanes pass `threshold`.
ORLAVEX_WIDE_INLINE void noteEight(__m256 peak, __m256 threshold, int32_t j, int32_t n,
                                   NotedGroups& noted) {
    const int passed = _mm256_movemask_ps(_mm256_cmp_ps(peak, threshold, _CMP_GT_OQ));
    // Most groups pass nothing once a block's first frames are measured.
    if (passed == 0) [[likely]] {
        return;
    }
    if ((passed & 0x0F) != 0) {
        noted.peak[j / 4] = _mm256_castps256_ps128(peak);
        noted.first[noted.count++] = j;
    }
    if ((passed & 0xF0) != 0 && j + 4 < n) {
        noted.peak[j / 4 + 1] = _mm256_extractf128_ps(peak, 1);
        noted.first[noted.count++] = j + 4;
    }
}

// Takes again frame by frame, in order, each noted group that still passes
// the threshold of the open block's peak as it stands by then, and after
// each group that leaves a gap owed the group after it, within the chunk's
// n frames. The level only grows within a chunk, so these include every
// group the frame-by-frame definition finds a new maximum in; a group taken
// again without need changes nothing the definition would not.
ORLAVEX_WIDE inline void takeNotedGroups(TruePeakState& state, const LinearWindow& w,
                                         const NotedGroups& noted, int32_t n, float largest) {
    int32_t last = -4;
    int32_t r = 0;
    int32_t g = (refinementOwed(state) && n > 0) ? 0 : -1;
    int32_t from = 0;  // the group's first frame taken
    while (true) {
        if (g < 0) {
            // A group reached here follows one that owes nothing: its frames
            // before the first that passes hold no new maximum and leave no
            // gap owed, so the definition starts at that frame.
            const __m128 threshold = _mm_set1_ps(detectionThreshold(state.openBlockPeak, largest));
            int passed = 0;
            while (r < noted.count) {
                const int32_t f = noted.first[r++];
                if (f <= last) continue;
                passed = _mm_movemask_ps(_mm_cmpgt_ps(noted.peak[f / 4], threshold));
                if (passed != 0) {
                    g = f;
                    break;
                }
            }
            if (g < 0) return;
            from = __builtin_ctz(static_cast<unsigned>(passed));
        }
        framesOneByOne(state, w, g + from, (n - g < 4 ? n - g : 4) - from);
        last = g;
        from = 0;
        g = (refinementOwed(state) && g + 4 < n) ? g + 4 : -1;
    }
}

// A loaded chunk on the wide path: its view, the bound of the magnitudes its
// detection reads, the threshold of the open block's peak at its start.
struct WideChunk {
    LinearWindow w;
    float largest;
    __m256 threshold;
    bool nonFinite;  // one of its samples was not finite
};

// Loads the n frames of a chunk and sets its threshold; no group noted yet.
ORLAVEX_WIDE_INLINE WideChunk startWideChunk(TruePeakState& state, const float* left,
                                             const float* right, int32_t n, NotedGroups& noted) {
    WideChunk c;
    c.w = chunkWindow(state, n);
    c.largest = 0.0f;
    c.nonFinite = loadChunkWide(state, c.w, left, right, n, c.largest);
    c.threshold = _mm256_set1_ps(detectionThreshold(state.openBlockPeak, c.largest));
    noted.count = 0;
    return c;
}

// Takes the chunk's noted groups through the definition and appends its n
// frames to the history.
ORLAVEX_WIDE_INLINE void finishWideChunk(TruePeakState& state, const WideChunk& c,
                                         const NotedGroups& noted, int32_t n) {
    if (noted.count != 0 || refinementOwed(state)) takeNotedGroups(state, c.w, noted, n, c.largest);
    state.tpFill += n;
}

// The wide path's run at 4x (in the frames after a restart, which the fused
// loop leaves to it) or 2x.
template <int Phases>
ORLAVEX_WIDE inline void oversampledRunAvx(TruePeakState& state, const float* left,
                                           const float* right, int32_t frames) {
    bool nonFinite = false;
    NotedGroups noted;
    for (int32_t start = 0; start < frames; start += kChunk) {
        const int32_t n = frames - start < kChunk ? frames - start : kChunk;
        const WideChunk c = startWideChunk(state, left + start, right + start, n, noted);
        if (c.nonFinite) nonFinite = true;
        for (int32_t j = 0; j < n; j += 8) {
            __m256 peak = floatGroup<Phases>(c.w, j);
            if (n - j < 8) peak = firstLanes(peak, n - j);
            noteEight(peak, c.threshold, j, n, noted);
        }
        finishWideChunk(state, c, noted, n);
    }
    if (nonFinite) markNonFinite(state);
}

}  // namespace truepeakkernels

inline void truePeakRunKernels(TruePeakState& state, const float* left, const float* right,
                               int32_t frames) {
    using namespace truepeakkernels;
    if (frames <= 0) return;
    switch (runKernelFor(state.oversampling)) {
        case RunKernel::SamplePeak:
            samplePeakRun(state, left, right, frames);
            return;
        case RunKernel::TwoPhase:
            // The two phases fill one SSE2 register; four frames at once.
            oversampledRunSse2<2, 2>(state, left, right, frames);
            return;
        case RunKernel::FourPhase:
            oversampledRunSse2<4, 1>(state, left, right, frames);
            return;
        case RunKernel::FourPhaseWide:
            oversampledRunAvx<4>(state, left, right, frames);
            return;
        case RunKernel::TwoPhaseWide:
            oversampledRunAvx<2>(state, left, right, frames);
            return;
    }
}

}  // namespace orlavex
