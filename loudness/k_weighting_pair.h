// The K-weighting step of weighFrame for both channels at once: lane 0 is
// the left channel, lane 1 the right. Each lane performs exactly the scalar
// operations of weighFrame in the same order (no fused multiply-add), so
// states and energy come out bit-identical. SSE2, which both builds have.
#pragma once

#include <cmath>
#include <cstdint>

#include "k_weighting.h"
#include "measurement_state.h"
#include "sample_values.h"

namespace orlavex {

// flushTiny for both lanes: |s| < 1e-30 gives +0; a NaN is kept.
inline __m128d flushTinyPair(__m128d s) {
    return _mm_and_pd(s, _mm_cmpnlt_pd(absolutePair(s), _mm_set1_pd(kDenormalFlush)));
}

// A stage's five coefficients as pairs (MeasurementState::weightingPairs):
// b0, b1, b2, a1, a2.
using CoefficientPairs = const double (*)[2];

inline __m128d pairAt(CoefficientPairs c, int32_t i) {
    return _mm_load_pd(c[i]);
}

// biquadStep on both lanes.
inline __m128d biquadStepPair(CoefficientPairs c, __m128d x, __m128d& s1, __m128d& s2) {
    const __m128d y = _mm_add_pd(_mm_mul_pd(pairAt(c, 0), x), s1);
    s1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(pairAt(c, 1), x), _mm_mul_pd(pairAt(c, 3), y)), s2);
    s2 = _mm_sub_pd(_mm_mul_pd(pairAt(c, 2), x), _mm_mul_pd(pairAt(c, 4), y));
    return y;
}

// The high-pass stage of the K-weighting always has b0 = b2 = 1 (and
// b1 = -2), so its two unit multiplies are left out: 1 * x is x, bit for bit.
inline __m128d highPassStepPair(CoefficientPairs c, __m128d x, __m128d& s1, __m128d& s2) {
    const __m128d y = _mm_add_pd(x, s1);
    s1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(pairAt(c, 1), x), _mm_mul_pd(pairAt(c, 3), y)), s2);
    s2 = _mm_sub_pd(x, _mm_mul_pd(pairAt(c, 4), y));
    return y;
}

// Filter states, block energy and fill held in registers over a run.
struct PairWeighting {
    // The coefficient pairs, read in place at each step (the fused kernel
    // hides this pointer from the compiler at each step, so that they are
    // not copied to the stack at each call).
    CoefficientPairs coefficients;
    __m128d shelf1, shelf2, high1, high2;
    __m128d energy;  // lane 0
    int32_t fill;

    explicit PairWeighting(const MeasurementState& state) : coefficients(state.weightingPairs) {
        load(state);
    }

    void load(const MeasurementState& state) {
        const double* s = state.filterState;
        // Left in lane 0, right in lane 1: the slots lie side by side.
        static_assert(RightShelfS1 == LeftShelfS1 + 1 && RightShelfS2 == LeftShelfS2 + 1 &&
                      RightHighPassS1 == LeftHighPassS1 + 1 &&
                      RightHighPassS2 == LeftHighPassS2 + 1);
        shelf1 = _mm_loadu_pd(&s[LeftShelfS1]);
        shelf2 = _mm_loadu_pd(&s[LeftShelfS2]);
        high1 = _mm_loadu_pd(&s[LeftHighPassS1]);
        high2 = _mm_loadu_pd(&s[LeftHighPassS2]);
        energy = _mm_set_sd(state.blockEnergy);
        fill = state.blockFill;
    }

    void store(MeasurementState& state) const {
        double* s = state.filterState;
        _mm_storeu_pd(&s[LeftShelfS1], shelf1);
        _mm_storeu_pd(&s[LeftShelfS2], shelf2);
        _mm_storeu_pd(&s[LeftHighPassS1], high1);
        _mm_storeu_pd(&s[LeftHighPassS2], high2);
        state.blockEnergy = _mm_cvtsd_f64(energy);
        state.blockFill = fill;
    }

    // weighFrame on an already measurable pair of samples.
    void step(__m128d x) {
        const __m128d shelved = biquadStepPair(coefficients, x, shelf1, shelf2);
        const __m128d y = highPassStepPair(coefficients + 5, shelved, high1, high2);
        shelf1 = flushTinyPair(shelf1);
        shelf2 = flushTinyPair(shelf2);
        high1 = flushTinyPair(high1);
        high2 = flushTinyPair(high2);
        // blockEnergy + (yL * yL + yR * yR), in that order.
        const __m128d squares = _mm_mul_pd(y, y);
        energy = _mm_add_sd(energy, _mm_add_sd(squares, _mm_unpackhi_pd(squares, squares)));
        fill = fill + 1;
    }
};

}  // namespace orlavex
