// Status and TP Status as the host sees them: the lines read as display
// texts, the serials read as values and announced, and the hand-over read
// from another thread while the audio thread keeps changing the lines.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "vst_host.h"

using testhost::Instance;

namespace {

constexpr int kSpotify = 0;  // -14 LUFS, -1 dBTP, up and down, 0.5 LU, loud master -2
constexpr int kAppleMusic = 3;
constexpr int kYouTube = 4;  // -14 LUFS, down only
constexpr int kSoundCloud = 9;
constexpr int kEbuR128 = 13;  // -23 LUFS, target only
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

constexpr double kToneHz = 997.0;
// A 997 Hz sine of amplitude 0.1 on both channels reads -20.00 LUFS.
double amplitudeFor(double lufs) {
    return 0.1 * std::pow(10.0, (lufs + 20.0) / 20.0);
}

// An optional single sample of `peakDb` dBFS after silence (its true peak is
// the sample itself), a gap of silence longer than the interpolator, then
// an optional tone of `lufs` for `seconds`.
std::vector<float> signalOf(double rate, float peakDb, float lufs, double seconds) {
    std::vector<float> s(256, 0.0f);
    if (!std::isnan(peakDb)) s[8] = static_cast<float>(std::pow(10.0, peakDb / 20.0));
    const auto body = std::isnan(lufs) ? testhost::silence(rate, seconds)
                                       : testhost::sine(kToneHz, amplitudeFor(lufs), rate, seconds);
    return testhost::concat(s, body);
}

void selectPlatform(Instance& host, int platform) {
    host.set(orlavex::ParamPlatform, static_cast<float>(platform) / 16.0f);
}

struct StatusCase {
    const char* name;
    int platform;
    float target;   // kNone: the preset's
    float ceiling;  // kNone: the preset's
    float lufs;     // tone loudness, kNone: silence
    float peakDb;   // single-sample peak, kNone: none
    double seconds;
    bool pause;
    float rate;
    const char* status;    // nullptr: not checked
    const char* tpStatus;  // nullptr: not checked
    int tpOver;            // -1: not checked
};

TEST(PluginStatus, LinesReadAsDisplayTexts) {
    const StatusCase cases[] = {
        {"Spotify -14.4", kSpotify, kNone, kNone, -14.4f, kNone, 4, false, 48000, "On target",
         nullptr, -1},
        {"Spotify -12", kSpotify, kNone, kNone, -12.0f, kNone, 4, false, 48000,
         "Turned down 2.0 dB", nullptr, -1},
        {"Spotify -17", kSpotify, kNone, kNone, -17.0f, kNone, 4, false, 48000, "Turned up 3.0 dB",
         nullptr, -1},
        {"target moved to -16", kSpotify, -16.0f, kNone, -15.7f, kNone, 4, false, 48000,
         "On target", nullptr, -1},
        // A reading can be placed only to about 0.01 LU, so the tolerance is
        // checked just inside and just outside its edge.
        {"just inside the tolerance", kSpotify, kNone, kNone, -13.53f, kNone, 4, false, 48000,
         "On target", nullptr, -1},
        {"just outside the tolerance", kSpotify, kNone, kNone, -13.47f, kNone, 4, false, 48000,
         "Turned down 0.5 dB", nullptr, -1},
        {"just inside below", kSpotify, kNone, kNone, -14.47f, kNone, 4, false, 48000, "On target",
         nullptr, -1},
        {"down only, 3 LU below", kYouTube, kNone, kNone, -17.0f, kNone, 4, false, 48000,
         "Plays 3.0 dB quieter", nullptr, -1},
        {"down only, 2 LU above", kYouTube, kNone, kNone, -12.0f, kNone, 4, false, 48000,
         "Turned down 2.0 dB", nullptr, -1},
        {"target only, 2 LU above", kEbuR128, kNone, kNone, -21.0f, kNone, 4, false, 48000,
         "2.0 LU above target", nullptr, -1},
        {"target only, 2 LU below", kEbuR128, kNone, kNone, -25.0f, kNone, 4, false, 48000,
         "2.0 LU below target", nullptr, -1},
        {"no normalization", kSoundCloud, kNone, kNone, -20.0f, kNone, 4, false, 48000,
         "Not normalized: plays as is", nullptr, -1},
        {"before 3 s", kSpotify, kNone, kNone, -14.0f, kNone, 2, false, 48000, "Measuring...",
         nullptr, -1},
        {"paused before 3 s", kSpotify, kNone, kNone, -14.0f, kNone, 1, true, 48000, "Paused",
         nullptr, -1},
        {"paused when valid", kSpotify, kNone, kNone, -14.0f, kNone, 4, true, 48000, "Paused",
         nullptr, -1},
        {"silence", kSpotify, kNone, kNone, kNone, kNone, 4, false, 48000, "Measuring...",
         "True peak --", 0},
        // Loud master: -13 > -14 + 0.5, so the ceiling is -2 instead of -1.
        {"loud master", kSpotify, kNone, kNone, -13.0f, -1.5f, 4, false, 48000,
         "Turned down 1.0 dB", "Loud master: peaks 0.5 over -2", 1},
        {"not a loud master", kSpotify, kNone, kNone, -13.6f, -1.5f, 4, false, 48000, "On target",
         "Peaks OK, 0.5 dB headroom", 0},
        {"over the ceiling", kAppleMusic, kNone, kNone, -16.0f, -0.5f, 4, false, 48000, "On target",
         "Peaks over ceiling by 0.5 dB", 1},
        // At 192 kHz the true peak is the sample peak, so 1.0 is 0 dBTP exactly.
        {"peak at the ceiling", kSpotify, kNone, 0.0f, kNone, 0.0f, 1, false, 192000,
         "Measuring...", "Peaks OK, 0.0 dB headroom", 0},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        Instance host;
        host.setSampleRate(c.rate);
        selectPlatform(host, c.platform);
        if (!std::isnan(c.target)) host.set(orlavex::ParamTarget, (c.target + 30.0f) / 25.0f);
        if (!std::isnan(c.ceiling)) host.set(orlavex::ParamCeiling, (c.ceiling + 6.0f) / 6.0f);
        const auto signal = signalOf(c.rate, c.peakDb, c.lufs, c.seconds);
        host.feed(signal, signal, 512);
        if (c.pause) host.set(orlavex::ParamPause, 1.0f);
        host.emptyCallback();
        if (!std::isnan(c.lufs) && c.seconds > 3.5) {
            ASSERT_NEAR(host.plain(orlavex::ParamIntegrated), c.lufs, 0.015f);
        }
        if (c.status != nullptr) {
            EXPECT_EQ(host.display(orlavex::ParamStatus), c.status);
        }
        if (c.tpStatus != nullptr) {
            EXPECT_EQ(host.display(orlavex::ParamTpStatus), c.tpStatus);
        }
        if (c.tpOver >= 0) {
            EXPECT_EQ(host.get(orlavex::ParamTpOver), static_cast<float>(c.tpOver));
        }
    }
}

// Parameters 18 and 19 carry a serial that moves by one with every change of
// its line (plain = serial, normalized = serial / 1000), announced each time,
// wrapping from 999 to 0.
TEST(PluginStatus, SerialsCountEveryChangeAndWrap) {
    Instance host;
    host.setSampleRate(48000.0f);
    const auto signal = signalOf(48000.0, -3.0f, kNone, 0.1);  // a peak, no loudness
    host.feed(signal, signal, 512);
    host.emptyCallback();
    ASSERT_EQ(host.display(orlavex::ParamStatus), "Measuring...");
    ASSERT_EQ(host.display(orlavex::ParamTpStatus), "Peaks OK, 2.0 dB headroom");
    int serial = static_cast<int>(std::lround(host.plain(orlavex::ParamStatus)));
    int peakSerial = static_cast<int>(std::lround(host.plain(orlavex::ParamTpStatus)));

    // Each step toggles Pause (Status "Paused" / "Measuring...") and moves
    // the ceiling by 0.1 dB (TP Status headroom 2.0 / 1.9).
    bool wrapped = false;
    for (int step = 1; step <= 1001; ++step) {
        const bool odd = (step % 2) == 1;
        host.set(orlavex::ParamPause, odd ? 1.0f : 0.0f);
        host.set(orlavex::ParamCeiling, ((odd ? -1.1f : -1.0f) + 6.0f) / 6.0f);
        host.clearCalls();
        host.emptyCallback();
        const int expected = (serial + step) % 1000;
        const int expectedPeak = (peakSerial + step) % 1000;
        wrapped = wrapped || expected == 0;
        ASSERT_EQ(host.display(orlavex::ParamStatus), odd ? "Paused" : "Measuring...") << step;
        ASSERT_EQ(host.display(orlavex::ParamTpStatus),
                  odd ? "Peaks OK, 1.9 dB headroom" : "Peaks OK, 2.0 dB headroom")
            << step;
        ASSERT_FLOAT_EQ(host.plain(orlavex::ParamStatus), static_cast<float>(expected)) << step;
        ASSERT_FLOAT_EQ(host.plain(orlavex::ParamTpStatus), static_cast<float>(expectedPeak))
            << step;
        int statusCalls = 0, peakCalls = 0;
        for (const testhost::HostCall& call : host.calls()) {
            if (call.opcode != audioMasterAutomate) continue;
            if (call.index == orlavex::ParamStatus) {
                ++statusCalls;
                EXPECT_FLOAT_EQ(call.opt, static_cast<float>(expected) / 1000.0f) << step;
            } else if (call.index == orlavex::ParamTpStatus) {
                ++peakCalls;
                EXPECT_FLOAT_EQ(call.opt, static_cast<float>(expectedPeak) / 1000.0f) << step;
            }
        }
        ASSERT_EQ(statusCalls, 1) << step;
        ASSERT_EQ(peakCalls, 1) << step;
    }
    EXPECT_TRUE(wrapped);

    // A pass whose lines are unchanged neither moves nor announces them.
    host.set(orlavex::ParamTarget, (-20.0f + 30.0f) / 25.0f);
    host.clearCalls();
    host.emptyCallback();
    for (int index : host.automatedIndices()) {
        EXPECT_NE(index, orlavex::ParamStatus);
        EXPECT_NE(index, orlavex::ParamTpStatus);
    }
}

// The audio thread changes both lines on every callback while a control
// thread keeps reading them: every text read is one the audio thread wrote.
TEST(PluginStatus, ReaderSeesOnlyWholeLines) {
    Instance host;
    host.setSampleRate(48000.0f);
    const auto signal = signalOf(48000.0, -3.0f, kNone, 0.1);
    host.feed(signal, signal, 512);
    const std::set<std::string> statusLines = {"Paused", "Measuring..."};
    const std::set<std::string> peakLines = {"Peaks OK, 1.9 dB headroom",
                                             "Peaks OK, 2.0 dB headroom"};

    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            if (statusLines.count(host.display(orlavex::ParamStatus)) == 0) bad.fetch_add(1);
            if (peakLines.count(host.display(orlavex::ParamTpStatus)) == 0) bad.fetch_add(1);
            reads.fetch_add(1);
        }
    });
    for (int step = 0; step < 20000; ++step) {
        const bool odd = (step % 2) == 1;
        host.set(orlavex::ParamPause, odd ? 1.0f : 0.0f);
        host.set(orlavex::ParamCeiling, ((odd ? -1.1f : -1.0f) + 6.0f) / 6.0f);
        host.emptyCallback();
        if ((step % 1000) == 0) host.clearCalls();
    }
    while (reads.load() < 1000) std::this_thread::yield();
    done.store(true);
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
