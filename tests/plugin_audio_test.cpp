/*
 * Drives the plug-in's replacing and accumulating entry points through a test host, then checks
 * the samples that come out and the values and texts the host reads back. Each test builds its own
 * Instance, so no meter state carries over between them. Setting parameter 5 only leaves a reset
 * request; a later replacing call carries it out, even with zero frames, so the tests run
 * emptyCallback() before reading the outcome.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "vst_host.h"

using testhost::Instance;

namespace {

using testsignals::noise;

TEST(Audio, ReplacingCopiesInputBitForBit) {
    Instance host;
    auto l = noise(1000, 1), r = noise(1000, 2);
    // NaN never compares equal to itself and -0.0 equals 0.0, so only a byte comparison can prove
    // the copy exact: 1000 floats are 4000 bytes.
    l[3] = std::numeric_limits<float>::quiet_NaN();
    r[4] = -0.0f;
    std::vector<float> ol(1000, 9.0f), orr(1000, 9.0f);
    host.processReplacing(l.data(), r.data(), ol.data(), orr.data(), 1000);
    EXPECT_EQ(std::memcmp(ol.data(), l.data(), 4000), 0);
    EXPECT_EQ(std::memcmp(orr.data(), r.data(), 4000), 0);
}

TEST(Audio, InPlaceLeavesSamplesUntouchedAndMeasuresThem) {
    Instance host;
    auto l = testhost::sine(997.0, 0.1, 44100.0, 1.0);
    auto r = l;
    // The outputs overwrite the inputs here, so a separate copy is needed to compare against.
    const auto copy = l;
    host.processReplacing(l.data(), r.data(), l.data(), r.data(), static_cast<int>(l.size()));
    EXPECT_EQ(l, copy);
    EXPECT_EQ(r, copy);
    EXPECT_EQ(host.display(7).substr(0, 3), "-20");
}

TEST(Audio, AccumulatingAddsInChunksOf256) {
    // The sizes sit on both sides of the chunk edge; 600 takes two full chunks and a remainder of
    // 88.
    for (int frames : {1, 255, 256, 257, 600}) {
        Instance host;
        const std::size_t n = static_cast<std::size_t>(frames);
        auto l = noise(n, 3), r = noise(n, 4);
        // Different non-zero starting values per channel show up both overwriting and swapped
        // outputs.
        std::vector<float> ol(n, 0.25f), orr(n, -0.5f);
        host.processAccumulating(l.data(), r.data(), ol.data(), orr.data(), frames);
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_EQ(ol[k], 0.25f + l[k]) << frames;
            ASSERT_EQ(orr[k], -0.5f + r[k]) << frames;
        }
    }
}

TEST(Audio, AccumulatingWithNoFramesDoesNothing) {
    Instance host;
    host.set(5, 1.0f);  // reset request stays pending
    // Cleared after the request, so that only host calls made from here on count.
    host.clearCalls();
    float l = 0, r = 0, ol = 1, orr = 1;
    host.processAccumulating(&l, &r, &ol, &orr, 0);
    host.processAccumulating(&l, &r, &ol, &orr, -5);
    EXPECT_TRUE(host.calls().empty());
    host.emptyCallback();  // replacing with 0 frames consumes it and publishes
    EXPECT_FALSE(host.calls().empty());
}

TEST(Audio, ResetHandshake) {
    Instance host;
    const auto tone = testhost::sine(997.0, 0.1, 44100.0, 1.0);
    host.feed(tone, tone);
    EXPECT_NE(host.display(9), "-inf LUFS");
    host.set(5, 1.0f);
    host.set(5, 1.0f);                        // merges into one reset
    EXPECT_NE(host.display(9), "-inf LUFS");  // carried out by the audio thread
    host.emptyCallback();
    EXPECT_EQ(host.display(9), "-inf LUFS");
    EXPECT_EQ(host.display(12), "-inf LUFS");
    EXPECT_EQ(host.display(14), "00:00:00");
    EXPECT_EQ(host.get(5), 0.0f);
}

TEST(Audio, PauseStopsMeasuringButNotThePassThrough) {
    Instance host;
    host.set(6, 1.0f);
    auto l = testhost::sine(997.0, 0.1, 44100.0, 1.0);
    std::vector<float> ol(l.size());
    std::vector<float> orr(l.size());
    host.processReplacing(l.data(), l.data(), ol.data(), orr.data(), static_cast<int>(l.size()));
    EXPECT_EQ(ol, l);
    EXPECT_EQ(host.display(7), "-inf LUFS");
    EXPECT_EQ(host.display(14), "00:00:00");
    EXPECT_EQ(host.display(18), "Paused");
    // A reset requested while paused is still carried out; the pause stays.
    host.set(5, 1.0f);
    host.emptyCallback();
    EXPECT_EQ(host.get(6), 1.0f);
}

TEST(Audio, HostilePointersAndCountsDoNotCrash) {
    Instance host;
    float* none[2] = {nullptr, nullptr};
    std::vector<float> buf(64, 0.5f);
    // Only the left channel is present, unlike the array above, which has no channels at all.
    float* half[2] = {buf.data(), nullptr};
    host.effect()->processReplacing(host.effect(), nullptr, nullptr, 64);
    host.effect()->processReplacing(host.effect(), none, none, 64);
    host.effect()->processReplacing(host.effect(), half, half, 64);
    host.effect()->process(host.effect(), nullptr, nullptr, 64);
    host.effect()->process(host.effect(), half, none, 64);
    host.effect()->processReplacing(host.effect(), half, half, std::numeric_limits<int32_t>::min());
    // None of the calls above may have fed the meter, not even from the valid left buffer.
    EXPECT_EQ(host.display(7), "-inf LUFS");
}

}  // namespace
