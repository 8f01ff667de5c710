// The true-peak run kernels behind truePeakRun.
// A run is taken in chunks. Each chunk's samples (made finite) follow the
// last 12 samples of the ring in a linear buffer per channel, so that the
// window of every frame is contiguous and several frames are interpolated at
// once, one frame per lane: their sums are independent, which keeps the
// adders busy instead of waiting on one sum's chain. Every sum is still
// formed from 0 in order k = 0 to 11, a multiply and then an add. At the end
// the ring is rewritten from the buffer's last 12 samples, exactly as
// frame-by-frame writing would have left it.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "sample_values.h"
#include "simd_path.h"
#include "true_peak.h"

namespace orlavex {
namespace truepeakkernels {

constexpr int32_t kChunk = 128;

// Per channel: the 12 samples before the chunk (oldest first), then the
// chunk. Frame i of the chunk has its newest sample at window[12 + i].
struct LinearWindow {
    double window[2][kTruePeakTaps + kChunk];
};

inline void loadHistory(const TruePeakState& state, LinearWindow& w) {
    const int32_t p = state.tpRingPos;
    for (int32_t c = 0; c < 2; ++c) {
        for (int32_t i = 0; i < kTruePeakTaps; ++i) w.window[c][i] = state.tpHistory[c][p + 1 + i];
    }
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
inline bool loadChunk(LinearWindow& w, const float* left, const float* right, int32_t n) {
    double* l = w.window[0] + kTruePeakTaps;
    double* r = w.window[1] + kTruePeakTaps;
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

// Keeps the last 12 samples at the front for the next chunk.
inline void shiftHistory(LinearWindow& w, int32_t n) {
    for (int32_t c = 0; c < 2; ++c) {
        for (int32_t i = 0; i < kTruePeakTaps; ++i) w.window[c][i] = w.window[c][n + i];
    }
}

// The ring as `frames` more updateTruePeak calls leave it: the position
// moved on, and each slot (both copies) holding the latest sample written
// there, which is one of the 12 in the buffer's front.
inline void storeHistory(TruePeakState& state, const LinearWindow& w, int32_t frames) {
    const int32_t p = (state.tpRingPos + frames % kTruePeakTaps) % kTruePeakTaps;
    state.tpRingPos = p;
    for (int32_t i = 0; i < kTruePeakTaps; ++i) {
        int32_t slot = p + 1 + i;
        if (slot >= kTruePeakTaps) slot -= kTruePeakTaps;
        for (int32_t c = 0; c < 2; ++c) {
            state.tpHistory[c][slot] = w.window[c][i];
            state.tpHistory[c][slot + kTruePeakTaps] = w.window[c][i];
        }
    }
}

inline void raiseMax(TruePeakState& state, double m) {
    if (m > state.openBlockPeak) state.openBlockPeak = m;
}

// The maximum of a run: `m`, or an infinite peak when a sample was not
// finite (see updateTruePeak).
inline void raiseMaxOfRun(TruePeakState& state, double m, bool nonFinite) {
    raiseMax(state, nonFinite ? kNonFinitePeak : m);
}

inline double horizontalMax2(__m128d v) {
    return _mm_cvtsd_f64(_mm_max_sd(v, _mm_unpackhi_pd(v, v)));
}

// No oversampling: the sample peak of both channels; the ring is unused.
inline void samplePeakRun(TruePeakState& state, const float* left, const float* right,
                          int32_t frames) {
    LinearWindow w;
    __m128d peak = _mm_setzero_pd();
    bool nonFinite = false;
    for (int32_t start = 0; start < frames; start += kChunk) {
        const int32_t n = frames - start < kChunk ? frames - start : kChunk;
        if (loadChunk(w, left + start, right + start, n)) nonFinite = true;
        const double* l = w.window[0] + kTruePeakTaps;
        const double* r = w.window[1] + kTruePeakTaps;
        for (int32_t i = 0; i < n; ++i)
            peak = _mm_max_pd(peak, absolutePair(_mm_set_pd(r[i], l[i])));
    }
    raiseMaxOfRun(state, horizontalMax2(peak), nonFinite);
}

// The taps broadcast to every lane, one register's worth per (phase, k).
template <int Lanes>
struct BroadcastTaps {
    alignas(32) double v[kTruePeakMaxPhases][kTruePeakTaps][Lanes];
};

template <int Lanes>
inline void broadcastTaps(const TruePeakState& state, BroadcastTaps<Lanes>& t) {
    for (int32_t phase = 0; phase < state.oversampling; ++phase)
        for (int32_t k = 0; k < kTruePeakTaps; ++k)
            for (int lane = 0; lane < Lanes; ++lane) t.v[phase][k][lane] = state.tpTaps[phase][k];
}

// SSE2: lane f holds frame i + f, for 2 x G frames, every phase and channel.
template <int Phases, int G>
inline void interpolateSse2(const BroadcastTaps<2>& t, const LinearWindow& w, int32_t i,
                            __m128d& peak) {
    __m128d y[G][Phases][2];
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g)
#pragma GCC unroll 4
        for (int ph = 0; ph < Phases; ++ph)
#pragma GCC unroll 4
            for (int c = 0; c < 2; ++c) y[g][ph][c] = _mm_setzero_pd();
#pragma GCC unroll 1
    for (int32_t k = 0; k < kTruePeakTaps; ++k) {
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) {
            const __m128d xl = _mm_loadu_pd(&w.window[0][kTruePeakTaps + i + 2 * g - k]);
            const __m128d xr = _mm_loadu_pd(&w.window[1][kTruePeakTaps + i + 2 * g - k]);
#pragma GCC unroll 4
            for (int ph = 0; ph < Phases; ++ph) {
                const __m128d taps = _mm_load_pd(t.v[ph][k]);
                y[g][ph][0] = _mm_add_pd(y[g][ph][0], _mm_mul_pd(taps, xl));
                y[g][ph][1] = _mm_add_pd(y[g][ph][1], _mm_mul_pd(taps, xr));
            }
        }
    }
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g)
#pragma GCC unroll 4
        for (int ph = 0; ph < Phases; ++ph)
#pragma GCC unroll 4
            for (int c = 0; c < 2; ++c) peak = _mm_max_pd(peak, absolutePair(y[g][ph][c]));
}

// One frame, phases side by side (for the frames left over from groups).
template <int Phases>
inline void interpolateOneSse2(const TruePeakState& state, const LinearWindow& w, int32_t i,
                               __m128d& peak) {
    for (int c = 0; c < 2; ++c) {
        const double* newest = &w.window[c][kTruePeakTaps + i];
        for (int ph = 0; ph < Phases; ph += 2) {
            __m128d y = _mm_setzero_pd();
            for (int32_t k = 0; k < kTruePeakTaps; ++k) {
                const __m128d taps = _mm_set_pd(state.tpTaps[ph + 1][k], state.tpTaps[ph][k]);
                y = _mm_add_pd(y, _mm_mul_pd(taps, _mm_set1_pd(newest[-k])));
            }
            peak = _mm_max_pd(peak, absolutePair(y));
        }
    }
}

template <int Phases, int G>
void oversampledRunSse2(TruePeakState& state, const float* left, const float* right,
                        int32_t frames) {
    constexpr int kGroup = 2 * G;
    BroadcastTaps<2> t;
    broadcastTaps(state, t);
    LinearWindow w;
    loadHistory(state, w);
    __m128d peak = _mm_setzero_pd();
    bool nonFinite = false;
    for (int32_t start = 0; start < frames; start += kChunk) {
        const int32_t n = frames - start < kChunk ? frames - start : kChunk;
        if (start > 0) shiftHistory(w, kChunk);
        if (loadChunk(w, left + start, right + start, n)) nonFinite = true;
        int32_t i = 0;
        for (; i + kGroup <= n; i += kGroup) {
            interpolateSse2<Phases, G>(t, w, i, peak);
        }
        for (; i < n; ++i) {
            interpolateOneSse2<Phases>(state, w, i, peak);
        }
        if (start + kChunk >= frames) shiftHistory(w, n);
    }
    storeHistory(state, w, frames);
    raiseMaxOfRun(state, horizontalMax2(peak), nonFinite);
}

#define ORLAVEX_WIDE __attribute__((target("avx")))

// AVX at 4x: lane f holds frame i + f, for 4 frames, every phase and channel.
ORLAVEX_WIDE inline void interpolateAvx(const TruePeakState& state, const LinearWindow& w,
                                        int32_t i, __m256d& peak) {
    __m256d y[4][2];
#pragma GCC unroll 4
    for (int ph = 0; ph < 4; ++ph)
#pragma GCC unroll 4
        for (int c = 0; c < 2; ++c) y[ph][c] = _mm256_setzero_pd();
#pragma GCC unroll 1
    for (int32_t k = 0; k < kTruePeakTaps; ++k) {
        const __m256d xl = _mm256_loadu_pd(&w.window[0][kTruePeakTaps + i - k]);
        const __m256d xr = _mm256_loadu_pd(&w.window[1][kTruePeakTaps + i - k]);
#pragma GCC unroll 4
        for (int ph = 0; ph < 4; ++ph) {
            const __m256d taps = _mm256_broadcast_sd(&state.tpTaps[ph][k]);
            y[ph][0] = _mm256_add_pd(y[ph][0], _mm256_mul_pd(taps, xl));
            y[ph][1] = _mm256_add_pd(y[ph][1], _mm256_mul_pd(taps, xr));
        }
    }
    const __m256d sign = _mm256_set1_pd(-0.0);
#pragma GCC unroll 4
    for (int ph = 0; ph < 4; ++ph)
#pragma GCC unroll 4
        for (int c = 0; c < 2; ++c) peak = _mm256_max_pd(peak, _mm256_andnot_pd(sign, y[ph][c]));
}

ORLAVEX_WIDE inline void fourPhaseRunAvx(TruePeakState& state, const float* left,
                                         const float* right, int32_t frames) {
    LinearWindow w;
    loadHistory(state, w);
    __m256d peak = _mm256_setzero_pd();
    __m128d rest = _mm_setzero_pd();
    bool nonFinite = false;
    for (int32_t start = 0; start < frames; start += kChunk) {
        const int32_t n = frames - start < kChunk ? frames - start : kChunk;
        if (start > 0) shiftHistory(w, kChunk);
        if (loadChunk(w, left + start, right + start, n)) nonFinite = true;
        int32_t i = 0;
        for (; i + 4 <= n; i += 4) {
            interpolateAvx(state, w, i, peak);
        }
        for (; i < n; ++i) {
            interpolateOneSse2<4>(state, w, i, rest);
        }
        if (start + kChunk >= frames) shiftHistory(w, n);
    }
    storeHistory(state, w, frames);
    const __m128d half = _mm_max_pd(_mm256_castpd256_pd128(peak), _mm256_extractf128_pd(peak, 1));
    raiseMaxOfRun(state, horizontalMax2(_mm_max_pd(half, rest)), nonFinite);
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
