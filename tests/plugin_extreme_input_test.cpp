// Inputs at the edges of what the meter can measure: sample rates too low
// for the K-weighting, and programmes far above full scale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vst_host.h"

using testhost::Instance;

namespace {

constexpr int kMomentary = orlavex::ParamMomentary;
constexpr int kIntegrated = orlavex::ParamIntegrated;
constexpr int kStatus = orlavex::ParamStatus;

float loudness(Instance& host, int index) {
    return host.plain(index);
}

// Below twice the shelf's corner frequency (about 3364 Hz) the K-weighting
// cannot be built stable: such a rate is refused like one of 1000 Hz, and
// the instance goes on at its rate without a reset.
TEST(ExtremeInput, RatesTooLowForTheFilterAreRefused) {
    for (float rate : {2000.0f, 3000.0f, 3363.0f, orlavex::kSampleRateAbove}) {
        SCOPED_TRACE(rate);
        Instance host;
        host.setSampleRate(48000.0f);
        const auto tone = testhost::sine(997.0, 0.1, 48000.0, 2.0);
        host.feed(tone, tone);
        host.setSampleRate(rate);
        host.emptyCallback();
        EXPECT_NE(host.display(kMomentary), "-inf LUFS");  // not reset
        host.feed(tone, tone);
        EXPECT_NEAR(loudness(host, kIntegrated), -20.0f, 0.01f);  // still measured at 48 kHz
    }
    // The contract's bound is the plug-in's: the next float up is taken.
    {
        Instance host;
        const auto tone = testhost::sine(997.0, 0.1, 44100.0, 1.0);
        host.feed(tone, tone);
        host.setSampleRate(std::nextafter(orlavex::kSampleRateAbove, 1e9f));
        host.emptyCallback();
        EXPECT_EQ(host.display(kMomentary), "-inf LUFS");  // reset
    }
    // Just above the bound the filter is stable: a 200 Hz tone reads a level.
    Instance host;
    host.setSampleRate(3364.0f);
    const auto low = testhost::sine(200.0, 0.1, 3364.0, 4.0);
    host.feed(low, low);
    EXPECT_NEAR(loudness(host, kIntegrated), -20.7f, 1.0f);
    EXPECT_EQ(host.display(kIntegrated), host.display(kMomentary));
}

// A float programme 46 dB over a -20 LUFS tone (+26 LUFS): the relative gate
// lies beyond the histogram's last bin, and Integrated still reads the
// loudness, like Momentary, and the measurement is judged.
TEST(ExtremeInput, IntegratedReadsProgrammesFarAboveFullScale) {
    for (double lufs : {15.0, 26.0, 40.0}) {
        SCOPED_TRACE(lufs);
        Instance host;
        host.setSampleRate(48000.0f);
        const auto tone =
            testhost::sine(997.0, 0.1 * std::pow(10.0, (lufs + 20.0) / 20.0), 48000.0, 4.0);
        host.feed(tone, tone);
        EXPECT_EQ(host.display(kIntegrated), host.display(kMomentary));
        EXPECT_EQ(host.get(kIntegrated), 1.0f);  // the top of its range
        EXPECT_EQ(host.display(kStatus).rfind("Turned down ", 0), 0u) << host.display(kStatus);
    }
}

}  // namespace
