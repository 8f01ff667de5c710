// Real-time safety of the LV2 edition's run(): over a programme with block
// closes, platform and switch changes, Reset, Pause, hostile port values and
// unconnected ports, no run() calls an allocation, locking, sleeping or I/O
// function (the interposer of tests/rt counts them).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "lv2_host.h"
#include "rt_interpose.h"
#include "test_signals.h"

namespace {

constexpr double kRate = 48000.0;

// Runs `seconds` of a 997 Hz tone in blocks of `frames`, each run() inside
// the audio region; the buffers are made before.
void feed(lv2host::Instance& plugin, double seconds, double amplitude, uint32_t frames) {
    std::vector<float> left(frames), right(frames), outL(frames), outR(frames);
    const long total = std::lround(seconds * kRate);
    for (long done = 0; done < total; done += frames) {
        for (uint32_t k = 0; k < frames; ++k) {
            left[k] = static_cast<float>(
                amplitude * std::sin(testsignals::kTwoPi * 997.0 * (done + k) / kRate));
            right[k] = left[k];
        }
        rt::AudioCallbackScope audio;
        plugin.run(left.data(), right.data(), outL.data(), outR.data(), frames);
    }
}

// The instance is the plug-in's one large allocation: when the interposer
// makes it fail, instantiation reports null (so the interposer reaches the
// library lilv loaded), and the next instantiation works.
TEST(Lv2RealTime, FailedAllocationRefusesTheInstanceAndLaterOnesWork) {
    rt::failNextLargeCalloc(16384);
    EXPECT_FALSE(lv2host::Instance(kRate).ok());
    rt::failNextLargeCalloc(0);
    EXPECT_TRUE(lv2host::Instance(kRate).ok());
}

TEST(Lv2RealTime, RunNeitherAllocatesNorLocks) {
    lv2host::Instance plugin(kRate);
    ASSERT_TRUE(plugin.ok());
    rt::clearViolations();
    feed(plugin, 4.0, 0.3, 512);
    plugin.set("platform", 13);
    plugin.set("use_target", 1);
    plugin.set("target", -20);
    feed(plugin, 2.0, 0.9, 64);
    plugin.set("reset", 1);
    feed(plugin, 1.0, 0.5, 4096);
    plugin.set("reset", 0);
    plugin.set("pause", 1);
    feed(plugin, 1.0, 0.5, 333);
    plugin.set("pause", 0);
    plugin.set("platform", std::numeric_limits<float>::quiet_NaN());
    plugin.set("ceiling", std::numeric_limits<float>::infinity());
    plugin.set("use_ceiling", 1);
    feed(plugin, 4.0, 0.99, 1);
    plugin.disconnect("status");
    plugin.disconnect("target");
    feed(plugin, 1.0, 0.5, 8192);
    EXPECT_EQ(rt::violationCount(), 0) << rt::violationNames();
    EXPECT_GT(plugin.get("time"), 0.0f);
}

}  // namespace
