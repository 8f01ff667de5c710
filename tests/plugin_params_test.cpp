// Parameter values as a host sees them: defaults and table facts, the mapping
// of host values (snapping, clamping, lists, toggles, NaN and infinities), the
// trigger buttons, and the announcement of the controls back to the host.
// Plain values are observed the way a host does, through getParameter and the
// effGetParamDisplay texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "vst_host.h"

using testhost::HostCall;
using testhost::Instance;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Everything a host can read back: every normalized value and display text.
struct Snapshot {
    std::vector<float> norms;
    std::vector<std::string> texts;
    VstIntPtr program;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(Instance& host) {
    Snapshot s;
    for (std::int32_t i = 0; i < orlavex::kParamCount; ++i) {
        s.norms.push_back(host.get(i));
        s.texts.push_back(host.display(i));
    }
    s.program = host.dispatch(effGetProgram);
    return s;
}

// One announcement: audioMasterAutomate for controls 0..6 in order, each with
// the control's current normalized value, then one audioMasterUpdateDisplay.
void expectOneAnnouncement(Instance& host) {
    const std::vector<HostCall> calls = host.calls();
    ASSERT_EQ(calls.size(), 8u);
    for (std::int32_t i = 0; i < 7; ++i) {
        const HostCall& c = calls[static_cast<std::size_t>(i)];
        EXPECT_EQ(c.opcode, audioMasterAutomate);
        EXPECT_EQ(c.index, i);
        EXPECT_EQ(c.value, 0);
        EXPECT_TRUE(c.ptrWasNull);
        EXPECT_EQ(c.opt, host.get(i)) << "control " << i;
    }
    EXPECT_EQ(calls[7].opcode, audioMasterUpdateDisplay);
    EXPECT_EQ(calls[7].index, 0);
    EXPECT_EQ(calls[7].value, 0);
    EXPECT_TRUE(calls[7].ptrWasNull);
    EXPECT_EQ(calls[7].opt, 0.0f);
}

TEST(Params, DefaultsAndTableFacts) {
    Instance host;
    EXPECT_EQ(host.effect()->numParams, orlavex::kParamCount);
    EXPECT_EQ(host.get(0), 0.0f);
    EXPECT_EQ(host.get(1), 0.64f);
    EXPECT_EQ(host.get(2), 5.0f / 6.0f);
    EXPECT_EQ(host.display(0), "Spotify");
    EXPECT_EQ(host.display(1), "-14.0 LUFS");
    EXPECT_EQ(host.display(2), "-1.0 dBTP");
    for (std::int32_t i = 3; i <= 6; ++i) {
        EXPECT_EQ(host.get(i), 0.0f) << i;
        EXPECT_EQ(host.display(i), "Off") << i;
    }
    for (std::int32_t n = 1; n <= 60; ++n) {
        EXPECT_EQ(host.name(20 + n), "History " + std::to_string(n));
    }
    // Unitless parameters hand over the empty label, written as its NUL.
    // Units are in the value texts, so every label is the empty text.
    for (std::int32_t i : {0, 1, 2, 3, 4, 5, 6, 9, 11, 14, 15, 17, 18, 19, 80, 81}) {
        char label[24];
        std::memset(label, 'x', sizeof label);
        host.dispatch(effGetParamLabel, i, 0, label);
        EXPECT_EQ(label[0], '\0') << "parameter " << i;
    }
    // Parameter 0 lists the 17 platforms; its last item is Custom.
    host.set(0, 1.0f);
    EXPECT_EQ(host.display(0), "Custom");
    EXPECT_EQ(host.dispatch(effGetProgram), 16);
}

// What a host value becomes: the normalized value getParameter returns and
// the text of the plain value. Starts at `program`.
struct MappingCase {
    VstIntPtr program;
    std::int32_t index;
    float value;
    float norm;
    const char* text;
    bool announces;
};

TEST(Params, HostValuesMapToPlainAndNormalized) {
    const MappingCase cases[] = {
        // Target snaps to its 0.5 grid; the host keeps its own value.
        {0, 1, 0.51f, 0.51f, "-17.0 LUFS", false},  // -17.25 snapped
        {0, 1, 0.49f, 0.49f, "-17.5 LUFS", false},  // -17.75 snapped, exact half up
        {0, 1, 0.0f, 0.0f, "-30.0 LUFS", false},
        {0, 1, 1.0f, 1.0f, "-5.0 LUFS", false},
        {0, 1, 1.7f, 1.0f, "-5.0 LUFS", false},
        {0, 1, -0.5f, 0.0f, "-30.0 LUFS", false},
        {0, 1, kInf, 1.0f, "-5.0 LUFS", false},
        {0, 1, -kInf, 0.0f, "-30.0 LUFS", false},
        {0, 1, kNaN, 16.0f / 25.0f, "-14.0 LUFS", false},  // NaN: kept
        {0, 2, 1.7f, 1.0f, "0.0 dBTP", false},
        {0, 2, -0.5f, 0.0f, "-6.0 dBTP", false},
        {0, 2, 0.25f, 0.25f, "-4.5 dBTP", false},
        {0, 2, kNaN, 5.0f / 6.0f, "-1.0 dBTP", false},
        // Toggle: plain 0/1 from 0.5 up, normalized is the clamped host value.
        {0, 6, 0.3f, 0.3f, "Off", false},
        {0, 6, 0.5f, 0.5f, "On", false},
        {0, 6, 1.7f, 1.0f, "On", false},
        {0, 6, -0.5f, 0.0f, "Off", false},
        {0, 6, kInf, 1.0f, "On", false},
        {0, 6, -kInf, 0.0f, "Off", false},
        {0, 6, kNaN, 0.0f, "Off", false},  // Pause stays off
        // List: nearest item, exact half up. A new platform is stored as
        // index / 16; the current one keeps the host's value.
        {0, 0, 0.5f, 0.5f, "Deezer", true},
        {0, 0, 0.49f, 0.5f, "Deezer", true},
        {0, 0, 0.03f, 0.03f, "Spotify", false},
        {0, 0, 15.5f / 16.0f, 1.0f, "Custom", true},
        {0, 0, 1.7f, 1.0f, "Custom", true},
        {0, 0, kInf, 1.0f, "Custom", true},
        {0, 0, -0.5f, 0.0f, "Spotify", false},
        {8, 0, -kInf, 0.0f, "Spotify", true},
        {8, 0, kNaN, 0.5f, "Deezer", false},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "program " << c.program << " set(" << c.index << ", " << c.value << ")");
        Instance host;
        host.dispatch(effSetProgram, 0, c.program);
        host.clearCalls();
        host.set(c.index, c.value);
        EXPECT_EQ(host.get(c.index), c.norm);
        EXPECT_EQ(host.display(c.index), c.text);
        if (c.announces) {
            expectOneAnnouncement(host);
        } else {
            EXPECT_TRUE(host.calls().empty());
        }
    }
}

