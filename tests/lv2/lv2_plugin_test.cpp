// The LV2 edition through the lilv test host: status verdicts, the rule for
// the target and ceiling in force, the presets, pass-through, Reset and
// Pause, refused rates and hostile port values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/meter_engine.h"
#include "include/orlavex_params.h"
#include "lv2/port_table.h"
#include "lv2_host.h"
#include "params/param_table.h"
#include "params/platform_presets.h"
#include "report/status_verdict.h"
#include "test_signals.h"

namespace {

using orlavex::PeakStatusKind;
using orlavex::StatusKind;

constexpr double kRate = 48000.0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A stereo 1 kHz sine of `dbfs` peak: by BS.1770's calibration it reads
// `dbfs` LUFS, and its true peak is `dbfs` dBTP.
void feedTone(lv2host::Instance& plugin, double dbfs, double seconds) {
    const std::vector<float> tone =
        testsignals::sine(1000.0, std::pow(10.0, dbfs / 20.0), kRate, seconds);
    plugin.feed(tone, tone);
}

int kindOf(const lv2host::Instance& plugin, const char* port) {
    return static_cast<int>(plugin.get(port));
}

struct StatusCase {
    const char* what;
    int platform;
    float ownTarget;   // NaN: Own Target off
    float ownCeiling;  // NaN: Own TP Ceiling off
    double toneDbfs;
    double seconds;
    StatusKind status;
    float statusAmount;
    PeakStatusKind peak;
    float peakAmount;
    float targetInForce;
    float ceilingInForce;
};

// Platforms: 0 Spotify (-14, -1, loud master -2), 6 Tidal (down only),
// 9 SoundCloud (none), 13 EBU R128 (-23, target only), 15 CD / Club Master
// (-0.3), 16 Custom.
const StatusCase kStatusCases[] = {
    {"loud for Spotify: loud-master ceiling", 0, kNaN, kNaN, -12, 4, StatusKind::TurnedDown, 2.0f,
     PeakStatusKind::PeaksOk, 10.0f, -14, -2},
    {"quiet for Spotify", 0, kNaN, kNaN, -17, 4, StatusKind::TurnedUp, 3.0f,
     PeakStatusKind::PeaksOk, 16.0f, -14, -1},
    {"own target", 0, -16, kNaN, -16, 4, StatusKind::OnTarget, 0.0f, PeakStatusKind::PeaksOk, 15.0f,
     -16, -1},
    {"quiet for Tidal", 6, kNaN, kNaN, -17, 4, StatusKind::PlaysQuieter, 3.0f,
     PeakStatusKind::PeaksOk, 16.0f, -14, -1},
    {"loud for EBU R128", 13, kNaN, kNaN, -21, 4, StatusKind::AboveTarget, 2.0f,
     PeakStatusKind::PeaksOk, 20.0f, -23, -1},
    {"quiet for EBU R128", 13, kNaN, kNaN, -26, 4, StatusKind::BelowTarget, 3.0f,
     PeakStatusKind::PeaksOk, 25.0f, -23, -1},
    {"SoundCloud", 9, kNaN, kNaN, -20, 4, StatusKind::NotNormalized, 0.0f, PeakStatusKind::PeaksOk,
     19.0f, -14, -1},
    {"Custom uses the controls", 16, -20, -3, -20, 4, StatusKind::OnTarget, 0.0f,
     PeakStatusKind::PeaksOk, 17.0f, -20, -3},
    {"over an own ceiling", 15, kNaN, -6, -3, 4, StatusKind::AboveTarget, 6.0f,
     PeakStatusKind::OverCeiling, 3.0f, -9, -6},
    {"loud master over -2", 0, kNaN, kNaN, -1.5, 4, StatusKind::TurnedDown, 12.5f,
     PeakStatusKind::LoudMasterOver, 0.5f, -14, -2},
    {"under 3 s", 0, kNaN, kNaN, -14, 2, StatusKind::Measuring, 0.0f, PeakStatusKind::PeaksOk,
     13.0f, -14, -1},
};

TEST(Lv2Status, VerdictsAndAmountsFromTheOutputPorts) {
    for (const StatusCase& c : kStatusCases) {
        lv2host::Instance plugin(kRate);
        ASSERT_TRUE(plugin.ok());
        plugin.set("platform", static_cast<float>(c.platform));
        plugin.set("use_target", std::isnan(c.ownTarget) ? 0.0f : 1.0f);
        if (!std::isnan(c.ownTarget)) plugin.set("target", c.ownTarget);
        plugin.set("use_ceiling", std::isnan(c.ownCeiling) ? 0.0f : 1.0f);
        if (!std::isnan(c.ownCeiling)) plugin.set("ceiling", c.ownCeiling);
        feedTone(plugin, c.toneDbfs, c.seconds);
        EXPECT_EQ(kindOf(plugin, "status"), static_cast<int>(c.status)) << c.what;
        EXPECT_NEAR(plugin.get("status_amount"), c.statusAmount, 0.05) << c.what;
        EXPECT_EQ(kindOf(plugin, "tp_status"), static_cast<int>(c.peak)) << c.what;
        EXPECT_NEAR(plugin.get("tp_status_amount"), c.peakAmount, 0.1) << c.what;
        EXPECT_EQ(plugin.get("target_in_force"), c.targetInForce) << c.what;
        EXPECT_FLOAT_EQ(plugin.get("ceiling_in_force"), c.ceilingInForce) << c.what;
        EXPECT_EQ(plugin.get("tp_over"), c.peak == PeakStatusKind::PeaksOk ? 0.0f : 1.0f) << c.what;
    }
}

TEST(Lv2Status, PauseHoldsTheMeasurementAndSaysSo) {
    lv2host::Instance plugin(kRate);
    feedTone(plugin, -20, 4);
    const float time = plugin.get("time");
    plugin.set("pause", 1.0f);
    feedTone(plugin, -10, 2);
    EXPECT_EQ(kindOf(plugin, "status"), static_cast<int>(StatusKind::Paused));
    EXPECT_EQ(plugin.get("time"), time);
    EXPECT_NEAR(plugin.get("integrated"), -20.0f, 0.05);
}

// What the user set is never overridden: the platform's own values are in
// force until the Own switch is on; Custom has none and uses the controls.
struct InForceCase {
    float platform, useTarget, target, useCeiling, ceiling;
    float targetInForce, ceilingInForce;
};

TEST(Lv2Controls, TargetAndCeilingInForce) {
    const InForceCase cases[] = {
        {0, 0, -20, 0, -3, -14, -1},
        {0, 1, -20, 0, -3, -20, -1},
        {0, 0, -20, 1, -3, -14, -3},
        {5, 1, -20, 1, -3, -20, -3},
        {5, 0, -20, 0, -3, -14, -2},
        {16, 0, -20, 0, -3, -20, -3},
        // Hostile values: NaN and infinity read as the default, others are
        // limited to the range; the platform is rounded and limited.
        {kNaN, 1, kNaN, 1, kInf, -14, -1},
        {99, 0, -100, 0, 5, -30, 0},
        {-5, 1, -100, 1, -9, -30, -6},
        {2.6f, 0, -20, 0, -3, -16, -1},
        {1, 0.4f, -20, 0.6f, -3, -11, -3},
    };
    for (const InForceCase& c : cases) {
        lv2host::Instance plugin(kRate);
        plugin.set("platform", c.platform);
        plugin.set("use_target", c.useTarget);
        plugin.set("target", c.target);
        plugin.set("use_ceiling", c.useCeiling);
        plugin.set("ceiling", c.ceiling);
        std::vector<float> silence(64, 0.0f), out(64);
        plugin.run(silence.data(), silence.data(), out.data(), out.data(), 64);
        EXPECT_EQ(plugin.get("target_in_force"), c.targetInForce) << c.platform;
        EXPECT_FLOAT_EQ(plugin.get("ceiling_in_force"), c.ceilingInForce) << c.platform;
        // The input ports are the host's: the plug-in leaves them as set.
        const float target = plugin.get("target");
        EXPECT_TRUE(target == c.target || (std::isnan(target) && std::isnan(c.target)));
    }
}

TEST(Lv2Presets, OnePerPlatformSelectingItsTargetAndCeiling) {
    const std::vector<lv2host::PresetInfo> presets = lv2host::presets();
    ASSERT_EQ(presets.size(), static_cast<std::size_t>(orlavex::kPlatformCount));
    EXPECT_EQ(orlavex::platformShortName("US TV ATSC A/85"), "us-tv-atsc-a-85");
    for (int32_t i = 0; i < orlavex::kPlatformCount; ++i) {
        const orlavex::PlatformPreset& row = orlavex::platformPresets[i];
        const lv2host::PresetInfo* preset = nullptr;
        for (const auto& p : presets) {
            if (p.label == row.name) preset = &p;
        }
        ASSERT_NE(preset, nullptr) << row.name;
        // Named, for good, by the platform's dashed short name.
        EXPECT_EQ(preset->uri,
                  "urn:kestrowyn:orlavex:preset:" + orlavex::platformShortName(row.name));
        lv2host::Instance plugin(kRate);
        plugin.set("platform", 3);
        plugin.set("use_target", 1);
        plugin.set("target", -21.5f);
        plugin.set("use_ceiling", 1);
        plugin.set("ceiling", -4.5f);
        ASSERT_TRUE(plugin.applyPreset(preset->uri)) << preset->uri;
        EXPECT_EQ(plugin.get("platform"), static_cast<float>(i)) << row.name;
        EXPECT_EQ(plugin.get("use_target"), 0.0f) << row.name;
        EXPECT_EQ(plugin.get("use_ceiling"), 0.0f) << row.name;
        // The user's own values stay, ready for the Own switches.
        EXPECT_EQ(plugin.get("target"), -21.5f) << row.name;
        EXPECT_EQ(plugin.get("ceiling"), -4.5f) << row.name;
        std::vector<float> silence(64, 0.0f), out(64);
        plugin.run(silence.data(), silence.data(), out.data(), out.data(), 64);
        const bool custom = i == orlavex::kCustomPlatform;
        EXPECT_EQ(plugin.get("target_in_force"), custom ? -21.5f : row.target) << row.name;
        EXPECT_EQ(plugin.get("ceiling_in_force"), custom ? -4.5f : row.ceiling) << row.name;
    }
}

// Every float pattern passes bit for bit, on separate buffers and in place,
// measuring or paused.
TEST(Lv2Audio, PassesThroughBitForBit) {
    std::vector<float> left = testsignals::sine(997.0, 0.9, kRate, 0.05);
    std::vector<float> right = testsignals::sine(61.0, 1.7, kRate, 0.05);
    const float specials[] = {kNaN, kInf, -kInf, -0.0f, 1e-40f, -3e-39f, 1e30f};
    for (std::size_t k = 0; k < std::size(specials); ++k) {
        left[100 + k * 37] = specials[k];
        right[250 + k * 11] = specials[k];
    }
    for (float pause : {0.0f, 1.0f}) {
        lv2host::Instance plugin(kRate);
        plugin.set("pause", pause);
        const uint32_t n = static_cast<uint32_t>(left.size());
        std::vector<float> outL(n), outR(n);
        plugin.run(left.data(), right.data(), outL.data(), outR.data(), n);
        EXPECT_EQ(std::memcmp(outL.data(), left.data(), n * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(outR.data(), right.data(), n * sizeof(float)), 0);
        std::vector<float> inPlaceL = left, inPlaceR = right;
        plugin.run(inPlaceL.data(), inPlaceR.data(), inPlaceL.data(), inPlaceR.data(), n);
        EXPECT_EQ(std::memcmp(inPlaceL.data(), left.data(), n * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(inPlaceR.data(), right.data(), n * sizeof(float)), 0);
    }
}

// One click of Reset is one reset. A host showing the port as a latching
// button (Ardour 7.3, Qtractor) turns it on with one click and off with the
// next: each is a reset. A host that honours pprop:trigger turns it on for
// one run and back: one reset, not two.
TEST(Lv2Audio, OneClickOfResetIsOneReset) {
    {
        lv2host::Instance plugin(kRate);
        feedTone(plugin, -20, 3);
        ASSERT_EQ(plugin.get("time"), 3.0f);
        plugin.set("reset", 1.0f);
        feedTone(plugin, -100, 0.01);
        EXPECT_EQ(plugin.get("integrated"), -70.0f);
        EXPECT_EQ(plugin.get("true_peak"), -70.0f);
        // Latched: every click, on or off, resets once; standing resets nothing.
        for (const float click : {0.0f, 1.0f, 0.0f}) {
            feedTone(plugin, -20, 2);
            EXPECT_GE(plugin.get("time"), 2.0f) << "before the click to " << click;
            plugin.set("reset", click);
            feedTone(plugin, -20, 1);
            EXPECT_EQ(plugin.get("time"), 1.0f) << "after the click to " << click;
        }
    }
    {
        // A trigger: on for one run (four 100 ms blocks of a loud tone), then
        // back to 0 for a quiet one; the fall is no second reset, so the loud
        // blocks stay measured.
        lv2host::Instance plugin(kRate);
        feedTone(plugin, -30, 2);
        const auto oneRun = [&plugin](double dbfs) {
            const std::vector<float> t =
                testsignals::sine(1000.0, std::pow(10.0, dbfs / 20.0), kRate, 0.4);
            plugin.feed(t, t, static_cast<uint32_t>(t.size()));
        };
        plugin.set("reset", 1.0f);
        oneRun(-10);
        plugin.set("reset", 0.0f);
        oneRun(-30);
        EXPECT_NEAR(plugin.get("momentary_max"), -10.0f, 0.1f);
        EXPECT_EQ(plugin.get("time"), 0.0f);
    }
}

// A Reset while a steady tone plays keeps the samples before it as context:
// the true peak after it is the tone's own, whatever frame it falls on.
TEST(Lv2Audio, ResetDuringASteadyToneAddsNoPeak) {
    constexpr double kPeakDbtp = -1.5;
    const std::vector<float> tone =
        testsignals::sine(100.0, std::pow(10.0, kPeakDbtp / 20.0), kRate, 1.0);
    for (uint32_t resetAt : {1u, 137u, 240u, 479u}) {
        lv2host::Instance plugin(kRate);
        std::vector<float> out(tone.size());
        std::vector<float> in = tone;
        plugin.run(in.data(), in.data(), out.data(), out.data(), resetAt);
        plugin.set("reset", 1.0f);
        const uint32_t rest = static_cast<uint32_t>(tone.size()) - resetAt;
        plugin.run(in.data() + resetAt, in.data() + resetAt, out.data(), out.data(), rest);
        EXPECT_NEAR(plugin.get("true_peak"), kPeakDbtp, 0.05) << resetAt;
    }
}

// Every output stays within the range its port declares, whatever the
// material: silence, a full-scale tone, and a tone far above full scale
// (floating point), NaN and infinite samples; the loud readings still read
// what they are up to the top of the range.
TEST(Lv2Audio, OutputsStayWithinTheirDeclaredRanges) {
    const struct {
        double amplitude;
        float momentaryAtLeast;
    } cases[] = {{0.0, -70.0f}, {1.0, -1.0f}, {6.0, 12.0f}, {1000.0, 20.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amplitude);
        lv2host::Instance plugin(kRate);
        std::vector<float> tone = testsignals::sine(997.0, c.amplitude, kRate, 4.0);
        if (c.amplitude > 100.0) {
            tone[1000] = std::numeric_limits<float>::quiet_NaN();
            tone[2000] = std::numeric_limits<float>::infinity();
        }
        plugin.feed(tone, tone);
        EXPECT_GE(plugin.get("momentary"), c.momentaryAtLeast);
        for (uint32_t port = 0; port < orlavex::lv2::kPortCount; ++port) {
            const orlavex::lv2::PortInfo& info = orlavex::lv2::portInfo(port);
            if (info.kind != orlavex::lv2::PortKind::ControlOut) continue;
            const float v = plugin.get(info.symbol);
            EXPECT_GE(v, info.min) << info.symbol;
            EXPECT_LE(v, info.max) << info.symbol;
        }
    }
}

// No peak the signal never had at a junction of the stream: a steady 100 Hz
// sine at -1.5 dBTP is broken at 13 places across one period by a pause
// (with or without a reset during it), the input disconnected for a while,
// the host deactivating and activating the plug-in, or its transport
// stopping and starting with Transport at "While playing"; half a second and
// a quarter period of the sine goes by unmeasured, or (where that can be)
// none: the true peak reads the sine's own.
TEST(Lv2Audio, JunctionsOfTheStreamAddNoPeak) {
    constexpr double kPeakDbtp = -1.5;
    const std::vector<float> tone =
        testsignals::sine(100.0, std::pow(10.0, kPeakDbtp / 20.0), kRate, 3.0);
    const uint32_t period = static_cast<uint32_t>(kRate / 100.0);
    enum class Junction { Pause, ResetInPause, InputGone, Reactivate, StopStart };
    const struct {
        Junction how;
        double lostSeconds;
    } cases[] = {{Junction::Pause, 0.5025},      {Junction::ResetInPause, 0.5025},
                 {Junction::InputGone, 0.5025},  {Junction::Reactivate, 0.0},
                 {Junction::Reactivate, 0.5025}, {Junction::StopStart, 0.0},
                 {Junction::StopStart, 0.5025}};
    for (const auto& c : cases) {
        const uint32_t lost = static_cast<uint32_t>(c.lostSeconds * kRate);
        for (uint32_t at = 2 * period; at < 3 * period; at += 37) {
            SCOPED_TRACE(testing::Message() << "junction " << static_cast<int>(c.how) << ", "
                                            << lost << " frames lost, at " << at);
            lv2host::Instance plugin(kRate);
            std::vector<float> in = tone, out(tone.size());
            if (c.how == Junction::StopStart) {
                plugin.set("transport", 2.0f);  // While playing
                plugin.sendPosition(1.0f, 0);
            }
            plugin.run(in.data(), in.data(), out.data(), out.data(), at);
            float* const gone = in.data() + at;
            switch (c.how) {
                case Junction::InputGone:
                    plugin.run(gone, nullptr, out.data(), out.data(), lost);
                    break;
                case Junction::Reactivate:
                    plugin.reactivate();
                    break;
                case Junction::StopStart:
                    plugin.sendPosition(0.0f, at);
                    plugin.run(gone, gone, out.data(), out.data(), lost);
                    plugin.sendPosition(1.0f, at + lost);
                    break;
                case Junction::Pause:
                case Junction::ResetInPause:
                    plugin.set("pause", 1.0f);
                    plugin.run(gone, gone, out.data(), out.data(), lost / 2);
                    if (c.how == Junction::ResetInPause) plugin.set("reset", 1.0f);
                    plugin.run(gone + lost / 2, gone + lost / 2, out.data(), out.data(),
                               lost - lost / 2);
                    plugin.set("reset", 0.0f);
                    plugin.set("pause", 0.0f);
                    break;
            }
            const uint32_t rest = static_cast<uint32_t>(tone.size()) - at - lost;
            plugin.run(in.data() + at + lost, in.data() + at + lost, out.data(), out.data(), rest);
            EXPECT_NEAR(plugin.get("true_peak"), kPeakDbtp, 0.02);
        }
    }
}

// PLR (EBU Tech 3343: the highest true peak minus the integrated loudness)
// and PSR (the true peak of the last 3 s minus the short-term loudness), at
// their floor while there is no reading. A short loud burst, then a quieter
// tone: PLR keeps the burst's peak, PSR sees only the last 3 s of the tone.
TEST(Lv2Readings, PlrAndPsrFollowTheirDefinition) {
    constexpr float kNone = orlavex::kRatioFloor;
    lv2host::Instance plugin(kRate);
    std::vector<float> silence(64, 0.0f), out(64);
    plugin.run(silence.data(), silence.data(), out.data(), out.data(), 64);
    EXPECT_EQ(plugin.get("plr"), kNone);
    EXPECT_EQ(plugin.get("psr"), kNone);
    // 1 kHz at 48 kHz: whole periods, so the parts join without a step.
    feedTone(plugin, -3.0, 0.2);
    feedTone(plugin, -20.0, 0.8);
    EXPECT_FLOAT_EQ(plugin.get("plr"), plugin.get("true_peak") - plugin.get("integrated"));
    EXPECT_EQ(plugin.get("psr"), kNone);  // under 3 s: no short-term loudness
    feedTone(plugin, -20.0, 4.0);

    lv2host::Instance toneOnly(kRate);
    feedTone(toneOnly, -20.0, 3.0);
    const float tonePeak = toneOnly.get("true_peak");
    EXPECT_NEAR(tonePeak, -20.0f, 0.05f);
    EXPECT_NEAR(plugin.get("true_peak"), -3.0f, 0.05f);
    const float plr = plugin.get("plr");
    EXPECT_FLOAT_EQ(plr, plugin.get("true_peak") - plugin.get("integrated"));
    EXPECT_NEAR(plugin.get("psr"), tonePeak - plugin.get("short_term"), 0.01f);
    // A sine's peak to loudness ratio is about 0 LU; the burst's peak over
    // the quieter whole is far above.
    EXPECT_NEAR(plugin.get("psr"), 0.0f, 0.2f);
    EXPECT_GT(plr, 5.0f);

    // 3 s of silence leave no short-term reading; the integrated one stays.
    const std::vector<float> quiet = testsignals::silence(kRate, 3.5);
    plugin.feed(quiet, quiet);
    EXPECT_EQ(plugin.get("psr"), kNone);
    EXPECT_FLOAT_EQ(plugin.get("plr"), plugin.get("true_peak") - plugin.get("integrated"));
    plugin.set("reset", 1.0f);
    plugin.run(silence.data(), silence.data(), out.data(), out.data(), 64);
    EXPECT_EQ(plugin.get("plr"), kNone);
    EXPECT_EQ(plugin.get("psr"), kNone);
}

// Rates the meter cannot run at are refused at instantiation, by the same
// rule as the VST 2 edition's rate changes.
TEST(Lv2Instantiation, RefusesTheRatesTheMeterCannotRunAt) {
    const double rates[] = {0.0,
                            -44100.0,
                            1000.0,
                            1000.5,
                            2000.0,
                            3000.0,
                            3500.0,
                            8000.0,
                            22050.0,
                            44100.0,
                            48000.0,
                            96000.0,
                            192000.0,
                            384000.0,
                            1e7,
                            2e7,
                            1e39,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
    for (double rate : rates) {
        const bool accepted = rate < 1e38 && orlavex::meterAcceptsRate(static_cast<float>(rate));
        lv2host::Instance plugin(rate);
        EXPECT_EQ(plugin.ok(), accepted) << rate;
    }
    EXPECT_TRUE(lv2host::Instance(44100.0).ok());
    EXPECT_FALSE(lv2host::Instance(1000.0).ok());
}

// A host that leaves control ports unconnected: defaults apply, audio passes.
TEST(Lv2Audio, UnconnectedControlPortsAreSafe) {
    lv2host::Instance plugin(kRate);
    for (uint32_t p = orlavex::lv2::PortPlatform; p < orlavex::lv2::kPortCount; ++p) {
        plugin.disconnect(orlavex::lv2::portInfo(p).symbol);
    }
    std::vector<float> tone = testsignals::sine(1000.0, 0.5, kRate, 1.0), out(tone.size());
    plugin.run(tone.data(), tone.data(), out.data(), out.data(),
               static_cast<uint32_t>(tone.size()));
    EXPECT_EQ(std::memcmp(out.data(), tone.data(), tone.size() * sizeof(float)), 0);
    // A missing input passes silence: every output frame is written.
    std::fill(out.begin(), out.end(), 0.5f);
    plugin.run(nullptr, nullptr, out.data(), out.data() + 64, 64);
    for (std::size_t k = 0; k < 128; ++k) ASSERT_EQ(out[k], 0.0f) << k;
    EXPECT_EQ(out[128], 0.5f);
}

}  // namespace
