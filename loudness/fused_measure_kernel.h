// The fused measuring kernel of measureFrames on the wide path (AVX) at 4x
// oversampling. The K-weighting is one long dependency chain (each frame's
// filter states wait on the previous frame's) that leaves the execution
// units mostly idle; the true peak's detection is independent work limited
// by throughput. Run one after the other, the out-of-order core can overlap
// only a few frames at the seams. On x86-64 one loop body weighs eight
// frames and tests eight frames, the detection's taps written between the
// K-weighting steps, so both are in flight together; the 32-bit build, with
// half the registers, weighs a run's frames and then tests them, from the
// same loaded chunk.
//
// Each K-weighting lane does the operations of weighFrame in frame order
// (PairWeighting::step), reading the chunk's samples from the true peak's
// linear window, where they are already made measurable exactly as
// measurableSample does. Runs still end at every 10 ms sub-block boundary,
// where the blocks are closed; the detection may lag the K-weighting by a
// few frames within a chunk and catches up at the chunk's end.
//
// The detection is the single-precision test of true_peak_kernels.h: a
// group of four frames whose float points pass the threshold of the open
// block's peak as it stood at the chunk's start is noted, and after the
// chunk's loop each noted group that still passes the threshold of the
// level as it stands by then (with each group after one that left a gap
// owed) is taken again frame by frame, in order, by truePeakPointsOfFrame,
// the definition, in double precision.
#pragma once

#include <cstdint>

#include "block_loudness.h"
#include "k_weighting_pair.h"
#include "measurement_state.h"
#include "true_peak.h"
#include "true_peak_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#define ORLAVEX_HAS_FUSED_KERNEL 1

namespace orlavex {
namespace fusedkernel {

using truepeakkernels::kChunk;
using truepeakkernels::LinearWindow;

// The loop body must be one piece (ORLAVEX_WIDE_INLINE): a call would pass
// the filter states through memory.

// Frame i of the chunk as a (left, right) pair.
ORLAVEX_WIDE_INLINE __m128d framePair(const LinearWindow& w, int32_t i) {
    return _mm_loadh_pd(_mm_load_sd(&w.window[0][kTruePeakWindow + i]),
                        &w.window[1][kTruePeakWindow + i]);
}

using truepeakkernels::floatLargest;
using truepeakkernels::floatTaps;

// The filter states and the energy stay in registers: a spill would put a
// store and a reload on the K-weighting's dependency chain.
ORLAVEX_WIDE_INLINE void pinStates(PairWeighting& kw) {
    asm volatile(""
                 : "+x"(kw.shelf1), "+x"(kw.shelf2), "+x"(kw.high1), "+x"(kw.high2),
                   "+x"(kw.energy), "+r"(kw.coefficients));
}

using truepeakkernels::kDetectionAt;

#if defined(__x86_64__)
// Weighs frames i .. i+7 and tests frames j .. j+7 (j <= i) in single
// precision; the largest float magnitude of each lane's points into `peak`.
ORLAVEX_WIDE_INLINE void fusedGroup(PairWeighting& kw, const LinearWindow& w, int32_t i, int32_t j,
                                    __m256& peak) {
#pragma GCC unroll 2
    for (int c = 0; c < 2; ++c) {
        const float* newest = &w.mirror[c][kDetectionAt + j];
        const int32_t at = i + 4 * c;
        __m256 y[3] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
        kw.step(framePair(w, at));
        pinStates(kw);
        floatTaps<0, 2>(newest, y);
        kw.step(framePair(w, at + 1));
        pinStates(kw);
        floatTaps<2, 3>(newest, y);
        kw.step(framePair(w, at + 2));
        pinStates(kw);
        floatTaps<3, 5>(newest, y);
        kw.step(framePair(w, at + 3));
        pinStates(kw);
        floatTaps<5, 6>(newest, y);
        floatLargest(newest, y, peak);
    }
}
#endif

// measureFrames for oversampling 4 on the wide path.
ORLAVEX_WIDE inline bool measureFramesFused(MeasurementState& state, TruePeakState& peakState,
                                            const float* left, const float* right, int32_t frames) {
    using namespace truepeakkernels;
    if (frames <= 0) return false;
    NotedGroups noted;
#if defined(__x86_64__)
    // A small host block: one chunk, whole groups, short of the sub-block's
    // end. The loop below would take it the same way, in one run with no
    // block check; this path leaves out its bookkeeping.
    if (frames <= kChunk && (frames & 7) == 0 && frames < framesToSubBlockEnd(state)) {
        const WideChunk c = startWideChunk(peakState, left, right, frames, noted);
        PairWeighting kw(state);
        for (int32_t i = 0; i < frames; i += 8) {
            __m256 peak = _mm256_setzero_ps();
            fusedGroup(kw, c.w, i, i, peak);
            noteEight(peak, c.threshold, i, frames, noted);
        }
        kw.store(state);
        finishWideChunk(peakState, c, noted, frames);
        if (c.nonFinite) markNonFinite(peakState);
        return false;
    }
#endif
    bool blockClosed = false;
    bool nonFinite = false;
    for (int32_t start = 0; start < frames; start += kChunk) {
        const int32_t n = frames - start < kChunk ? frames - start : kChunk;
        const WideChunk c = startWideChunk(peakState, left + start, right + start, n, noted);
        if (c.nonFinite) nonFinite = true;
        const LinearWindow& w = c.w;
        int32_t i = 0;  // frames of the chunk weighed
        int32_t j = 0;  // frames of the chunk tested, j <= i
        while (i < n) {
            const int32_t toSubBlockEnd = framesToSubBlockEnd(state);
            const int32_t run = toSubBlockEnd < n - i ? toSubBlockEnd : n - i;
            const int32_t end = i + run;
            PairWeighting kw(state);
#if defined(__x86_64__)
            for (; i + 8 <= end; i += 8, j += 8) {
                __m256 peak = _mm256_setzero_ps();
                fusedGroup(kw, w, i, j, peak);
                noteEight(peak, c.threshold, j, n, noted);
            }
#endif
            for (; i < end; ++i) kw.step(framePair(w, i));
            kw.store(state);
            // A run that stops short of the sub-block's end leaves nothing
            // due (most runs of a small host block).
            if (run == toSubBlockEnd && closeDueBlocks(state)) blockClosed = true;
        }
        for (; j < n; j += 8) {
            __m256 peak = floatGroup(w, j);
            if (n - j < 8) peak = firstLanes(peak, n - j);
            noteEight(peak, c.threshold, j, n, noted);
        }
        finishWideChunk(peakState, c, noted, n);
    }
    if (nonFinite) markNonFinite(peakState);
    return blockClosed;
}

}  // namespace fusedkernel
}  // namespace orlavex

#endif