TEST(Params, NewPlatformAnnouncesTheSevenControlsThenUpdatesDisplay) {
    Instance host;
    host.set(6, 0.7f);  // Pause on; announced with the host's own value
    host.clearCalls();
    host.set(0, 0.5f);
    EXPECT_EQ(host.dispatch(effGetProgram), 8);
    EXPECT_EQ(host.display(1), "-15.0 LUFS");
    EXPECT_EQ(host.display(2), "-1.0 dBTP");
    const std::vector<HostCall> calls = host.calls();
    const float expectedOpt[7] = {0.5f, 15.0f / 25.0f, 5.0f / 6.0f, 0.0f, 0.0f, 0.0f, 0.7f};
    ASSERT_EQ(calls.size(), 8u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(calls[i].opcode, audioMasterAutomate);
        EXPECT_EQ(calls[i].index, static_cast<std::int32_t>(i));
        EXPECT_EQ(calls[i].value, 0);
        EXPECT_TRUE(calls[i].ptrWasNull);
        EXPECT_EQ(calls[i].opt, expectedOpt[i]) << "control " << i;
    }
    EXPECT_EQ(calls[7].opcode, audioMasterUpdateDisplay);
    EXPECT_EQ(calls[7].index, 0);
    EXPECT_EQ(calls[7].value, 0);
    EXPECT_TRUE(calls[7].ptrWasNull);
    EXPECT_EQ(calls[7].opt, 0.0f);
}

// Which host requests announce the controls, which store silently and which
// change nothing at all.
enum class Outcome { Announces, StoresSilently, ChangesNothing };

struct RequestCase {
    const char* what;
    std::function<void(Instance&)> request;
    Outcome outcome;
};

