// The dispatcher as a host sees it: identity, capability, program and text
// opcodes, out-of-range requests and the sample-rate opcode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "vst_host.h"

using testhost::Instance;

namespace {

// Fill byte for the text buffers; as it is not zero, even a lone terminator written by the plug-in
// shows up.
constexpr unsigned char kCanary = 0xA5;

// One request and its expected answer. With a buffer and a null text, the buffer must come back
// untouched; with a text, the plug-in must have written exactly that string and its terminator.
struct OpcodeCase {
    std::int32_t opcode;
    std::int32_t index;
    VstIntPtr value;
    bool withBuffer;
    VstIntPtr result;
    const char* text;  // expected text, or null when nothing may be written
};

// Every answer the host can get without changing anything.
const OpcodeCase kOpcodeCases[] = {
    {effOpen, 0, 0, false, 0, nullptr},
    {effGetProgram, 0, 0, false, 0, nullptr},
    {effGetEffectName, 0, 0, true, 1, "Orlavex"},
    {effGetEffectName, 0, 0, false, 1, nullptr},
    {effGetVendorString, 0, 0, true, 1, "Kestrowyn"},
    {effGetVendorString, 0, 0, false, 1, nullptr},
    {effGetProductString, 0, 0, true, 1, "Orlavex"},
    {effGetProductString, 0, 0, false, 1, nullptr},
    {effGetVendorVersion, 0, 0, false, 1004, nullptr},
    {effGetVstVersion, 0, 0, false, 2400, nullptr},
    {effGetPlugCategory, 0, 0, false, 1, nullptr},
    {effGetProgramName, 0, 0, true, 0, "Spotify"},
    {effGetProgramName, 0, 0, false, 0, nullptr},
    {effGetProgramNameIndexed, 16, 0, true, 1, "Custom"},
    {effGetProgramNameIndexed, 16, 0, false, 1, nullptr},
    {effGetProgramNameIndexed, 4, 0, true, 1, "YouTube / YT Music"},
    {effGetProgramNameIndexed, orlavex::kPlatformCount, 0, true, 0, nullptr},
    {effGetProgramNameIndexed, -1, 0, true, 0, nullptr},
    {effGetParamName, 0, 0, true, 0, "Platform"},
    {effGetParamName, 80, 0, true, 0, "History 60"},
    {effGetParamName, orlavex::kParamCount, 0, true, 0, nullptr},
    {effGetParamName, -1, 0, true, 0, nullptr},
    {effGetParamName, 0, 0, false, 0, nullptr},
    {effGetParamLabel, 15, 0, true, 0, ""},  // the unit is in the value text
    {effGetParamLabel, 6, 0, true, 0, ""},
    {effGetParamLabel, orlavex::kParamCount, 0, true, 0, nullptr},
    {effGetParamLabel, -1, 0, true, 0, nullptr},
    {effGetParamDisplay, 1, 0, true, 0, "-14.0 LUFS"},
    {effGetParamDisplay, orlavex::kParamCount, 0, true, 0, nullptr},
    {effGetParamDisplay, -1, 0, true, 0, nullptr},
    {effGetParamDisplay, 7, 0, false, 0, nullptr},
    {effSetProcessPrecision, 0, 0, false, 1, nullptr},
    {effSetProcessPrecision, 0, 1, false, 0, nullptr},
    {effSetProcessPrecision, 0, 2, false, 0, nullptr},
    {effCanDo, 0, 0, false, 0, nullptr},
    {effMainsChanged, 0, 0, false, 0, nullptr},
    {effMainsChanged, 0, 1, false, 0, nullptr},
    {effSetBlockSize, 0, 512, false, 0, nullptr},
    {effSetProgramName, 0, 0, true, 0, nullptr},
    {9999, 0, 0, false, 0, nullptr},
};

// One instance answers all rows in turn, so a row that changed the state could upset later rows as
// well as the checks after the loop.
TEST(Dispatcher, OpcodeAnswers) {
    Instance host;
    for (const OpcodeCase& c : kOpcodeCases) {
        unsigned char buffer[64];
        std::memset(buffer, kCanary, sizeof buffer);
        // This opcode reads the buffer instead of filling it, so it gets a valid string: seven
        // letters and the terminator, in bytes 0 to 7.
        if (c.opcode == effSetProgramName) std::memcpy(buffer, "Renamed", 8);
        // Taken after the copy above, because for that row the first byte is the R of the name and
        // no longer the canary.
        const unsigned char before = buffer[0];
        const VstIntPtr result =
            host.dispatch(c.opcode, c.index, c.value, c.withBuffer ? buffer : nullptr);
        EXPECT_EQ(result, c.result) << "opcode " << c.opcode << " index " << c.index;
        if (c.text != nullptr) {
            EXPECT_STREQ(reinterpret_cast<const char*>(buffer), c.text) << "opcode " << c.opcode;
        } else if (c.withBuffer) {
            EXPECT_EQ(buffer[0], before) << "opcode " << c.opcode << " index " << c.index;
            // Byte 9 lies beyond the copied name, so it still holds the canary in every row that
            // expects no text.
            EXPECT_EQ(buffer[9], kCanary) << "opcode " << c.opcode << " index " << c.index;
        }
    }
    // None of them changed the instance or called the host.
    EXPECT_EQ(host.dispatch(effGetProgram), 0);
    EXPECT_EQ(host.display(0), "Spotify");
    EXPECT_TRUE(host.calls().empty());
}

TEST(Dispatcher, OnlyThePlatformTargetCeilingPauseAndTransportCanBeAutomated) {
    Instance host;
    // Starting at -2 makes negative indices answer 0 too. Reset, index 5, must also answer 0
    // although a host can set it.
    for (std::int32_t index = -2; index <= 86; ++index) {
        const bool automatable =
            index == 0 || index == 1 || index == 2 || index == 6 || index == 82;
        EXPECT_EQ(host.dispatch(effCanBeAutomated, index), automatable ? 1 : 0) << index;
    }
}

TEST(Dispatcher, ProgramFiveSelectsAmazonMusicAndAnnouncesTheControls) {
    Instance host;
    // The program number travels in the value argument; the index stays 0.
    EXPECT_EQ(host.dispatch(effSetProgram, 0, 5), 0);
    EXPECT_EQ(host.dispatch(effGetProgram), 5);
    char name[32];
    host.dispatch(effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "Amazon Music");
    EXPECT_EQ(host.display(1), "-14.0 LUFS");
    EXPECT_EQ(host.display(2), "-2.0 dBTP");

    const std::vector<testhost::HostCall> calls = host.calls();
    // One automate call for each of the parameters 0 to 6, in index order and carrying the value
    // now in force, then a single display update. Parameters that answer 0 to effCanBeAutomated,
    // such as 3, 4 and 5, are announced as well.
    ASSERT_EQ(calls.size(), 8u);
    for (std::int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(calls[static_cast<std::size_t>(i)].opcode, audioMasterAutomate);
        EXPECT_EQ(calls[static_cast<std::size_t>(i)].index, i);
        EXPECT_EQ(calls[static_cast<std::size_t>(i)].opt, host.get(i)) << i;
    }
    EXPECT_EQ(calls[7].opcode, audioMasterUpdateDisplay);

    // The program in force again is no change: the user's Target stays and
    // nothing is announced.
    host.set(1, 0.4f);
    host.clearCalls();
    host.dispatch(effSetProgram, 0, 5);
    // 0.4 on the Target range is -30 + 25 * 0.4 = -20; had the preset been applied again, this
    // would read -14.0.
    EXPECT_EQ(host.display(1), "-20.0 LUFS");
    EXPECT_TRUE(host.calls().empty());
}

TEST(Dispatcher, OutOfRangeProgramsChangeNothing) {
    // The first number past the end, a negative one, and 1 << 20, whose low 16 bits are zero: cut
    // to a narrower integer it would pass for program 0.
    for (VstIntPtr program :
         {VstIntPtr{orlavex::kPlatformCount}, VstIntPtr{-1}, VstIntPtr{1} << 20}) {
        Instance host;
        // Starting from program 3 makes a fall back to program 0 visible.
        host.dispatch(effSetProgram, 0, 3);
        host.set(1, 0.0f);  // Target moved away from the preset's
        host.clearCalls();
        std::vector<float> before;
        for (std::int32_t i = 0; i < 7; ++i) before.push_back(host.get(i));
        EXPECT_EQ(host.dispatch(effSetProgram, 0, program), 0);
        EXPECT_EQ(host.dispatch(effGetProgram), 3) << program;
        for (std::int32_t i = 0; i < 7; ++i) EXPECT_EQ(host.get(i), before[std::size_t(i)]) << i;
        EXPECT_TRUE(host.calls().empty()) << program;
    }
}

// Switching the plug-in off and on does not by itself clear the measurement.
TEST(Dispatcher, MainsChangedKeepsTheMeasurement) {
    Instance host;
    const auto tone = testhost::sine(997.0, 0.1, 44100.0, 1.0);
    host.feed(tone, tone);
    const float momentary = host.get(7);
    host.dispatch(effMainsChanged, 0, 0);
    host.dispatch(effMainsChanged, 0, 1);
    // A reset requested through a parameter is seen after the next callback, so one is run before
    // reading; a reset left pending by the switch would show here.
    host.emptyCallback();
    EXPECT_EQ(host.get(7), momentary);
    // Guards the comparison above, which would also hold if nothing had been measured in the first
    // place.
    EXPECT_NE(host.display(7), "-inf LUFS");
}

// Seconds measured, from the Time output.
float seconds(Instance& host) {
    return host.plain(orlavex::ParamTime);
}

// A block lasts `blockFrames` frames when 10 of them make the first second.
void expectBlockLength(Instance& host, std::int32_t blockFrames, const char* what) {
    // One frame short of ten blocks. For 4800 frames that is 47999, which must still read 0 s; the
    // single frame fed below makes it 48000 and 1 s. A block one frame shorter would reach the
    // second at 47990, one longer not before 48010. The measurement must be empty on entry, since
    // blocks already counted would bring the second forward.
    const std::vector<float> frames(static_cast<std::size_t>(10 * blockFrames - 1), 0.01f);
    host.feed(frames, frames, 512);
    EXPECT_EQ(seconds(host), 0.0f) << what;
    const std::vector<float> one(1, 0.01f);
    host.feed(one, one);
    EXPECT_EQ(seconds(host), 1.0f) << what;
}

TEST(Dispatcher, AcceptedSampleRatesResetAndSetTheBlockLength) {
    struct RateCase {
        float rate;
        std::int32_t blockFrames;
    };
    // A block is a tenth of the rate, with halves rounded up: 3365 gives 336.5 and so 337, 11025
    // gives 1102.5 and so 1103. 3365 also sits just above the lowest rate accepted.
    const RateCase cases[] = {{48000.0f, 4800}, {3365.0f, 337}, {11025.0f, 1103}};
    for (const RateCase& c : cases) {
        Instance host;
        const auto tone = testhost::sine(997.0, 0.1, 44100.0, 1.5);
        host.feed(tone, tone);
        // Time counts whole seconds, so 1.5 s reads 1. The other half second is five blocks
        // towards the next one, which the new rate must drop too, or the block length check would
        // reach its second early.
        ASSERT_EQ(seconds(host), 1.0f);
        host.setSampleRate(c.rate);
        // Read without a callback in between: an accepted rate clears the outputs at once.
        EXPECT_EQ(host.display(7), "-inf LUFS") << c.rate;
        EXPECT_EQ(seconds(host), 0.0f) << c.rate;
        expectBlockLength(host, c.blockFrames, "after an accepted rate");
    }
}

TEST(Dispatcher, TheSameRateTwiceResetsTwice) {
    Instance host;
    host.setSampleRate(48000.0f);
    const auto tone = testhost::sine(997.0, 0.1, 48000.0, 1.5);
    host.feed(tone, tone);
    ASSERT_NE(host.display(7), "-inf LUFS");
    // The rate already in force must still reset; skipping an unchanged rate would leave the old
    // reading here.
    host.setSampleRate(48000.0f);
    EXPECT_EQ(host.display(7), "-inf LUFS");
    // Measures again so that the second reset has something to clear.
    host.feed(tone, tone);
    ASSERT_NE(host.display(7), "-inf LUFS");
    host.setSampleRate(48000.0f);
    EXPECT_EQ(host.display(7), "-inf LUFS");
    EXPECT_EQ(seconds(host), 0.0f);
}

// Rates at or below 1000 Hz, too low for a stable K-weighting (below about
// 3364 Hz), not finite or above 10 MHz (where a block length would
// overflow) leave the measurement and the block length alone.
TEST(Dispatcher, RefusedSampleRatesChangeNothing) {
    const float refused[] = {1000.0f,
                             999.0f,
                             1000.5f,
                             3363.0f,
                             -44100.0f,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             2.0e7f,
                             std::numeric_limits<float>::max()};
    for (float rate : refused) {
        Instance host;
        // Half a second is long enough for a momentary reading, which the refused rate must then
        // leave as it was.
        const auto tone = testhost::sine(997.0, 0.1, 44100.0, 0.5);
        host.feed(tone, tone);
        const float momentary = host.get(7);
        host.setSampleRate(rate);
        EXPECT_EQ(host.get(7), momentary) << rate;
        host.set(5, 1.0f);  // Reset keeps the block length: a clean second at the old one
        // Carries out the reset requested above. Without it the five blocks already measured would
        // count, and the second would be complete after five more.
        host.emptyCallback();
        // No rate was accepted in this test, so the block is a tenth of the initial 44100 Hz. Had
        // 3363 been taken, blocks of about 336 frames would fill the second long before 44099
        // frames.
        expectBlockLength(host, 4410, "after a refused rate");
    }
}

}  // namespace
