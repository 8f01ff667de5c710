#include <gtest/gtest.h>

#include <cmath>

#include "loudness/true_peak.h"
#include "loudness_fixture.h"

namespace {

TEST(TruePeak, FactorSwitchesAtTheRateLimits) {
    const struct {
        float rate;
        int32_t factor;
    } cases[] = {{44100, 4}, {48000, 4},  {87999, 4},  {88000, 2},  {88200, 2},
                 {96000, 2}, {175999, 2}, {176000, 1}, {176400, 1}, {192000, 1}};
    for (const auto& c : cases) {
        orlavex::TruePeakState s{};
        orlavex::designTruePeakTaps(s, c.rate);
        EXPECT_EQ(s.oversampling, c.factor) << c.rate;
    }
}

TEST(TruePeak, EveryPhaseSumsToOneAndPhaseZeroReproducesTheSample) {
    for (float rate : {48000.0f, 96000.0f}) {
        orlavex::TruePeakState s{};
        orlavex::designTruePeakTaps(s, rate);
        for (int32_t p = 0; p < s.oversampling; ++p) {
            double sum = 0;
            for (double t : s.tpTaps[p]) sum += t;
            EXPECT_NEAR(sum, 1.0, 1e-15) << rate << " phase " << p;
        }
        for (int32_t k = 0; k < orlavex::kTruePeakTaps; ++k) {
            EXPECT_NEAR(s.tpTaps[0][k], k == 5 ? 1.0 : 0.0, 1e-16) << k;
        }
        EXPECT_EQ(s.tpTaps[0][11], 0.0);
    }
    orlavex::TruePeakState two{};
    orlavex::designTruePeakTaps(two, 96000.0f);
    for (int32_t k = 0; k < orlavex::kTruePeakTaps; ++k) {
        EXPECT_NEAR(two.tpTaps[1][k], two.tpTaps[1][11 - k], 1e-15);
    }
    EXPECT_NEAR(two.tpTaps[1][5], 0.618782, 1e-6);
}

TEST(TruePeak, ImpulseAndQuarterRateSine) {
    {
        loudnesstest::Meter m(48000.0f);
        std::vector<float> impulse(64, 0.0f);
        impulse[10] = 1.0f;
        m.feed(impulse, std::vector<float>(64, 0.0f));
        EXPECT_NEAR(m.peak->truePeakMax, 1.0, 1e-12);
    }
    // A full-scale sine at a quarter of the rate sampled at +-45 degrees.
    const struct {
        float rate;
        double expected;
    } cases[] = {{48000, 1.0101}, {96000, 1.0101}, {192000, 0.7071}};
    for (const auto& c : cases) {
        loudnesstest::Meter m(c.rate);
        std::vector<float> x(4000);
        for (std::size_t i = 0; i < x.size(); ++i) {
            x[i] = static_cast<float>(
                std::sin(1.5707963267948966 * static_cast<double>(i) + 0.7853981633974483));
        }
        m.feed(x, x);
        EXPECT_NEAR(m.peak->truePeakMax, c.expected, 2e-3) << c.rate;
    }
}

TEST(TruePeak, SampleRateAboveTheLimitsIsTheSamplePeak) {
    loudnesstest::Meter m(192000.0f);
    std::vector<float> l = {0.1f, -0.7f, 0.3f}, r = {0.2f, 0.5f, -0.65f};
    m.feed(l, r);
    EXPECT_EQ(m.peak->truePeakMax, static_cast<double>(0.7f));
}

// A non-finite sample is an over (the maximum goes to the top), while the
// interpolation takes it as 0, so the samples around it are measured as usual.
TEST(TruePeak, NonFiniteSamplesAreOversInterpolatedAsZero) {
    for (float rate : {48000.0f, 192000.0f}) {
        loudnesstest::Meter bad(rate), zeroed(rate);
        // Padded with silence: phase 0 reproduces the sample 5 frames back.
        std::vector<float> l = {NAN, INFINITY, 0.25f, -INFINITY}, r = {0.0f, 0.0f, 0.0f, NAN};
        l.resize(16, 0.0f);
        r.resize(16, 0.0f);
        bad.feed(l, r);
        EXPECT_EQ(bad.peak->truePeakMax, orlavex::kNonFinitePeak) << rate;
        for (float& x : l) x = std::isfinite(x) ? x : 0.0f;
        for (float& x : r) x = std::isfinite(x) ? x : 0.0f;
        zeroed.feed(l, r);
        EXPECT_NEAR(zeroed.peak->truePeakMax, 0.25, 1e-12) << rate;
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < 2 * orlavex::kTruePeakTaps; ++i) {
                EXPECT_EQ(bad.peak->tpHistory[c][i], zeroed.peak->tpHistory[c][i]) << rate;
            }
        }
    }
}

}  // namespace
