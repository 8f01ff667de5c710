// A 25-hour programme, fed as fast as the plug-in takes it: the gating
// histograms, the loudness range, the clock and the integrated loudness must
// read at the end exactly what a short programme of the same material reads.
// 25 h are 900000 blocks of 100 ms; the block counter (int32) and the
// histogram counts (uint32) stay far from their limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vst_host.h"

using testhost::Instance;

namespace {

constexpr double kRate = 44100.0;
constexpr double kCycleSeconds = 60.0;
constexpr int kCycles = 25 * 60;  // 25 hours
// 997 Hz at amplitude 0.1 on both channels reads -20 LUFS; 10 dB below it
// reads -30 LUFS. 30 s of each is an integer number of periods, so the cycle
// repeats without a phase jump.
constexpr double kLoudAmplitude = 0.1;
const double kQuietAmplitude = 0.1 / std::sqrt(10.0);

std::vector<float> cycle() {
    auto loud = testhost::sine(997.0, kLoudAmplitude, kRate, kCycleSeconds / 2);
    auto quiet = testhost::sine(997.0, kQuietAmplitude, kRate, kCycleSeconds / 2);
    return testhost::concat(loud, quiet);
}

// Feeds the cycle `count` times in place (the plug-in leaves in-place audio
// untouched, so the same buffer serves every pass).
void feedCycles(Instance& host, std::vector<float>& samples, int count) {
    constexpr std::size_t kBlock = 4096;
    for (int c = 0; c < count; ++c) {
        for (std::size_t start = 0; start < samples.size(); start += kBlock) {
            const std::size_t n = std::min(kBlock, samples.size() - start);
            float* p = samples.data() + start;
            host.processReplacing(p, p, p, p, static_cast<std::int32_t>(n));
        }
    }
}

float loudness(Instance& host, int index) {
    return host.plain(index);
}

TEST(LongProgramme, TwentyFiveHoursReadLikeTenMinutes) {
    auto samples = cycle();

    Instance shortRun(false);
    feedCycles(shortRun, samples, 10);

    Instance longRun(false);
    feedCycles(longRun, samples, kCycles);

    // Equal loudness halves of -20 and -30 LUFS: 10 log10((10^-2 + 10^-3) / 2).
    const float expectedIntegrated = static_cast<float>(10.0 * std::log10(0.0055));
    EXPECT_NEAR(loudness(longRun, 9), expectedIntegrated, 0.02f);
    EXPECT_NEAR(loudness(longRun, 9), loudness(shortRun, 9), 0.01f);
    EXPECT_EQ(longRun.display(9), "-22.6 LUFS");
    // Loudness range: 10th percentile -30, 95th percentile -20.
    const float range = longRun.plain(orlavex::ParamRange);
    EXPECT_NEAR(range, 10.0f, 0.2f);
    EXPECT_EQ(longRun.display(10), "10.0 LU");
    EXPECT_NEAR(range, shortRun.plain(orlavex::ParamRange), 0.05f);
    EXPECT_NEAR(loudness(longRun, 12), -20.0f, 0.02f);  // Momentary Max
    EXPECT_NEAR(loudness(longRun, 13), -20.0f, 0.02f);  // Short Term Max
    EXPECT_EQ(longRun.display(14), "25:00:00");
    EXPECT_EQ(shortRun.display(14), "00:10:00");
    // The clock's host range ends at 24 h: its normalized value stays at 1.
    EXPECT_EQ(longRun.get(14), 1.0f);
    EXPECT_EQ(longRun.display(18), "Turned up 8.6 dB");
}

}  // namespace
