// The true-peak run kernels behind truePeakRun.
// A run is taken in chunks. Each chunk's samples (made finite) are loaded
// after the last 64 samples in the state's window (TruePeakWindow), so that
// the window of every frame is contiguous and several frames are
// interpolated at once, one frame per lane: their sums are independent, which keeps the
// adders busy instead of waiting on one sum's chain. Every detection sum is
// still formed from 0 in order k = 0 to 11, a multiply and then an add. A
// group whose points all stay at or below the open block's peak (and that
// owes no refinement to the frame before it) changes nothing; any other
// group is taken again frame by frame by truePeakPointsOfFrame, the
// definition itself. After each chunk its last 64 samples move to the
// front, exactly as frame-by-frame appending would have left them.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "sample_values.h"
#include "simd_path.h"
#include "true_peak.h"

namespace orlavex {
namespace truepeakkernels {

constexpr int32_t kChunk = kTruePeakChunk;

// A chunk's view of the state's room: window[c][64 + i] is frame i of the
// chunk, window[c][0 .. 63] the 64 samples before it.
struct LinearWindow {
    double* window[2];
};

// The view for a chunk of n frames, right after the last 64 samples (which
// move to the front first when the room would not hold the chunk).
inline LinearWindow chunkWindow(TruePeakState& state, int32_t n) {
    if (state.tpFill + n > kTruePeakRoom) {
        for (int32_t c = 0; c < 2; ++c) {
            double* room = state.tpHistory.window[c];
            for (int32_t i = 0; i < kTruePeakWindow; ++i) {
                room[i] = room[state.tpFill - kTruePeakWindow + i];
            }
        }
        state.tpFill = kTruePeakWindow;
    }
    const int32_t first = state.tpFill - kTruePeakWindow;
    return {{state.tpHistory.window[0] + first, state.tpHistory.window[1] + first}};
}

// Four floats made measurable (non-finite ones become +0), widened to
// double and stored: measurableSample for each. `finiteSoFar` keeps only
// the lanes whose samples were all finite.
inline void widenFour(const float* in, double* out, __m128& finiteSoFar) {
    const __m128 x = _mm_loadu_ps(in);
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
    const __m128 isFinite = _mm_cmplt_ps(magnitude, _mm_set1_ps(HUGE_VALF));
    finiteSoFar = _mm_and_ps(finiteSoFar, isFinite);
    const __m128 finite = _mm_and_ps(x, isFinite);
    _mm_storeu_pd(out, _mm_cvtps_pd(finite));
    _mm_storeu_pd(out + 2, _mm_cvtps_pd(_mm_movehl_ps(finite, finite)));
}

// Loads a chunk; true when one of its samples was not finite.
inline bool loadChunk(const LinearWindow& w, const float* left, const float* right, int32_t n) {
    double* l = w.window[0] + kTruePeakWindow;
    double* r = w.window[1] + kTruePeakWindow;
    __m128 finiteSoFar = _mm_castsi128_ps(_mm_set1_epi32(-1));
    bool nonFinite = false;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        widenFour(left + i, l + i, finiteSoFar);
        widenFour(right + i, r + i, finiteSoFar);
    }
    for (; i < n; ++i) {
        nonFinite = nonFinite || !std::isfinite(left[i]) || !std::isfinite(right[i]);
        l[i] = measurableSample(left[i]);
        r[i] = measurableSample(right[i]);
    }
    return nonFinite || _mm_movemask_ps(finiteSoFar) != 0xF;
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
    const LinearWindow w = {{state.tpHistory.window[0], state.tpHistory.window[1]}};
    __m128d peak = _mm_setzero_pd();
    bool nonFinite = false;
    for (int32_t start = 0; start < frames; start += kChunk) {
        const int32_t n = frames - start < kChunk ? frames - start : kChunk;
        if (loadChunk(w, left + start, right + start, n)) nonFinite = true;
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
        if (loadChunk(w, left + start, right + start, n)) nonFinite = true;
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

// AVX at 4x: lane f holds frame i + f, for 4 frames, every phase and
// channel; true when a point passes `level`.
ORLAVEX_WIDE inline bool groupRaisesAvx(const TruePeakState& state, const LinearWindow& w,
                                        int32_t i, __m256d level) {
    __m256d y[4][2];
#pragma GCC unroll 4
    for (int ph = 0; ph < 4; ++ph)
#pragma GCC unroll 4
        for (int c = 0; c < 2; ++c) y[ph][c] = _mm256_setzero_pd();
#pragma GCC unroll 1
    for (int32_t k = 0; k < kDetectionTapCount; ++k) {
        const __m256d xl = _mm256_loadu_pd(&w.window[0][kDetectionAt + i - k]);
        const __m256d xr = _mm256_loadu_pd(&w.window[1][kDetectionAt + i - k]);
#pragma GCC unroll 4
        for (int ph = 0; ph < 4; ++ph) {
            const __m256d taps = _mm256_broadcast_sd(&state.tpTaps[ph][k]);
            y[ph][0] = _mm256_add_pd(y[ph][0], _mm256_mul_pd(taps, xl));
            y[ph][1] = _mm256_add_pd(y[ph][1], _mm256_mul_pd(taps, xr));
        }
    }
    const __m256d sign = _mm256_set1_pd(-0.0);
    __m256d peak = _mm256_setzero_pd();
#pragma GCC unroll 4
    for (int ph = 0; ph < 4; ++ph)
#pragma GCC unroll 4
        for (int c = 0; c < 2; ++c) peak = _mm256_max_pd(peak, _mm256_andnot_pd(sign, y[ph][c]));
    return _mm256_movemask_pd(_mm256_cmp_pd(peak, level, _CMP_GT_OQ)) != 0;
}

ORLAVEX_WIDE inline void fourPhaseRunAvx(TruePeakState& state, const float* left,
                                         const float* right, int32_t frames) {
    bool nonFinite = false;
    for (int32_t start = 0; start < frames; start += kChunk) {
        const int32_t n = frames - start < kChunk ? frames - start : kChunk;
        const LinearWindow w = chunkWindow(state, n);
        if (loadChunk(w, left + start, right + start, n)) nonFinite = true;
        int32_t i = 0;
        for (; i + 4 <= n; i += 4) {
            if (refinementOwed(state) ||
                groupRaisesAvx(state, w, i, _mm256_set1_pd(state.openBlockPeak))) {
                framesOneByOne(state, w, i, 4);
            }
        }
        framesOneByOne(state, w, i, n - i);
        state.tpFill += n;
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
            fourPhaseRunAvx(state, left, right, frames);
            return;
    }
}

}  // namespace orlavex