TEST(Params, WhatIsAnnouncedAndWhatIsIgnored) {
    const auto set = [](std::int32_t index, float value) {
        return [=](Instance& h) { h.set(index, value); };
    };
    const auto program = [](VstIntPtr value) {
        return [=](Instance& h) { h.dispatch(effSetProgram, 0, value); };
    };
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const RequestCase cases[] = {
        {"new platform", set(0, 0.5f), Outcome::Announces},
        {"Prev press", set(3, 1.0f), Outcome::Announces},
        {"Next press", set(4, 1.0f), Outcome::Announces},
        {"Reset press", set(5, 1.0f), Outcome::Announces},
        {"other program", program(5), Outcome::Announces},
        {"current program", program(0), Outcome::ChangesNothing},
        {"Target", set(1, 0.3f), Outcome::StoresSilently},
        {"TP Ceiling", set(2, 0.3f), Outcome::StoresSilently},
        {"Pause", set(6, 1.0f), Outcome::StoresSilently},
        {"current platform, other value", set(0, 0.02f), Outcome::StoresSilently},
        {"current platform, same value", set(0, 0.0f), Outcome::ChangesNothing},
        {"Next release", set(4, 0.0f), Outcome::ChangesNothing},
        {"Next below press", set(4, 0.49f), Outcome::ChangesNothing},
        {"Next -1", set(4, -1.0f), Outcome::ChangesNothing},
        {"Next -inf", set(4, -kInf), Outcome::ChangesNothing},
        {"Next NaN", set(4, kNaN), Outcome::ChangesNothing},
        {"Reset NaN", set(5, kNaN), Outcome::ChangesNothing},
        {"Momentary", set(7, 0.9f), Outcome::ChangesNothing},
        {"Range", set(10, 0.5f), Outcome::ChangesNothing},
        {"History 60", set(80, 0.5f), Outcome::ChangesNothing},
        {"Meter NaN", set(9, kNaN), Outcome::ChangesNothing},
        {"index past the end", set(orlavex::kParamCount, 0.5f), Outcome::ChangesNothing},
        {"index -1", set(-1, 0.5f), Outcome::ChangesNothing},
        {"index INT32_MIN", set(kMin, 1.0f), Outcome::ChangesNothing},
        {"index INT32_MAX", set(kMax, kNaN), Outcome::ChangesNothing},
        {"program past the end", program(orlavex::kPlatformCount), Outcome::ChangesNothing},
        {"program -1", program(-1), Outcome::ChangesNothing},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.what);
        Instance host;
        host.set(6, 0.3f);  // a value the requests must not disturb
        const Snapshot before = snapshot(host);
        host.clearCalls();
        c.request(host);
        switch (c.outcome) {
            case Outcome::Announces:
                expectOneAnnouncement(host);
                break;
            case Outcome::StoresSilently:
                EXPECT_TRUE(host.calls().empty());
                EXPECT_NE(snapshot(host), before);
                EXPECT_EQ(host.dispatch(effGetProgram), 0);
                break;
            case Outcome::ChangesNothing:
                EXPECT_TRUE(host.calls().empty());
                EXPECT_EQ(snapshot(host), before);
                break;
        }
        for (std::int32_t index : {orlavex::kParamCount, -1, kMin, kMax})
            EXPECT_EQ(host.get(index), 0.0f);
    }
}

// A press acts once and falls back to 0; the platform steps wrap around.
// Custom (16) keeps the user's Target and TP Ceiling.
struct PressCase {
    VstIntPtr program;
    std::int32_t index;
    float value;
    VstIntPtr expectedProgram;
    const char* target;
    const char* ceiling;
};

TEST(Params, TriggerPressesActOnceAndFallBack) {
    const PressCase cases[] = {
        {0, 4, 1.0f, 1, "-11.0 LUFS", "-1.0 dBTP"},   // Spotify -> Spotify Loud
        {16, 4, 1.0f, 0, "-14.0 LUFS", "-1.0 dBTP"},  // Custom -> Spotify, preset re-applied
        {0, 3, 1.0f, 16, "-20.0 LUFS", "-4.5 dBTP"},  // Spotify -> Custom keeps user values
        {5, 3, 1.0f, 4, "-14.0 LUFS", "-1.0 dBTP"},   // Amazon Music -> YouTube
        {15, 4, 1.0f, 16, "-20.0 LUFS", "-4.5 dBTP"},
        {0, 4, 0.5f, 1, "-11.0 LUFS", "-1.0 dBTP"},  // 0.5 is a press
        {0, 4, 7.0f, 1, "-11.0 LUFS", "-1.0 dBTP"},  // above 1 too
        {0, 4, kInf, 1, "-11.0 LUFS", "-1.0 dBTP"},
        {3, 5, 1.0f, 3, "-20.0 LUFS", "-4.5 dBTP"},  // Reset leaves the platform alone
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "program " << c.program << " set(" << c.index << ", " << c.value << ")");
        Instance host;
        host.dispatch(effSetProgram, 0, c.program);
        host.set(1, 0.4f);   // user Target -20
        host.set(2, 0.25f);  // user TP Ceiling -4.5
        host.clearCalls();
        host.set(c.index, c.value);
        EXPECT_EQ(host.dispatch(effGetProgram), c.expectedProgram);
        EXPECT_EQ(host.get(0), static_cast<float>(c.expectedProgram) / 16.0f);
        EXPECT_EQ(host.display(1), c.target);
        EXPECT_EQ(host.display(2), c.ceiling);
        EXPECT_EQ(host.get(c.index), 0.0f);
        EXPECT_EQ(host.display(c.index), "Off");
        expectOneAnnouncement(host);
    }
}

