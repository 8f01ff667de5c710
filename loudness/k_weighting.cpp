/*
 * Turns a sample rate into the coefficients of two filter stages and runs them over stereo frames.
 * designKWeighting must come first, since weighRun reads the paired copy of the coefficients
 * written there. Filter states, energy and fill stay in MeasurementState, so each run continues
 * where the last one ended.
 */
#include "k_weighting.h"

#include <cmath>

#include "k_weighting_pair.h"

namespace orlavex {

namespace {

// BS.1770 stage 1, high shelf: gain at high frequencies (+3.9998 dB), band
// gain, quality factor, and pi x corner frequency (1681.974450955533 Hz).
constexpr double kShelfVh = 1.5848647011308556;
constexpr double kShelfVb = 1.2587209302325617;
constexpr double kShelfQ = 0.7071752369554196;
constexpr double kShelfPiF0 = 5284.078578647628;

// BS.1770 stage 2, high-pass: quality factor and pi x corner frequency
// (38.13547087602444 Hz).
constexpr double kHighPassQ = 0.5003270373238773;
constexpr double kHighPassPiF0 = 119.8061151453059;

constexpr double kPi = 3.141592653589793;
// tan(pi f0 / rate) is finite and positive while pi f0 / rate < pi / 2.
constexpr double kLowestStableRate =
    2.0 * (kShelfPiF0 > kHighPassPiF0 ? kShelfPiF0 : kHighPassPiF0) / kPi;

}  // namespace

// The comparison is strict, so the limit itself fails, and so does a NaN rate.
bool kWeightingStableAt(float sampleRate) {
    return static_cast<double>(sampleRate) > kLowestStableRate;
}

void designKWeighting(MeasurementState& state, float sampleRate) {
    const double r = static_cast<double>(sampleRate);

    {
        const double k = std::tan(kShelfPiF0 / r);
        const double kk = k * k;
        const double a0 = 1.0 + k / kShelfQ + kk;
        const double vbKQ = (k * kShelfVb) / kShelfQ;
        // At DC the b terms and 1 + a1 + a2 both sum to 4 kk / a0, giving gain 1; at half the rate
        // the gain is kShelfVh.
        state.shelf.b0 = (kShelfVh + vbKQ + kk) / a0;
        state.shelf.b1 = 2.0 * (kk - kShelfVh) / a0;
        state.shelf.b2 = (kShelfVh - vbKQ + kk) / a0;
        state.shelf.a1 = 2.0 * (kk - 1.0) / a0;
        state.shelf.a2 = (1.0 - k / kShelfQ + kk) / a0;
    }
    {
        const double k = std::tan(kHighPassPiF0 / r);
        const double kk = k * k;
        const double a0 = 1.0 + k / kHighPassQ + kk;
        // Not divided by a0: highPassStepPair leaves out the multiplies by b0 and b2 and depends
        // on both being exactly 1.
        state.highPass.b0 = 1.0;
        state.highPass.b1 = -2.0;
        state.highPass.b2 = 1.0;
        state.highPass.a1 = 2.0 * (kk - 1.0) / a0;
        state.highPass.a2 = (1.0 - k / kHighPassQ + kk) / a0;
    }
    const BiquadCoefficients* stages[2] = {&state.shelf, &state.highPass};
    for (int32_t s = 0; s < 2; ++s) {
        const double c[5] = {stages[s]->b0, stages[s]->b1, stages[s]->b2, stages[s]->a1,
                             stages[s]->a2};
        for (int32_t i = 0; i < 5; ++i) {
            // The high-pass b0 lands in row 5 * 1 + 0 = 5, where PairWeighting::step starts
            // reading that stage.
            state.weightingPairs[5 * s + i][0] = c[i];
            state.weightingPairs[5 * s + i][1] = c[i];
        }
    }
}

void weighRun(MeasurementState& state, const float* left, const float* right, int32_t frames) {
    PairWeighting w(state);
    for (int32_t k = 0; k < frames; ++k) {
        w.step(measurablePair(
            _mm_cvtps_pd(_mm_unpacklo_ps(_mm_set_ss(left[k]), _mm_set_ss(right[k])))));
    }
    w.store(state);
}

}  // namespace orlavex
