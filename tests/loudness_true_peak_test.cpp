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

// The two interpolator tables are the Kaiser-windowed sinc their header
// describes, recomputed here in long double: every entry within rounding.
long double besselI0(long double x) {
    long double sum = 1.0L, term = 1.0L;
    for (int k = 1; k < 500 && term > 1e-30L * sum; ++k) {
        term *= (x / (2.0L * k)) * (x / (2.0L * k));
        sum += term;
    }
    return sum;
}

template <int Rows, int Taps>
void expectKaiserRows(const double (&table)[Rows][Taps], int32_t centre, long double beta,
                      int32_t rowStep) {
    const long double pi = 3.141592653589793238462643383279502884L;
    const long double half = Taps / 2.0L;
    for (int q = 0; q < Rows; ++q) {
        long double raw[Taps], sum = 0.0L;
        for (int k = 0; k < Taps; ++k) {
            const long double t = static_cast<long double>(k - centre) -
                                  static_cast<long double>(q * rowStep) / 32.0L;
            long double h = 0.0L;
            if (q == 0) {
                h = k == centre ? 1.0L : 0.0L;
            } else if (std::fabs(t) < half) {
                const long double r = t / half;
                h = std::sin(pi * t) / (pi * t) * besselI0(beta * std::sqrt(1.0L - r * r)) /
                    besselI0(beta);
            }
            raw[k] = h;
            sum += h;
        }
        for (int k = 0; k < Taps; ++k) {
            EXPECT_NEAR(table[q][k], static_cast<double>(raw[k] / sum), 2e-17) << q << " " << k;
        }
    }
}

TEST(TruePeak, InterpolatorTablesAreTheirKaiserDesign) {
    expectKaiserRows(orlavex::kDetectionTaps, orlavex::kDetectionCentre, orlavex::kDetectionBeta,
                     8);
    expectKaiserRows(orlavex::kRefinementTaps, orlavex::kRefinementCentre, orlavex::kRefinementBeta,
                     1);
    // The rate picks its detection rows: 4x all four, 2x rows 0 and 2.
    orlavex::TruePeakState two{};
    orlavex::designTruePeakTaps(two, 96000.0f);
    for (int32_t k = 0; k < orlavex::kDetectionTapCount; ++k) {
        EXPECT_EQ(two.tpTaps[1][k], orlavex::kDetectionTaps[2][k]);
        EXPECT_EQ(two.tpTaps[1][k], two.tpTaps[1][11 - k]);
    }
}

TEST(TruePeak, ImpulseAndQuarterRateSine) {
    {
        loudnesstest::Meter m(48000.0f);
        std::vector<float> impulse(64, 0.0f);
        impulse[10] = 1.0f;
        m.feed(impulse, std::vector<float>(64, 0.0f));
        EXPECT_NEAR(m.peak->truePeakMax, 1.0, 1e-12);
    }
    // A full-scale sine at a quarter of the rate sampled at +-45 degrees: its
    // peak of 1.0 lies between the samples (no oversampling at 192 kHz).
    // Measured from a restart on, so the step at its start does not count.
    const struct {
        float rate;
        double expected;
    } cases[] = {{48000, 1.0}, {96000, 1.0}, {192000, 0.7071}};
    for (const auto& c : cases) {
        loudnesstest::Meter m(c.rate);
        std::vector<float> x(4000);
        for (std::size_t i = 0; i < x.size(); ++i) {
            x[i] = static_cast<float>(
                std::sin(1.5707963267948966 * static_cast<double>(i) + 0.7853981633974483));
        }
        m.feed(x, x);
        orlavex::restartTruePeak(*m.peak);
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
        // Padded with silence: phase 0 reproduces the sample 31 frames back.
        std::vector<float> l = {NAN, INFINITY, 0.25f, -INFINITY}, r = {0.0f, 0.0f, 0.0f, NAN};
        l.resize(80, 0.0f);
        r.resize(80, 0.0f);
        bad.feed(l, r);
        EXPECT_EQ(bad.peak->truePeakMax, orlavex::kNonFinitePeak) << rate;
        for (float& x : l) x = std::isfinite(x) ? x : 0.0f;
        for (float& x : r) x = std::isfinite(x) ? x : 0.0f;
        zeroed.feed(l, r);
        EXPECT_NEAR(zeroed.peak->truePeakMax, 0.25, 1e-12) << rate;
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < orlavex::kTruePeakWindow; ++i) {
                EXPECT_EQ(orlavex::truePeakLastSamples(*bad.peak, c)[i],
                          orlavex::truePeakLastSamples(*zeroed.peak, c)[i])
                    << rate;
            }
        }
    }
}