// A slider dragged across 0.5 is one press however many values it sends on
// the way; going back below 0.5 and up again is a second press, and so is the
// same value sent again (a button that sends only presses).
TEST(Params, ADragAcrossTheMiddlePressesOnce) {
    const struct {
        std::vector<float> values;
        std::int32_t steps;
    } cases[] = {
        {{0.1f, 0.3f, 0.55f, 0.7f, 0.9f, 1.0f}, 1},
        {{0.6f, 0.8f, 0.95f, 0.8f, 0.7f}, 1},
        {{0.6f, 0.8f, 0.4f, 0.2f, 0.7f, 0.9f}, 2},
        {{0.6f, 0.3f, 0.6f, 0.3f, 0.6f}, 3},
        // Audacity sends the last value of a drag twice.
        {{0.4f, 0.52f, 0.8f, 0.97f, 0.97f}, 1},
        // Ardour's switch sends only 1, each time after the plug-in told it 0.
        {{1.0f, 1.0f, 1.0f}, 3},
    };
    for (const auto& c : cases) {
        for (const std::int32_t trigger : {3, 4}) {
            // Audacity 3.2 sets every announced value again at once, from
            // inside audioMasterAutomate: the trigger's fall-back to 0 too.
            for (const bool echoes : {false, true}) {
                Instance host;
                if (echoes) {
                    host.onCall = [](Instance& h, const HostCall& call) {
                        if (call.opcode == audioMasterAutomate) h.set(call.index, call.opt);
                    };
                }
                for (float v : c.values) host.set(trigger, v);
                const std::int32_t expected = trigger == 4 ? c.steps : 17 - c.steps;
                EXPECT_EQ(host.dispatch(effGetProgram), expected)
                    << "trigger " << trigger << ", " << c.values.size() << " values"
                    << (echoes ? ", echoing host" : "");
                EXPECT_EQ(host.get(trigger), 0.0f);
            }
        }
    }
}

// Presses without a release in between each act: 17 steps come full circle.
TEST(Params, ConsecutivePressesEachStep) {
    for (const std::int32_t trigger : {3, 4}) {
        SCOPED_TRACE(trigger);
        Instance host;
        for (std::int32_t step = 1; step <= 17; ++step) {
            host.set(trigger, 1.0f);
            const std::int32_t expected = trigger == 4 ? step % 17 : (17 - step) % 17;
            EXPECT_EQ(host.dispatch(effGetProgram), expected) << "step " << step;
        }
        EXPECT_EQ(host.calls().size(), 17u * 8u);
    }
}

// A press that arrives while the controls are being announced is stored as
// held: no action, no nested announcement. A held button ignores presses
// until it is released.
TEST(Params, PressDuringAnnouncementIsHeldUntilReleased) {
    Instance host;
    bool pressed = false;
    host.onCall = [&pressed](Instance& h, const HostCall& c) {
        if (c.opcode == audioMasterAutomate && c.index == 0 && !pressed) {
            pressed = true;
            h.set(4, 1.0f);
            h.set(3, 1.0f);
        }
    };
    host.set(4, 1.0f);
    EXPECT_EQ(host.dispatch(effGetProgram), 1);
    const std::vector<HostCall> calls = host.calls();
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[3].opt, 1.0f);  // announced while held
    EXPECT_EQ(calls[4].opt, 1.0f);
    for (std::int32_t trigger : {3, 4}) {
        EXPECT_EQ(host.get(trigger), 1.0f);
        EXPECT_EQ(host.display(trigger), "On");
    }
    host.onCall = nullptr;
    host.clearCalls();

    host.set(4, 1.0f);  // held: ignored
    EXPECT_EQ(host.dispatch(effGetProgram), 1);
    EXPECT_EQ(host.get(4), 1.0f);
    EXPECT_TRUE(host.calls().empty());
    host.set(4, 0.2f);  // release
    EXPECT_EQ(host.get(4), 0.0f);
    EXPECT_EQ(host.display(4), "Off");
    EXPECT_TRUE(host.calls().empty());
    host.set(4, 1.0f);  // acts again
    EXPECT_EQ(host.dispatch(effGetProgram), 2);
    expectOneAnnouncement(host);

    host.clearCalls();
    host.set(3, -3.0f);
    host.set(3, 1.0f);
    EXPECT_EQ(host.dispatch(effGetProgram), 1);
    expectOneAnnouncement(host);
}

