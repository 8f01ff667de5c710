// What a host sees after it changes something: a write that is not a number
// changes nothing, and a reset announces its new status lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "vst_host.h"

using testhost::HostCall;
using testhost::Instance;

namespace {

constexpr int kStatus = orlavex::ParamStatus;
constexpr int kTpStatus = orlavex::ParamTpStatus;
constexpr std::int32_t kParams = orlavex::kParamCount;

// A NaN from the host is ignored: the parameter keeps its value, the
// platform stays, and nothing is announced.
TEST(ControlChanges, NaNWritesAreIgnored) {
    for (std::int32_t index = 0; index <= 6; ++index) {
        SCOPED_TRACE(index);
        Instance host;
        host.set(0, 8.0f / 16.0f);  // Deezer: -15 LUFS, -1 dBTP
        host.set(1, 0.3f);
        host.set(2, 0.6f);
        host.set(6, 0.7f);  // paused
        std::vector<float> before;
        for (std::int32_t i = 0; i < kParams; ++i) before.push_back(host.get(i));
        const std::string platform = host.display(0);
        host.clearCalls();
        host.set(index, std::numeric_limits<float>::quiet_NaN());
        for (std::int32_t i = 0; i < kParams; ++i) EXPECT_EQ(host.get(i), before[i]) << i;
        EXPECT_EQ(host.dispatch(effGetProgram), 8);
        EXPECT_EQ(host.display(0), platform);
        EXPECT_TRUE(host.calls().empty());
    }
}

// A reset turns both lines back to "Measuring..." and "True peak --"; like
// every change of a line it moves the serial and is announced, whether the
// Reset control or a new sample rate caused it. A reset that finds the lines
// already so changes and announces nothing for them.
TEST(ControlChanges, AResetAnnouncesItsStatusLines) {
    const std::function<void(Instance&)> resets[] = {
        [](Instance& h) { h.set(5, 1.0f); },
        [](Instance& h) { h.setSampleRate(48000.0f); },
    };
    for (const auto& reset : resets) {
        Instance host;
        host.setSampleRate(48000.0f);
        const auto tone = testhost::sine(997.0, 0.1, 48000.0, 4.0);  // -20 LUFS on Spotify
        host.feed(tone, tone);
        ASSERT_EQ(host.display(kStatus), "Turned up 6.0 dB");
        ASSERT_EQ(host.display(kTpStatus).rfind("Peaks OK, ", 0), 0u);
        const float serial = host.get(kStatus), peakSerial = host.get(kTpStatus);
        host.clearCalls();
        reset(host);
        host.emptyCallback();
        EXPECT_EQ(host.display(kStatus), "Measuring...");
        EXPECT_EQ(host.display(kTpStatus), "True peak --");
        EXPECT_NE(host.get(kStatus), serial);
        EXPECT_NE(host.get(kTpStatus), peakSerial);
        std::vector<HostCall> told;
        for (const HostCall& c : host.calls()) {
            if (c.opcode == audioMasterAutomate && (c.index == kStatus || c.index == kTpStatus))
                told.push_back(c);
        }
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[0].opt, host.get(told[0].index));
        EXPECT_EQ(told[1].opt, host.get(told[1].index));

        const float after = host.get(kStatus);
        host.clearCalls();
        reset(host);
        host.emptyCallback();
        EXPECT_EQ(host.get(kStatus), after);
        for (std::int32_t index : host.automatedIndices()) {
            EXPECT_NE(index, kStatus);
            EXPECT_NE(index, kTpStatus);
        }
    }
}

}  // namespace
