/*
 * Checks the K-weighting filters at the level of single frames: their coefficients for a given
 * rate, the block length, the flushing of tiny states to zero, the summing of channels and the
 * handling of non-finite samples. Most tests call weighFrame directly and read blockEnergy,
 * blockFill or filterState, so no block closes in between. The flush edge is also run through
 * measureFrames on each SIMD path the CPU supports, since those kernels must flush exactly as
 * weighFrame does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "loudness/frame_definition.h"
#include "loudness/k_weighting.h"
#include "loudness/simd_path.h"
#include "loudness_fixture.h"

using orlavex::BiquadCoefficients;

namespace {

// Expected design for one rate. The high-pass lists only its feedback terms because its numerator
// is the same at both rates.
struct CoefficientCase {
    float rate;
    BiquadCoefficients shelf;
    double highPassA1;
    double highPassA2;
};

// BS.1770-4 Table 1 and 2 at 48 kHz, and the same design at 44.1 kHz.
const CoefficientCase kCoefficientCases[] = {
    {48000.0f,
     {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585},
     -1.99004745483398,
     0.99007225036621},
    {44100.0f,
     {1.53084123005035, -2.65097999515473, 1.16907907992159, -1.66365511325602, 0.71259542807323},
     -1.98916967362980,
     0.98919903578704},
};

TEST(KWeighting, CoefficientsMatchTheTabulatedValues) {
    for (const CoefficientCase& c : kCoefficientCases) {
        SCOPED_TRACE(c.rate);
        orlavex::MeasurementState s{};
        orlavex::designKWeighting(s, c.rate);
        constexpr double kTolerance = 1e-14;
        EXPECT_NEAR(s.shelf.b0, c.shelf.b0, kTolerance);
        EXPECT_NEAR(s.shelf.b1, c.shelf.b1, kTolerance);
        EXPECT_NEAR(s.shelf.b2, c.shelf.b2, kTolerance);
        EXPECT_NEAR(s.shelf.a1, c.shelf.a1, kTolerance);
        EXPECT_NEAR(s.shelf.a2, c.shelf.a2, kTolerance);
        // The numerator 1, -2, 1 is compared exactly: its sum is 0, which is what removes DC.
        EXPECT_EQ(s.highPass.b0, 1.0);
        EXPECT_EQ(s.highPass.b1, -2.0);
        EXPECT_EQ(s.highPass.b2, 1.0);
        EXPECT_NEAR(s.highPass.a1, c.highPassA1, kTolerance);
        EXPECT_NEAR(s.highPass.a2, c.highPassA2, kTolerance);
    }
}

// A block is a tenth of the rate: 11025 / 10 = 1102.5 must give 1103, where rounding halves to
// even would give 1102, and 100.1 gives 100.
TEST(KWeighting, BlockLengthRoundsHalvesAwayFromZero) {
    const struct {
        float rate;
        int32_t frames;
    } cases[] = {{44100.0f, 4410}, {48000.0f, 4800}, {11025.0f, 1103}, {1001.0f, 100}};
    for (const auto& c : cases) EXPECT_EQ(orlavex::blockLengthForRate(c.rate), c.frames) << c.rate;
}

TEST(KWeighting, SilenceAddsNothingAndCountsTheFrame) {
    loudnesstest::Meter m;
    orlavex::weighFrame(*m.state, 0.0f, 0.0f);
    EXPECT_EQ(m.state->blockEnergy, 0.0);
    EXPECT_EQ(m.state->blockFill, 1);
}

TEST(KWeighting, DcDecaysAndTinyStatesFlushToZero) {
    loudnesstest::Meter m;
    // One second of constant input lets the transient of the initial step die away. The energy is
    // then cleared, so that the next frame alone shows what the settled filter still passes.
    for (int i = 0; i < 48000; ++i) orlavex::weighFrame(*m.state, 0.5f, 0.0f);
    m.state->blockEnergy = 0.0;
    orlavex::weighFrame(*m.state, 0.5f, 0.0f);
    EXPECT_LT(m.state->blockEnergy, 1e-6);  // the high-pass has no gain at DC

    // A state falling below 1e-30 becomes exactly 0; one of exactly 1e-30 stays.
    m.state->filterState[orlavex::LeftShelfS1] = 0;
    m.state->filterState[orlavex::RightShelfS2] = 0;
    for (double& s : m.state->filterState) s = 0.0;
    // In a silent frame with all other states at 0, the high-pass s1 simply takes over s2. The
    // 1e-31 therefore arrives in s1 below the limit and must be flushed there.
    m.state->filterState[orlavex::RightHighPassS2] = 1e-31;
    orlavex::weighFrame(*m.state, 0.0f, 0.0f);
    EXPECT_EQ(m.state->filterState[orlavex::RightHighPassS1], 0.0);
    EXPECT_EQ(orlavex::flushTiny(1e-30), 1e-30);
    EXPECT_EQ(orlavex::flushTiny(-9.9e-31), 0.0);
}

// The flush edge on every path that weighs frames: with zero coefficients a
// shelf state only moves (s1 takes s2), so a state of exactly 1e-30 arrives
// unchanged at the end of the frame and must stay, one just below must go.
TEST(KWeighting, FlushEdgeIsTheSameOnEveryPath) {
    using orlavex::SimdPath;
    // The closest double below 1e-30 in magnitude, so a comparison that is off by a single step,
    // or that flushes the limit itself, shows up.
    const double below = std::nextafter(1e-30, 0.0);
    struct Edge {
        double moved, expected;
    };
    const Edge edges[] = {{1e-30, 1e-30}, {-1e-30, -1e-30}, {below, 0.0}, {-below, 0.0}};
    // -1: the frame-by-frame definition; otherwise measureFrames on that path.
    for (int path : {-1, static_cast<int>(SimdPath::Baseline), static_cast<int>(SimdPath::Wide)}) {
        // Forcing the wide path on a CPU without it selects the supported path, so this pass would
        // only repeat the baseline.
        if (path == static_cast<int>(SimdPath::Wide) &&
            orlavex::supportedSimdPath() != SimdPath::Wide)
            continue;
        for (const Edge& e : edges) {
            loudnesstest::Meter m(48000.0f);
            // The coefficients are cleared after construction because the Meter constructor
            // designs the filters for its rate.
            m.state->shelf = orlavex::BiquadCoefficients{0.0, 0.0, 0.0, 0.0, 0.0};
            m.state->highPass.a1 = m.state->highPass.a2 = 0.0;
            m.state->filterState[orlavex::LeftShelfS2] = e.moved;
            m.state->filterState[orlavex::RightShelfS2] = e.moved;
            if (path < 0) {
                orlavex::weighFrame(*m.state, 0.0f, 0.0f);
            } else {
                orlavex::forceSimdPath(static_cast<SimdPath>(path));
                m.feed({0.0f}, {0.0f});
                // The forced path outlives this call, so it is put back before the next case or
                // test measures anything.
                orlavex::forceSimdPath(orlavex::supportedSimdPath());
            }
            EXPECT_EQ(m.state->filterState[orlavex::LeftShelfS1], e.expected) << path << e.moved;
            EXPECT_EQ(m.state->filterState[orlavex::RightShelfS1], e.expected) << path << e.moved;
        }
    }
}

TEST(KWeighting, ChannelsWeighAlikeAndAddUp) {
    const auto tone = loudnesstest::sine(1000.0, 0.25, 48000.0, 0.05);
    const std::vector<float> zero(tone.size(), 0.0f);
    // Each call starts from a fresh state, so no filter history passes from one channel
    // combination to the next.
    auto energy = [&](const std::vector<float>& l, const std::vector<float>& r) {
        orlavex::MeasurementState s{};
        orlavex::setMeasurementRate(s, 48000.0f);
        for (std::size_t i = 0; i < l.size(); ++i) orlavex::weighFrame(s, l[i], r[i]);
        return s.blockEnergy;
    };
    const double left = energy(tone, zero);
    EXPECT_EQ(energy(zero, tone), left);
    // Exact equality is possible because doubling only changes the exponent: if each frame adds
    // the sum of its two equal squares, every rounding step is that of the single channel, scaled
    // by two.
    EXPECT_EQ(energy(tone, tone), 2.0 * left);
}

// A bad sample is measured as silence and does not poison the filters.
TEST(KWeighting, NonFiniteSamplesAreMeasuredAsZero) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float b : bad) {
        orlavex::MeasurementState clean{}, dirty{};
        orlavex::setMeasurementRate(clean, 48000.0f);
        orlavex::setMeasurementRate(dirty, 48000.0f);
        orlavex::weighFrame(clean, 0.0f, 0.0f);
        orlavex::weighFrame(dirty, b, b);
        // The filters are recursive, so a NaN or infinity that entered a state would still be
        // there after these ordinary frames. The clean meter took a zero frame in its place, which
        // keeps both in step.
        for (int i = 0; i < 100; ++i) {
            orlavex::weighFrame(clean, 0.3f, -0.2f);
            orlavex::weighFrame(dirty, 0.3f, -0.2f);
        }
        EXPECT_EQ(dirty.blockEnergy, clean.blockEnergy);
        // A NaN would already fail the equality above, but two equal infinities would pass it;
        // this check rules them out.
        EXPECT_TRUE(std::isfinite(dirty.blockEnergy));
    }
}

}  // namespace
