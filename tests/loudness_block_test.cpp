/*
 * Checks how finished 100 ms blocks turn into momentary, short-term and integrated loudness, their
 * maxima and the loudness range. Some tests feed samples through the whole measuring chain; others
 * set a block's power with closeBlockAt and skip the filters, so the expected values follow from
 * arithmetic on block levels. Readings stay at -70.0 until a window has filled or a value has
 * passed the gate.
 */
#include <gtest/gtest.h>

#include "loudness/block_loudness.h"
#include "loudness_fixture.h"

using loudnesstest::closeBlockAt;
using loudnesstest::Meter;

namespace {

TEST(BlockLoudness, SineReadsTwentyLufsOnBothChannelsAndMinus23OnOne) {
    const auto tone = loudnesstest::sine(997.0, 0.1, 48000.0, 5.0);
    const std::vector<float> zero(tone.size(), 0.0f);
    Meter both;
    both.feed(tone, tone);
    EXPECT_NEAR(both.state->momentary, -20.0, 0.01);
    EXPECT_NEAR(both.state->shortTerm, -20.0, 0.01);
    EXPECT_NEAR(both.state->integrated, -20.0, 0.01);
    Meter one;
    one.feed(tone, zero);
    // The channels' powers add, so one channel gives half the power: 10 log10(0.5) = -3.01 dB
    // below the -20 of both.
    EXPECT_NEAR(one.state->momentary, -23.01, 0.01);
    EXPECT_NEAR(one.state->integrated, -23.01, 0.01);
}

TEST(BlockLoudness, ValuesFillInAsBlocksComplete) {
    Meter m;
    auto& s = *m.state;
    // The momentary window is four blocks (400 ms), so three blocks must not yield a value yet.
    for (int k = 1; k <= 3; ++k) closeBlockAt(s, -23.0);
    EXPECT_EQ(s.momentary, -70.0);
    EXPECT_EQ(s.integrated, -70.0);
    closeBlockAt(s, -23.0);
    EXPECT_NEAR(s.momentary, -23.0, 1e-9);
    EXPECT_NEAR(s.momentaryMax, -23.0, 1e-9);
    EXPECT_NEAR(s.integrated, -23.0, 1e-9);
    EXPECT_EQ(s.shortTerm, -70.0);
    while (s.blocksTotal < 29) closeBlockAt(s, -23.0);
    // The short-term window is 30 blocks (3 s): 29 leave it unset and the next one fills it.
    EXPECT_EQ(s.shortTerm, -70.0);
    closeBlockAt(s, -23.0);
    EXPECT_NEAR(s.shortTerm, -23.0, 1e-9);
    EXPECT_NEAR(s.shortTermMax, -23.0, 1e-9);
    EXPECT_EQ(s.loudnessRange, 0.0);
}

TEST(BlockLoudness, QuietHalfFallsBelowTheRelativeGate) {
    Meter m;
    auto& s = *m.state;
    for (int k = 0; k < 100; ++k) closeBlockAt(s, -20.0);
    for (int k = 0; k < 100; ++k) closeBlockAt(s, -40.0);
    // Of the 400 ms values, 97 are at -20 and three straddle the step, holding about 3/4, 1/2 and
    // 1/4 of that power. The 97 at -40 fall below the relative gate near -33, so the mean is
    // 98.5/100 of the loud power, or -0.065 dB.
    EXPECT_NEAR(s.integrated, -20.065, 0.001);
    EXPECT_NEAR(s.momentary, -40.0, 1e-9);
    EXPECT_NEAR(s.shortTerm, -40.0, 1e-9);
    EXPECT_NEAR(s.shortTermMax, -20.0, 1e-9);
    // The range gate lies 20 LU below the mean, near -43, so here the -40 half still counts and
    // the percentiles span -40 to -20.
    EXPECT_NEAR(s.loudnessRange, 20.0, 1e-9);
}

TEST(BlockLoudness, SilenceMeasuresNothing) {
    Meter m;
    m.feed(std::vector<float>(48000 * 4, 0.0f), std::vector<float>(48000 * 4, 0.0f));
    EXPECT_EQ(m.state->blocksTotal, 40);
    EXPECT_EQ(m.state->integrated, -70.0);
    EXPECT_EQ(m.state->momentaryMax, -70.0);
    EXPECT_EQ(m.state->loudnessRange, 0.0);
    uint32_t entries = 0;
    for (uint32_t c : m.state->gatingCount) entries += c;
    EXPECT_EQ(entries, 0u);
}

TEST(BlockLoudness, HistogramBinEdges) {
    // Bins are 0.1 LU wide from -70, so -23 gives 47 * 10 = 470. In doubles -69.9 + 70 is just
    // under 0.1, which keeps it in bin 0; values past the top, infinity included, go to the last
    // bin.
    const struct {
        double lufs;
        int32_t bin;
    } cases[] = {{-70.0, 0}, {-69.9, 0},  {-23.0, 470},
                 {9.9, 799}, {42.0, 799}, {std::numeric_limits<double>::infinity(), 799}};
    for (const auto& c : cases) EXPECT_EQ(orlavex::histogramBin(c.lufs), c.bin) << c.lufs;
}

TEST(BlockLoudness, OnlyValuesAtOrAboveTheAbsoluteGateAreEntered) {
    // A 400 ms value of exactly -70 LUFS enters bin 0; one of -70.01 enters none.
    const struct {
        double lufs;
        uint32_t binZero;
    } cases[] = {{-70.0, 1}, {-70.01, 0}};
    for (const auto& c : cases) {
        Meter m;
        for (int k = 0; k < 4; ++k) closeBlockAt(*m.state, c.lufs);
        EXPECT_EQ(m.state->gatingCount[0], c.binZero) << c.lufs;
    }
}

TEST(BlockLoudness, BlocksCloseAtTheirBoundaryAndCarryOn) {
    Meter m(44100.0f);
    const std::vector<float> half(2205, 0.1f);
    m.feed(half, half);
    EXPECT_EQ(m.state->blocksTotal, 0);
    const std::vector<float> more(2206, 0.1f);
    m.feed(more, more);
    EXPECT_EQ(m.state->blocksTotal, 1);
    // A block is 4410 frames at 44.1 kHz, so 2205 + 2206 frames close one and carry one frame into
    // the next.
    EXPECT_EQ(m.state->blockFill, 1);
}

}  // namespace

namespace {

// A 400 ms burst that starts between the 100 ms steps still reads its full
// level as the momentary maximum (EBU Tech 3341 case 13), while the
// momentary value itself stays on the block grid.
TEST(BlockLoudness, MomentaryMaximumFindsBurstsBetweenBlockSteps) {
    const double rate = 48000.0;
    // With a 20 ms offset, a window on the block grid holds at most 380 ms of the burst and reads
    // 0.22 dB low, outside the 0.05 tolerance.
    for (double offsetMs : {0.0, 20.0, 40.0, 50.0, 80.0}) {
        Meter m(static_cast<float>(rate));
        const auto lead =
            std::vector<float>(static_cast<std::size_t>(rate * (1.0 + offsetMs / 1000)), 0.0f);
        m.feed(lead, lead);
        const auto burst = loudnesstest::sine(997.0, 0.1, rate, 0.4);
        m.feed(burst, burst);
        const std::vector<float> tail(static_cast<std::size_t>(rate), 0.0f);
        m.feed(tail, tail);
        EXPECT_NEAR(m.state->momentaryMax, -20.0, 0.05) << offsetMs;
    }
}

}  // namespace
