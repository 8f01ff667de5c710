/*
 * Tests the loudness range at two levels. One test fills a state's short-term histogram by hand
 * and compares computeLoudnessRange with exact results for chosen distributions. The other feeds
 * whole tones through the fixture's meter and reads the range left in its state, so it also covers
 * the path from samples to histogram.
 */
#include "loudness/loudness_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "loudness/block_loudness.h"
#include "loudness/measurement_state.h"
#include "loudness_fixture.h"

namespace {

// Enters `count` short-term values of `lufs` into the histogram (and its
// occupied bins, as completeBlock does).
void enter(orlavex::MeasurementState& s, double lufs, uint32_t count = 1) {
    const int32_t j = orlavex::histogramBin(lufs);
    s.shortTermCount[j] += count;
    // The power comes from the value itself, not from its bin, so the gate cases can place the
    // mean finer than a bin.
    s.shortTermPower[j] += count * loudnesstest::powerOf(lufs);
    s.shortTermLow = static_cast<int16_t>(std::min<int32_t>(s.shortTermLow, j));
    s.shortTermHigh = static_cast<int16_t>(std::max<int32_t>(s.shortTermHigh, j));
}

struct RangeCase {
    const char* name;
    std::initializer_list<std::pair<double, uint32_t>> values;
    double expected;
};

TEST(LoudnessRange, HistogramCases) {
    // The expected spans match ranks at 10 % and 95 % of the count less one, rounded down: 20
    // values give ranks 1 and 18, which are -29 and -12, so 17.0; 11 values give ranks 1 and 9,
    // which are -29 and -21, so 8.0.
    const RangeCase cases[] = {
        {"empty", {}, 0.0},
        {"one bin", {{-23.0, 50}}, 0.0},
        {"-30..-11 one each",
         {{-30, 1}, {-29, 1}, {-28, 1}, {-27, 1}, {-26, 1}, {-25, 1}, {-24, 1},
          {-23, 1}, {-22, 1}, {-21, 1}, {-20, 1}, {-19, 1}, {-18, 1}, {-17, 1},
          {-16, 1}, {-15, 1}, {-14, 1}, {-13, 1}, {-12, 1}, {-11, 1}},
         17.0},
        {"-30..-20 one each",
         {{-30, 1},
          {-29, 1},
          {-28, 1},
          {-27, 1},
          {-26, 1},
          {-25, 1},
          {-24, 1},
          {-23, 1},
          {-22, 1},
          {-21, 1},
          {-20, 1}},
         8.0},
        // The gate (about -39.96) lies inside the bin of the 90 values, which
        // is therefore left out wholly.
        {"gate inside a bin", {{-10.0, 10}, {-39.95, 90}}, 0.0},
        {"gate below the next bin", {{-10.0, 10}, {-39.85, 90}}, 29.9},
        {"gate above bin 799", {{60.0, 5}}, 0.0},
    };
    for (const RangeCase& c : cases) {
        orlavex::MeasurementState s{};
        orlavex::resetLoudness(s);
        for (const auto& [lufs, count] : c.values) enter(s, lufs, count);
        EXPECT_NEAR(orlavex::computeLoudnessRange(s), c.expected, 1e-9) << c.name;
    }
}

// EBU Tech 3342 cases 1 to 4: 1 kHz stereo in phase, levels in dBFS per channel.
struct Tech3342Case {
    std::initializer_list<std::pair<double, double>> segments;  // (dBFS, seconds)
    double expectedLu;
};

TEST(LoudnessRange, Tech3342Cases) {
    // In the last case the mean lies near -26.7, so a gate 20 LU below it drops the -50 segments
    // and leaves -35 to -20, a range of 15.
    const Tech3342Case cases[] = {
        {{{-20, 20}, {-30, 20}}, 10.0},
        {{{-20, 20}, {-15, 20}}, 5.0},
        {{{-40, 20}, {-20, 20}}, 20.0},
        {{{-50, 20}, {-35, 20}, {-20, 20}, {-35, 20}, {-50, 20}}, 15.0},
    };
    for (const Tech3342Case& c : cases) {
        loudnesstest::Meter m(48000.0f);
        for (const auto& [dbfs, seconds] : c.segments) {
            const auto tone =
                loudnesstest::sine(1000.0, std::pow(10.0, dbfs / 20.0), 48000.0, seconds);
            m.feed(tone, tone);
        }
        EXPECT_NEAR(m.state->loudnessRange, c.expectedLu, 1.0);
    }
}

}  // namespace
