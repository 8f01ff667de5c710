// The fused measuring kernel of measureFrames on x86-64 with AVX at 4x
// oversampling. The K-weighting is one long dependency chain (each frame's
// filter states wait on the previous frame's) that leaves the execution
// units mostly idle; the true peak is independent work limited by
// throughput. Run one after the other, the out-of-order core can overlap
// only a few frames at the seams. Here one loop body weighs four frames and
// interpolates four frames, the true-peak work written between the
// K-weighting steps, so both are in flight together.
//
// The arithmetic is that of the separate kernels: each K-weighting lane does
// the operations of weighFrame in frame order (PairWeighting::step), each
// true-peak detection sum is formed from 0 in order k = 0 to 11, a multiply
// and then an add. The K-weighting reads the chunk's samples from the true
// peak's linear window, where they are already made measurable exactly as
// measurableSample does. Runs still end at every 10 ms sub-block boundary,
// where the blocks are closed; the true peak may lag the K-weighting by a few
// frames within a chunk and catches up at the chunk's end.
//
// A group of four frames whose detection points pass the open block's peak
// as it stood at the chunk's start is noted, and after the chunk's loop each
// noted group that still passes the level as it stands by then (with each
// group after one that left a gap owed) is taken again frame by frame, in
// order, by truePeakPointsOfFrame. The level only grows within a run, so
// these include every group the frame-by-frame definition finds a new
// maximum in; a group taken again without need changes nothing the
// definition would not.
#pragma once

#include <cstdint>

#include "block_loudness.h"
#include "k_weighting_pair.h"
#include "measurement_state.h"
#include "true_peak.h"
#include "true_peak_kernels.h"

#if defined(__x86_64__)
#define ORLAVEX_HAS_FUSED_KERNEL 1

