// The one definition of what the measurement does to an incoming sample
// (non-finite ones count as silence) and of a magnitude, for a scalar and
// for a pair of doubles in an SSE2 register. Every kernel uses these.
#pragma once

#include <cmath>

#if !defined(__SSE2__)
#error "the measurement kernels need SSE2 (x86-64, or -msse2 on 32-bit x86)"
#endif
#include <emmintrin.h>

namespace orlavex {

// A non-finite input sample is measured as silence: one bad sample must not
// poison the filter states or the true peak until the next reset. A float
// argument widens exactly, so this serves float and double samples alike.
inline double measurableSample(double x) {
    return std::isfinite(x) ? x : 0.0;
}

// |v| of both lanes: the sign bit cleared.
inline __m128d absolutePair(__m128d v) {
    return _mm_andnot_pd(_mm_set1_pd(-0.0), v);
}

// measurableSample for both lanes: a non-finite sample becomes +0.
inline __m128d measurablePair(__m128d x) {
    return _mm_and_pd(x, _mm_cmplt_pd(absolutePair(x), _mm_set1_pd(HUGE_VAL)));
}

}  // namespace orlavex