// A host that writes parameters back from inside audioMasterAutomate (echoing
// the announced values, moving Target, choosing another platform): the values
// are stored, but the platform stays put and nothing is announced again,
// except that afterwards Platform shows the platform in force and the host
// is told so once.
TEST(Params, SetParameterInsideAutomateIsStoredWithoutNesting) {
    Instance host;
    host.onCall = [](Instance& h, const HostCall& c) {
        if (c.opcode != audioMasterAutomate) return;
        if (c.index == 0) {
            h.set(0, 0.75f);
        } else {
            h.set(c.index, c.index == 1 ? 0.2f : c.opt);
        }
    };
    host.set(4, 1.0f);
    const std::vector<HostCall> calls = host.calls();
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[1].opt, 19.0f / 25.0f);  // Spotify Loud's -11, before the move
    EXPECT_EQ(calls[7].opcode, audioMasterUpdateDisplay);
    EXPECT_EQ(calls[8].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[8].index, 0);
    EXPECT_EQ(calls[8].opt, 1.0f / 16.0f);
    EXPECT_EQ(host.dispatch(effGetProgram), 1);
    EXPECT_EQ(host.get(0), 1.0f / 16.0f);
    EXPECT_EQ(host.display(0), "Spotify Loud");
    EXPECT_EQ(host.get(1), 0.2f);
    EXPECT_EQ(host.display(1), "-25.0 LUFS");
    EXPECT_EQ(host.display(2), "-1.0 dBTP");
    EXPECT_EQ(host.get(4), 0.0f);
}

// A program change from inside audioMasterAutomate selects the platform but
// does not start a second announcement.
TEST(Params, ProgramChangeInsideAutomateDoesNotNest) {
    Instance host;
    bool changed = false;
    host.onCall = [&changed](Instance& h, const HostCall& c) {
        if (c.opcode == audioMasterAutomate && !changed) {
            changed = true;
            h.dispatch(effSetProgram, 0, 3);
        }
    };
    host.set(0, 0.5f);
    EXPECT_EQ(host.dispatch(effGetProgram), 3);
    EXPECT_EQ(host.display(1), "-16.0 LUFS");
    const std::vector<HostCall> calls = host.calls();
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[1].opt, 14.0f / 25.0f);  // read after the inner change
}

// Without a host callback every control still takes effect.
TEST(Params, NullHostCallbackStillAppliesEveryControl) {
    Instance host(false);
    host.set(0, 0.5f);
    EXPECT_EQ(host.dispatch(effGetProgram), 8);
    EXPECT_EQ(host.display(1), "-15.0 LUFS");
    host.set(4, 1.0f);
    EXPECT_EQ(host.display(0), "SoundCloud");
    EXPECT_EQ(host.get(4), 0.0f);
    host.set(3, 1.0f);
    host.set(3, 1.0f);
    EXPECT_EQ(host.display(0), "Tidal Audiophile");
    host.dispatch(effSetProgram, 0, 5);
    EXPECT_EQ(host.display(0), "Amazon Music");
    EXPECT_EQ(host.display(2), "-2.0 dBTP");
    host.set(1, 0.0f);
    host.set(2, 1.0f);
    EXPECT_EQ(host.display(1), "-30.0 LUFS");
    EXPECT_EQ(host.display(2), "0.0 dBTP");

    const auto tone = testhost::sine(997.0, 0.1, 44100.0, 1.0);
    host.feed(tone, tone);
    EXPECT_NE(host.display(9), "-inf LUFS");
    host.set(5, 1.0f);
    EXPECT_EQ(host.get(5), 0.0f);
    host.emptyCallback();
    EXPECT_EQ(host.display(9), "-inf LUFS");

    host.set(6, 1.0f);
    EXPECT_EQ(host.display(6), "On");
    EXPECT_TRUE(host.calls().empty());
}

}  // namespace