namespace orlavex {
namespace fusedkernel {

using truepeakkernels::kChunk;
using truepeakkernels::LinearWindow;

// The loop body must be one piece: a call would pass the filter states
// through memory.
#define ORLAVEX_FUSED_INLINE ORLAVEX_WIDE __attribute__((always_inline)) inline

// Frame i of the chunk as a (left, right) pair.
ORLAVEX_FUSED_INLINE __m128d framePair(const LinearWindow& w, int32_t i) {
    return _mm_loadh_pd(_mm_load_sd(&w.window[0][kTruePeakWindow + i]),
                        &w.window[1][kTruePeakWindow + i]);
}

// Detection taps K0 .. K1-1 of the four phases of frames j .. j+3 of one
// channel into the accumulators y (each tap broadcast from memory as it is used, so few
// registers are held and nothing is set up per callback).
template <int K0, int K1>
ORLAVEX_FUSED_INLINE void peakTaps(const TruePeakState& t, const double* newest, __m256d* y) {
#pragma GCC unroll 12
    for (int k = K0; k < K1; ++k) {
        const __m256d x = _mm256_loadu_pd(newest - k);
#pragma GCC unroll 4
        for (int ph = 0; ph < 4; ++ph)
            y[ph] = _mm256_add_pd(y[ph], _mm256_mul_pd(_mm256_broadcast_sd(&t.tpTaps[ph][k]), x));
        // Keeps the accumulators in registers and the taps in this order,
        // interleaved with the K-weighting steps as written.
        asm volatile("" : "+x"(y[0]), "+x"(y[1]), "+x"(y[2]), "+x"(y[3]));
    }
}

ORLAVEX_FUSED_INLINE void largestOf(const __m256d* y, __m256d& peak) {
    const __m256d sign = _mm256_set1_pd(-0.0);
#pragma GCC unroll 4
    for (int ph = 0; ph < 4; ++ph) peak = _mm256_max_pd(peak, _mm256_andnot_pd(sign, y[ph]));
}

// The filter states and the energy stay in registers: a spill would put a
// store and a reload on the K-weighting's dependency chain.
ORLAVEX_FUSED_INLINE void pinStates(PairWeighting& kw) {
    asm volatile(""
                 : "+x"(kw.shelf1), "+x"(kw.shelf2), "+x"(kw.high1), "+x"(kw.high2),
                   "+x"(kw.energy));
}

using truepeakkernels::kDetectionAt;

// Weighs frames i .. i+3 and interpolates frames j .. j+3 (j <= i); the
// largest magnitude of each lane's points into `peak`.
ORLAVEX_FUSED_INLINE void fusedGroup(PairWeighting& kw, const TruePeakState& t,
                                     const LinearWindow& w, int32_t i, int32_t j, __m256d& peak) {
    const double* newestL = &w.window[0][kDetectionAt + j];
    const double* newestR = &w.window[1][kDetectionAt + j];
    __m256d y[4];
    for (auto& v : y) v = _mm256_setzero_pd();
    kw.step(framePair(w, i));
    pinStates(kw);
    peakTaps<0, 6>(t, newestL, y);
    kw.step(framePair(w, i + 1));
    pinStates(kw);
    peakTaps<6, 12>(t, newestL, y);
    largestOf(y, peak);
    for (auto& v : y) v = _mm256_setzero_pd();
    kw.step(framePair(w, i + 2));
    pinStates(kw);
    peakTaps<0, 6>(t, newestR, y);
    kw.step(framePair(w, i + 3));
    pinStates(kw);
    peakTaps<6, 12>(t, newestR, y);
    largestOf(y, peak);
}

// Frames j .. j+3, both channels, without K-weighting.
ORLAVEX_FUSED_INLINE void peakGroup(const TruePeakState& t, const LinearWindow& w, int32_t j,
                                    __m256d& peak) {
    for (int c = 0; c < 2; ++c) {
        __m256d y[4];
        for (auto& v : y) v = _mm256_setzero_pd();
        peakTaps<0, 12>(t, &w.window[c][kDetectionAt + j], y);
        largestOf(y, peak);
    }
}

// The noted groups of a chunk: their first frames, in order, and the
// largest magnitude of each group's points per lane.
struct NotedGroups {
    __m256d peak[kChunk / 4];
    int32_t first[kChunk / 4];
    int32_t count;
};

// Notes the group at j when a lane of `peak` passes `level`.
ORLAVEX_FUSED_INLINE void noteGroup(__m256d peak, __m256d level, int32_t j, NotedGroups& noted) {
    noted.peak[j / 4] = peak;
    noted.first[noted.count] = j;
    noted.count += _mm256_movemask_pd(_mm256_cmp_pd(peak, level, _CMP_GT_OQ)) != 0 ? 1 : 0;
}

// Takes again frame by frame, in order, each noted group that still passes
// the open block's peak as it stands by then, and after each group that
// leaves a gap owed the group after it, within the groups of frames
// 0 .. groupsEnd - 1.
ORLAVEX_WIDE inline void takeNotedGroups(TruePeakState& state, const LinearWindow& w,
                                         const NotedGroups& noted, int32_t groupsEnd) {
    using truepeakkernels::framesOneByOne;
    using truepeakkernels::refinementOwed;
    int32_t last = -4;
    int32_t r = 0;
    int32_t g = (refinementOwed(state) && groupsEnd > 0) ? 0 : -1;
    while (true) {
        if (g < 0) {
            while (r < noted.count &&
                   (noted.first[r] <= last ||
                    _mm256_movemask_pd(_mm256_cmp_pd(noted.peak[noted.first[r] / 4],
                                                     _mm256_set1_pd(state.openBlockPeak),
                                                     _CMP_GT_OQ)) == 0)) {
                ++r;
            }
            if (r == noted.count) return;
            g = noted.first[r++];
        }
        framesOneByOne(state, w, g, 4);
        last = g;
        g = (refinementOwed(state) && g + 4 < groupsEnd) ? g + 4 : -1;
    }
}

// measureFrames for oversampling 4 on the wide path.
ORLAVEX_WIDE inline bool measureFramesFused(MeasurementState& state, TruePeakState& peakState,
                                            const float* left, const float* right, int32_t frames) {
    using namespace truepeakkernels;
    if (frames <= 0) return false;
    const TruePeakState& t = peakState;
    bool blockClosed = false;
    bool nonFinite = false;
    NotedGroups noted;
    for (int32_t start = 0; start < frames; start += kChunk) {
        const int32_t n = frames - start < kChunk ? frames - start : kChunk;
        const LinearWindow w = chunkWindow(peakState, n);
        if (loadChunk(w, left + start, right + start, n)) nonFinite = true;
        const __m256d level = _mm256_set1_pd(peakState.openBlockPeak);
        noted.count = 0;
        int32_t i = 0;  // frames of the chunk weighed
        int32_t j = 0;  // frames of the chunk interpolated, j <= i
        while (i < n) {
            int32_t run = framesToSubBlockEnd(state);
            if (run > n - i) run = n - i;
            const int32_t end = i + run;
            PairWeighting kw(state);
            for (; i + 4 <= end; i += 4, j += 4) {
                __m256d peak = _mm256_setzero_pd();
                fusedGroup(kw, t, w, i, j, peak);
                noteGroup(peak, level, j, noted);
            }
            for (; i < end; ++i) kw.step(framePair(w, i));
            kw.store(state);
            if (closeDueBlocks(state)) blockClosed = true;
        }
        for (; j + 4 <= n; j += 4) {
            __m256d peak = _mm256_setzero_pd();
            peakGroup(t, w, j, peak);
            noteGroup(peak, level, j, noted);
        }
        takeNotedGroups(peakState, w, noted, j);
        framesOneByOne(peakState, w, j, n - j);
        peakState.tpFill += n;
    }
    if (nonFinite) markNonFinite(peakState);
    return blockClosed;
}

}  // namespace fusedkernel
}  // namespace orlavex

#endif
