/*
 * Feeds 997 Hz sines through the plug-in as a host would and reads the loudness back through its
 * parameters. An amplitude of 0.1 on both channels should read -20 LUFS, which gives the tests a
 * known level. The cases cover two ordinary rates, isolated non-finite samples, and sample rates
 * that must be refused without losing the measurement.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vst_host.h"

using testhost::Instance;

namespace {

float plainLoudness(Instance& host, int index) {
    return host.plain(index);
}

TEST(PluginLoudness, SineThroughTheHost) {
    for (float rate : {44100.0f, 48000.0f}) {
        Instance host;
        host.setSampleRate(rate);
        const auto tone = testhost::sine(997.0, 0.1, rate, 4.0);
        host.feed(tone, tone, 512);
        EXPECT_NEAR(plainLoudness(host, 7), -20.0f, 0.01f) << rate;
        EXPECT_NEAR(plainLoudness(host, 8), -20.0f, 0.01f) << rate;
        EXPECT_NEAR(plainLoudness(host, 9), -20.0f, 0.01f) << rate;
        EXPECT_EQ(host.display(9), "-20.0 LUFS");
    }
}

// One bad sample must not leave the meter reading silence until a reset.
TEST(PluginLoudness, NonFiniteSampleDoesNotSilenceTheMeter) {
    Instance host;
    auto tone = testhost::sine(997.0, 0.1, 44100.0, 4.0);
    auto right = tone;
    // The K-weighting filter is recursive, so a NaN let into its state would persist in all later
    // output. Each channel gets a different bad value at a different position, both within the
    // first 50 ms, leaving almost the whole tone to recover.
    tone[1000] = std::numeric_limits<float>::quiet_NaN();
    right[2000] = std::numeric_limits<float>::infinity();
    host.feed(tone, right, 512);
    EXPECT_NEAR(plainLoudness(host, 7), -20.0f, 0.05f);
    EXPECT_NEAR(plainLoudness(host, 9), -20.0f, 0.05f);
}

TEST(PluginLoudness, RejectedSampleRatesChangeNothing) {
    const float rejected[] = {1000.0f,
                              0.0f,
                              -48000.0f,
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              1.0e7f * 1.01f,
                              3.0e38f};
    for (float rate : rejected) {
        Instance host;
        const auto tone = testhost::sine(997.0, 0.1, 44100.0, 1.0);
        host.feed(tone, tone);
        host.setSampleRate(rate);
        EXPECT_NE(host.display(7), "-inf LUFS") << rate;  // not reset
    }
    Instance host;
    const auto tone = testhost::sine(997.0, 0.1, 44100.0, 1.0);
    host.feed(tone, tone);
    host.setSampleRate(44100.0f);  // an accepted rate always resets, even unchanged
    // The empty callback gives the plug-in a pass in which to publish the reset, without feeding
    // it new audio.
    host.emptyCallback();
    EXPECT_EQ(host.display(7), "-inf LUFS");
}

}  // namespace
