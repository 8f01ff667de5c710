// The LV2 edition's Transport control, with the host's time:Position on the
// position port: the same three modes and rules as the VST 2 edition.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lv2_host.h"
#include "report/status_verdict.h"
#include "test_signals.h"

namespace {

constexpr double kRate = 48000.0;
constexpr float kFree = 0.0f;
constexpr float kResetOnPlay = 1.0f;
constexpr float kWhilePlaying = 2.0f;

std::vector<float> tone(double seconds) {
    return testsignals::sine(997.0, 0.25, kRate, seconds);
}

void play(lv2host::Instance& plugin, double seconds) {
    const std::vector<float> t = tone(seconds);
    plugin.feed(t, t);
}

float seconds(const lv2host::Instance& plugin) {
    return plugin.get("time");
}

// Each step: the host's position before a stretch of audio (NaN: none, a
// negative speed stands for a position without time:speed), and the Time
// reading after it.
struct Step {
    float speed;
    double seconds;
    float timeAfter;
};

struct Case {
    const char* what;
    float mode;
    std::vector<Step> steps;
};

TEST(Lv2Transport, ModesFollowTheHostsPositions) {
    constexpr float kNone = NAN;
    constexpr float kOnlyFrame = -1.0f;
    const Case cases[] = {
        {"Free ignores the transport", kFree, {{0.0f, 1.0, 1}, {1.0f, 1.0, 2}, {0.0f, 1.0, 3}}},
        {"Reset on play: a start restarts",
         kResetOnPlay,
         {{0.0f, 2.0, 2}, {1.0f, 1.0, 1}, {kNone, 1.0, 2}, {0.0f, 1.0, 3}, {1.0f, 1.0, 1}}},
        {"the first position only tells where the transport stands",
         kResetOnPlay,
         {{1.0f, 2.0, 2}, {kNone, 1.0, 3}}},
        {"a position without a speed changes nothing",
         kResetOnPlay,
         {{0.0f, 1.0, 1}, {kOnlyFrame, 1.0, 2}, {1.0f, 1.0, 1}}},
        {"While playing measures only while playing",
         kWhilePlaying,
         {{0.0f, 2.0, 0}, {1.0f, 1.0, 1}, {0.0f, 1.0, 1}, {1.0f, 1.0, 1}}},
    };
    for (const Case& c : cases) {
        lv2host::Instance plugin(kRate);
        ASSERT_TRUE(plugin.ok());
        plugin.set("transport", c.mode);
        int64_t frame = 0;
        for (const Step& s : c.steps) {
            if (s.speed == kOnlyFrame) {
                plugin.sendPosition(NAN, frame + 12345);
            } else if (!std::isnan(s.speed)) {
                plugin.sendPosition(s.speed, frame);
            }
            play(plugin, s.seconds);
            frame += static_cast<int64_t>(s.seconds * kRate);
            EXPECT_EQ(seconds(plugin), s.timeAfter) << c.what << ", after speed " << s.speed;
        }
    }
}

// Without urid:map, or with the position port unconnected, the host has no
// transport: every mode measures as Free, and Status says so for 3 s.
TEST(Lv2Transport, NoPositionsBehaveAsFreeWithTheNotice) {
    const auto noticeShown = [](const lv2host::Instance& p) {
        return p.get("status") == static_cast<float>(orlavex::StatusKind::NoTransport);
    };
    for (const bool withMap : {false, true}) {
        lv2host::Instance plugin(kRate, withMap);
        ASSERT_TRUE(plugin.ok());
        if (withMap) plugin.connectPosition(false);
        play(plugin, 0.5);
        EXPECT_FALSE(noticeShown(plugin)) << "Free asks nothing";
        plugin.set("transport", kWhilePlaying);
        play(plugin, 1.0);
        EXPECT_TRUE(noticeShown(plugin)) << withMap;
        play(plugin, 2.5);
        EXPECT_FALSE(noticeShown(plugin)) << withMap;
        EXPECT_EQ(seconds(plugin), 4.0f) << withMap;
    }
}

// "While playing" with the transport standing: nothing measured, and Status
// says the meter waits for playback ("Stopped") rather than "Wait".
TEST(Lv2Transport, WhilePlayingWithTheTransportStoppedWaitsForPlayback) {
    using orlavex::StatusKind;
    lv2host::Instance plugin(kRate);
    ASSERT_TRUE(plugin.ok());
    plugin.set("transport", kWhilePlaying);
    plugin.sendPosition(0.0f, 0);
    play(plugin, 1.0);
    EXPECT_EQ(plugin.get("status"), static_cast<float>(StatusKind::WaitingForPlay));
    EXPECT_EQ(seconds(plugin), 0.0f);
    plugin.sendPosition(1.0f, 48000);
    play(plugin, 1.0);
    EXPECT_EQ(plugin.get("status"), static_cast<float>(StatusKind::Measuring));
    EXPECT_EQ(seconds(plugin), 1.0f);
}

}  // namespace