// A restart keeps the last samples as context. Against a fresh start the
// test meter is fed the same signal: "fresh" counts the stretch before the
// restart as silence, which is how a jump from zero shows up.
double restartedPeak(float rate, const std::vector<float>& before, const std::vector<float>& after,
                     bool keepContext) {
    loudnesstest::Meter m(rate);
    m.feed(before, before);
    if (keepContext) {
        orlavex::restartTruePeak(*m.peak);
    } else {
        orlavex::resetTruePeak(*m.peak);
    }
    m.feed(after, after);
    return m.peak->truePeakMax;
}

TEST(TruePeak, RestartedOnASteadySineReadsAsBeforeAtEveryFrame) {
    // 100 Hz at -1.5 dBTP; the restart falls on each frame of one period in turn
    // (every 7th frame, to keep the test short), at 4x and at 2x.
    const double amplitude = std::pow(10.0, -1.5 / 20.0);
    for (float rate : {48000.0f, 96000.0f}) {
        const std::vector<float> x = loudnesstest::sine(100.0, amplitude, rate, 0.5);
        const std::size_t period = static_cast<std::size_t>(rate / 100.0f);
        loudnesstest::Meter whole(rate);
        whole.feed(x, x);
        const double steady = whole.peak->truePeakMax;
        double worstFresh = 0.0;
        for (std::size_t at = period; at < 2 * period; at += 7) {
            const std::vector<float> before(x.begin(), x.begin() + static_cast<long>(at));
            const std::vector<float> after(x.begin() + static_cast<long>(at), x.end());
            EXPECT_NEAR(restartedPeak(rate, before, after, true), steady, 1e-9 * steady)
                << rate << " Hz, restart at frame " << at;
            worstFresh = std::fmax(worstFresh, restartedPeak(rate, before, after, false));
        }
        // Without the context a jump from zero reads far above the sine.
        EXPECT_GT(20.0 * std::log10(worstFresh / steady), 0.5) << rate;
    }
}

TEST(TruePeak, RestartedOnSilenceReadsSilenceAndCountsWhatFollows) {
    const std::vector<float> loud = loudnesstest::sine(997.0, 0.9, 48000.0, 0.1);
    EXPECT_EQ(restartedPeak(48000.0f, loud, std::vector<float>(4800, 0.0f), true), 0.0);
    // A click on the first frames after the restart counts in full.
    for (std::size_t at : {0u, 1u, 3u, 6u, 11u}) {
        std::vector<float> after(64, 0.0f);
        after[at] = 0.5f;
        EXPECT_NEAR(restartedPeak(48000.0f, loud, after, true), 0.5, 1e-12) << at;
        EXPECT_NEAR(restartedPeak(48000.0f, std::vector<float>(64, 0.0f), after, true), 0.5, 1e-12)
            << at;
    }
}

// The tail flush reads the last frames as if silence followed them, without
// touching the rings: the reading equals the one of the stream padded with
// 63 zero frames, and frames fed after the flush measure as without it.
TEST(TruePeak, TailFlushCountsTheLastFramesAndLeavesTheRings) {
    for (const float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        for (const std::size_t fromEnd : {0u, 1u, 4u, 5u, 6u, 10u, 11u, 30u, 31u, 32u, 62u, 90u}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, peak " << fromEnd << " from the end");
            std::vector<float> l(200), r(200);
            for (std::size_t i = 0; i < l.size(); ++i) {
                l[i] = 0.1f * static_cast<float>(std::sin(0.3 * static_cast<double>(i)));
                r[i] = -l[i];
            }
            l[l.size() - 1 - fromEnd] = 0.99f;
            loudnesstest::Meter flushed(rate), padded(rate);
            flushed.feed(l, r);
            padded.feed(l, r);
            const orlavex::TruePeakState before = *flushed.peak;
            orlavex::flushTruePeakTail(*flushed.peak);
            padded.feed(std::vector<float>(63, 0.0f), std::vector<float>(63, 0.0f));
            EXPECT_EQ(orlavex::truePeakOf(*flushed.peak), padded.peak->truePeakMax);
            EXPECT_EQ(orlavex::shortTermTruePeak(*flushed.peak),
                      orlavex::shortTermTruePeak(*padded.peak));
            EXPECT_GE(orlavex::truePeakOf(*flushed.peak), 0.99);
            for (int c = 0; c < 2; ++c) {
                for (int k = 0; k < orlavex::kTruePeakWindow; ++k) {
                    EXPECT_EQ(orlavex::truePeakLastSamples(*flushed.peak, c)[k],
                              orlavex::truePeakLastSamples(before, c)[k]);
                }
            }
        }
    }
}

}  // namespace

