// PLR (EBU Tech 3343: the maximum true peak minus the integrated loudness)
// and PSR (the true peak of the last 3 s minus the short-term loudness) as
// the host reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "vst_host.h"

using testhost::Instance;

namespace {

using namespace orlavex;

constexpr double kRate = 48000.0;

// A 1 kHz sine on both channels: 48 samples a period at 48 kHz, so every
// 3 s of it holds the same samples and the same true peak.
std::vector<float> tone(double dbfs, double seconds) {
    return testhost::sine(1000.0, std::pow(10.0, dbfs / 20.0), kRate, seconds);
}

TEST(PlrPsr, OutputsWithoutAReadingShowDashes) {
    Instance host;
    host.setSampleRate(static_cast<float>(kRate));
    for (const int index : {ParamPlr, ParamPsr}) {
        EXPECT_EQ(host.display(index), "--");
        EXPECT_EQ(host.dispatch(effCanBeAutomated, index), 0);
    }
    EXPECT_EQ(host.name(ParamPlr), "PLR");
    EXPECT_EQ(host.name(ParamPsr), "PSR");

    // Published like every reading: the first pass announces both.
    host.emptyCallback();
    const auto announced = host.automatedIndices();
    for (const int index : {ParamPlr, ParamPsr}) {
        EXPECT_NE(std::find(announced.begin(), announced.end(), index), announced.end()) << index;
    }

    // Silence gives neither a loudness nor a peak.
    const auto quiet = testhost::silence(kRate, 4.0);
    host.feed(quiet, quiet);
    EXPECT_EQ(host.display(ParamPlr), "--");
    EXPECT_EQ(host.display(ParamPsr), "--");

    // After a reset: PLR from the first integrated reading on, PSR once 3 s
    // are measured.
    host.set(ParamReset, 1.0f);
    const auto loud = tone(-20.0, 1.0);
    host.feed(loud, loud);
    EXPECT_NE(host.display(ParamPlr), "--");
    EXPECT_EQ(host.display(ParamPsr), "--");
    const auto more = tone(-20.0, 2.5);
    host.feed(more, more);
    EXPECT_NE(host.display(ParamPsr), "--");

    host.set(ParamReset, 1.0f);  // Reset
    host.emptyCallback();
    EXPECT_EQ(host.display(ParamPlr), "--");
    EXPECT_EQ(host.display(ParamPsr), "--");
}

// A short loud burst, then a quieter tone: PLR keeps the burst's peak
// against the integrated loudness, PSR sees only the last 3 s of the tone.
TEST(PlrPsr, ReadingsFollowTheirDefinition) {
    Instance host;
    host.setSampleRate(static_cast<float>(kRate));
    const auto signal = testhost::concat(tone(-3.0, 0.2), tone(-20.0, 5.0));
    host.feed(signal, signal);

    Instance toneOnly;
    toneOnly.setSampleRate(static_cast<float>(kRate));
    const auto quiet = tone(-20.0, 3.0);
    toneOnly.feed(quiet, quiet);
    const float tonePeak = toneOnly.plain(ParamTruePeak);
    EXPECT_NEAR(tonePeak, -20.0f, 0.05f);

    const float truePeak = host.plain(ParamTruePeak);
    const float integrated = host.plain(ParamIntegrated);
    const float shortTerm = host.plain(ParamShortTerm);
    EXPECT_NEAR(truePeak, -3.0f, 0.05f);
    EXPECT_NEAR(host.plain(ParamPlr), truePeak - integrated, 0.01f);
    EXPECT_NEAR(host.plain(ParamPsr), tonePeak - shortTerm, 0.01f);
    // The sine's peak to loudness ratio is about 0 LU; the burst's peak over
    // the quieter whole is far above.
    EXPECT_NEAR(host.plain(ParamPsr), 0.0f, 0.2f);
    EXPECT_GT(host.plain(ParamPlr), 5.0f);

    char expected[32];
    std::snprintf(expected, sizeof expected, "%.1f LU", static_cast<double>(host.plain(ParamPlr)));
    EXPECT_EQ(host.display(ParamPlr), expected);
}

// Both ratios are from the true peak as measured, not as limited to the True
// Peak output's range (+12 dBTP at most): a sine reads the same ratios at
// any level, +20 dBTP included.
TEST(PlrPsr, RatiosOfALoudSineAreThoseOfAQuietOne) {
    const auto ratiosAt = [](double dbfs) {
        Instance host;
        host.setSampleRate(static_cast<float>(kRate));
        const auto signal = tone(dbfs, 4.0);
        host.feed(signal, signal);
        return std::pair<float, float>(host.plain(ParamPlr), host.plain(ParamPsr));
    };
    const auto quiet = ratiosAt(-20.0);
    EXPECT_NEAR(quiet.first, 0.0f, 1.0f);
    for (const double dbfs : {0.0, 11.0, 20.0, 30.0}) {
        const auto loud = ratiosAt(dbfs);
        EXPECT_NEAR(loud.first, quiet.first, 0.05f) << dbfs;
        EXPECT_NEAR(loud.second, quiet.second, 0.05f) << dbfs;
    }
}

}  // namespace

// Block TP: the true peak of the latest 100 ms block, from the measurement
// that True Peak reads. A host whose callbacks end on block boundaries reads
// each block's peak after its callback; the largest of them is True Peak.
TEST(BlockTruePeak, EachBlocksPeakFromTheOneMeasurement) {
    Instance host;
    host.setSampleRate(static_cast<float>(kRate));
    EXPECT_EQ(host.name(ParamBlockTruePeak), "Block TP");
    EXPECT_EQ(host.display(ParamBlockTruePeak), host.display(ParamTruePeak));  // "-inf ..."
    const int block = static_cast<int>(kRate / 10);
    // Block levels in dBFS; the 1 kHz sine's true peak is its amplitude.
    const double levels[] = {-20.0, -6.0, -30.0, -12.0, -3.0, -25.0};
    std::vector<float> left;
    for (const double level : levels) {
        const std::vector<float> part =
            testhost::sine(1000.0, std::pow(10.0, level / 20.0), kRate, 0.1);
        left.insert(left.end(), part.begin(), part.end());
    }
    std::vector<float> right = left;
    float largest = -70.0f;
    for (std::size_t b = 0; b < std::size(levels); ++b) {
        SCOPED_TRACE(b);
        std::vector<float> outL(static_cast<std::size_t>(block)), outR(outL.size());
        host.processReplacing(left.data() + b * block, right.data() + b * block, outL.data(),
                              outR.data(), block);
        const float peak = host.plain(ParamBlockTruePeak);
        // The interpolation runs 31 frames (two thirds of the sine's period)
        // behind, so a block after a louder one still carries that one's
        // tail, up to its peak.
        if (b == 0 || levels[b] > levels[b - 1]) {
            EXPECT_NEAR(peak, levels[b], 0.05);
        } else {
            EXPECT_LE(peak, levels[b - 1] + 0.05);
            EXPECT_GT(peak, levels[b] + 1.0);
        }
        largest = std::max(largest, peak);
        EXPECT_LE(peak, host.plain(ParamTruePeak));
    }
    EXPECT_EQ(largest, host.plain(ParamTruePeak));
}
