// The true-peak verdict as the host reads it: which ceiling the TP Status
// line names, the loud-master rule at its loudness edge, and samples that
// are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "vst_host.h"

using testhost::Instance;

namespace {

constexpr int kCeiling = orlavex::ParamCeiling;
constexpr int kIntegrated = orlavex::ParamIntegrated;
constexpr int kTruePeak = orlavex::ParamTruePeak;
constexpr int kTpOver = orlavex::ParamTpOver;
constexpr int kStatus = orlavex::ParamStatus;
constexpr int kTpStatus = orlavex::ParamTpStatus;
constexpr double kRate = 48000.0;

// A 997 Hz sine of amplitude 0.1 on both channels reads -20.00 LUFS.
double amplitudeFor(double lufs) {
    return 0.1 * std::pow(10.0, (lufs + 20.0) / 20.0);
}

// One sample of `peakDb` dBFS after silence (its true peak is the sample
// itself), silence longer than the interpolator, then 4 s of a 997 Hz tone.
std::vector<float> peakThenTone(float peakDb, double amplitude) {
    std::vector<float> s(256, 0.0f);
    s[8] = static_cast<float>(std::pow(10.0, peakDb / 20.0));
    return testhost::concat(s, testhost::sine(997.0, amplitude, kRate, 4.0));
}

// Spotify (the platform at creation): target -14, tolerance 0.5, ceiling -1,
// loud-master ceiling -2 for programmes above -13.5.
void measureOnSpotify(Instance& host, float ceiling, const std::vector<float>& signal) {
    host.setSampleRate(static_cast<float>(kRate));
    host.set(kCeiling, (ceiling + 6.0f) / 6.0f);
    host.feed(signal, signal, 512);
    host.emptyCallback();
}

// The loud-master line names -2 only while -2 is the ceiling in force; a
// stricter ceiling of the user's own gets the ordinary over line.
TEST(PeakVerdict, TheLineNamesTheCeilingInForce) {
    struct Case {
        float ceiling, peakDb;
        const char* tpStatus;
    };
    const Case cases[] = {
        {-3.0f, -2.5f, "Peaks over ceiling by 0.5 dB"},
        {-1.0f, -1.5f, "Loud master: peaks 0.5 over -2"},
        {-2.0f, -1.5f, "Loud master: peaks 0.5 over -2"},
        {-3.0f, -3.5f, "Peaks OK, 0.5 dB headroom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tpStatus);
        Instance host;
        measureOnSpotify(host, c.ceiling, peakThenTone(c.peakDb, amplitudeFor(-10.0)));
        ASSERT_EQ(host.display(kStatus), "Turned down 4.0 dB");
        EXPECT_EQ(host.display(kTpStatus), c.tpStatus);
        EXPECT_EQ(host.display(kTpOver), c.peakDb > c.ceiling || c.peakDb > -2.0f ? "OVER" : "OK");
    }
}

// At an integrated loudness of exactly the target plus the tolerance the
// programme is on target and not a loud master. The tone's level is sought
// by bisection on the Status line until it reads -13.5 exactly in single
// precision: "On target" below the edge, "Turned down 0.5 dB" above it.
TEST(PeakVerdict, LoudMasterRuleStartsAboveTheToleranceEdge) {
    auto statusAt = [](double amplitude, std::string* tpStatus) {
        Instance host;
        measureOnSpotify(host, -1.0f, peakThenTone(-1.5f, amplitude));
        if (tpStatus != nullptr) *tpStatus = host.display(kTpStatus);
        return host.display(kStatus);
    };
    double onTarget = amplitudeFor(-13.8), over = amplitudeFor(-13.2);
    ASSERT_EQ(statusAt(onTarget, nullptr), "On target");
    ASSERT_EQ(statusAt(over, nullptr).rfind("Turned down ", 0), 0u);
    for (int step = 0; step < 64; ++step) {
        const double mid = 0.5 * (onTarget + over);
        if (mid == onTarget || mid == over) break;
        (statusAt(mid, nullptr) == "On target" ? onTarget : over) = mid;
    }
    std::string tpStatus;
    EXPECT_EQ(statusAt(onTarget, &tpStatus), "On target");
    EXPECT_EQ(tpStatus, "Peaks OK, 0.5 dB headroom");
    EXPECT_EQ(statusAt(over, &tpStatus), "Turned down 0.5 dB");
    EXPECT_EQ(tpStatus, "Loud master: peaks 0.5 over -2");
}

// A sample that is not a number cannot be measured (loudness goes on as if
// it were 0), but it is shown as an over: True Peak at the top of its range.
TEST(PeakVerdict, NonFiniteSamplesAreOvers) {
    const float bad[] = {std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    for (float b : bad) {
        SCOPED_TRACE(b);
        Instance host;
        host.setSampleRate(static_cast<float>(kRate));
        auto left = testhost::sine(997.0, 0.1, kRate, 4.0);
        auto right = left;
        left[48000] = b;
        host.feed(left, right, 512);
        EXPECT_NEAR(host.plain(kIntegrated), -20.0f, 0.05f);
        EXPECT_EQ(host.display(kTruePeak), "+12.0 dBTP");
        EXPECT_EQ(host.get(kTpOver), 1.0f);
        EXPECT_EQ(host.display(kTpStatus), "Peaks over ceiling by 13.0 dB");
    }
}

}  // namespace