// A break in the stream (a pause, a restart after the host stopped, audio
// lost): no point whose window spans it counts, every sample does. On a
// steady 100 Hz sine at -1.5 dBTP the reading stays that of the sine, with or
// without the audio between lost (a quarter period past whole periods), with
// or without a reset at the break, at every phase of the break (every 7th
// frame of a period).
TEST(TruePeak, ABreakCountsNoPointAcrossItAndEverySample) {
    const double amplitude = std::pow(10.0, -1.5 / 20.0);
    const struct {
        float rate;
        double lostSeconds;
        bool reset;
    } cases[] = {{48000, 0.0, false},    {48000, 0.5025, false}, {48000, 0.5025, true},
                 {48000, 0.0, true},     {96000, 0.5025, false}, {44100, 0.013, false},
                 {192000, 0.5025, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.lostSeconds << " s lost"
                                        << (c.reset ? ", reset" : ""));
        const std::vector<float> x = loudnesstest::sine(100.0, amplitude, c.rate, 1.5);
        const std::size_t lost = static_cast<std::size_t>(c.lostSeconds * c.rate);
        loudnesstest::Meter whole(c.rate);
        whole.feed(x, x);
        const double steady = whole.peak->truePeakMax;
        const std::size_t period = static_cast<std::size_t>(c.rate / 100.0f);
        double worstUnbroken = 0.0;
        for (std::size_t at = 2 * period; at < 3 * period; at += 7) {
            const std::vector<float> before(x.begin(), x.begin() + static_cast<long>(at));
            const std::vector<float> after(x.begin() + static_cast<long>(at + lost), x.end());
            loudnesstest::Meter broken(c.rate), unbroken(c.rate);
            broken.feed(before, before);
            unbroken.feed(before, before);
            if (c.reset) {
                orlavex::resetTruePeak(*broken.peak);
                orlavex::resetTruePeak(*unbroken.peak);
            }
            orlavex::breakTruePeak(*broken.peak);
            broken.feed(after, after);
            unbroken.feed(after, after);
            EXPECT_NEAR(orlavex::truePeakOf(*broken.peak), steady, 1e-9 * steady)
                << "break at frame " << at;
            worstUnbroken = std::fmax(worstUnbroken, unbroken.peak->truePeakMax);
        }
        // Read across the junction the windows see a peak the signal never had.
        if ((lost > 0 || c.reset) && c.rate < 176000.0f) {
            EXPECT_GT(20.0 * std::log10(worstUnbroken / steady), 0.3);
        }
    }
}

// The samples still pending at a break (their points lie in the look-ahead)
// count as samples, and only as samples: a click just before the break reads
// its own value, whatever follows.
TEST(TruePeak, SamplesPendingAtABreakCountAsSamples) {
    for (const float rate : {44100.0f, 96000.0f}) {
        for (const std::size_t fromEnd : {0u, 1u, 5u, 30u, 31u, 40u}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, click " << fromEnd << " from the end");
            std::vector<float> before(500, 0.0f);
            before[before.size() - 1 - fromEnd] = 0.5f;
            const std::vector<float> after = loudnesstest::sine(1000.0, 0.2, rate, 0.05);
            loudnesstest::Meter m(rate);
            m.feed(before, before);
            orlavex::breakTruePeak(*m.peak);
            m.feed(after, after);
            EXPECT_EQ(orlavex::truePeakOf(*m.peak), 0.5);
            // A second break right after the first counts the new samples.
            std::vector<float> click(10, 0.0f);
            click[3] = 0.75f;
            orlavex::breakTruePeak(*m.peak);
            m.feed(click, click);
            orlavex::breakTruePeak(*m.peak);
            EXPECT_EQ(orlavex::truePeakOf(*m.peak), 0.75);
        }
    }
}
