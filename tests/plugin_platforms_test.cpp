// The 17 platform presets as a host sees them: as programs and as the items
// of the Platform parameter, with the Target and TP Ceiling they bring.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vst_host.h"

using testhost::Instance;

namespace {

struct Preset {
    const char* name;
    float target;   // LUFS
    float ceiling;  // dBTP
    const char* targetText;
    const char* ceilingText;
};

constexpr Preset kPresets[orlavex::kPlatformCount] = {
    {"Spotify", -14.0f, -1.0f, "-14.0 LUFS", "-1.0 dBTP"},
    {"Spotify Loud", -11.0f, -1.0f, "-11.0 LUFS", "-1.0 dBTP"},
    {"Spotify Quiet", -19.0f, -1.0f, "-19.0 LUFS", "-1.0 dBTP"},
    {"Apple Music", -16.0f, -1.0f, "-16.0 LUFS", "-1.0 dBTP"},
    {"YouTube / YT Music", -14.0f, -1.0f, "-14.0 LUFS", "-1.0 dBTP"},
    {"Amazon Music", -14.0f, -2.0f, "-14.0 LUFS", "-2.0 dBTP"},
    {"Tidal", -14.0f, -1.0f, "-14.0 LUFS", "-1.0 dBTP"},
    {"Tidal Audiophile", -18.0f, -1.0f, "-18.0 LUFS", "-1.0 dBTP"},
    {"Deezer", -15.0f, -1.0f, "-15.0 LUFS", "-1.0 dBTP"},
    {"SoundCloud", -14.0f, -1.0f, "-14.0 LUFS", "-1.0 dBTP"},
    {"TikTok / IG Reels", -10.5f, -1.0f, "-10.5 LUFS", "-1.0 dBTP"},
    {"Apple Podcasts", -16.0f, -1.0f, "-16.0 LUFS", "-1.0 dBTP"},
    {"Spotify Podcasts", -14.0f, -1.0f, "-14.0 LUFS", "-1.0 dBTP"},
    {"Broadcast EBU R128", -23.0f, -1.0f, "-23.0 LUFS", "-1.0 dBTP"},
    {"US TV ATSC A/85", -24.0f, -2.0f, "-24.0 LUFS", "-2.0 dBTP"},
    {"CD / Club Master", -9.0f, -0.3f, "-9.0 LUFS", "-0.3 dBTP"},
    // Custom applies nothing: the user's Target -20 and TP Ceiling -4.5 stay.
    {"Custom", -20.0f, -4.5f, "-20.0 LUFS", "-4.5 dBTP"},
};

// Each platform, chosen as a program and as an item of parameter 0, gives the
// same platform, name, Target and TP Ceiling.
TEST(Platforms, EveryPresetAsProgramAndAsListItem) {
    for (std::int32_t k = 0; k < orlavex::kPlatformCount; ++k) {
        const Preset& p = kPresets[k];
        SCOPED_TRACE(p.name);
        for (const bool asProgram : {true, false}) {
            Instance host;
            host.dispatch(effSetProgram, 0, (k + 1) % orlavex::kPlatformCount);  // start elsewhere
            host.set(1, 0.4f);                                                   // user Target -20
            host.set(2, 0.25f);  // user TP Ceiling -4.5
            if (asProgram) {
                host.dispatch(effSetProgram, 0, k);
            } else {
                host.set(0, static_cast<float>(k) / 16.0f);
            }
            EXPECT_EQ(host.dispatch(effGetProgram), k);
            EXPECT_EQ(host.get(0), static_cast<float>(k) / 16.0f);
            EXPECT_EQ(host.display(0), p.name);
            EXPECT_EQ(host.display(1), p.targetText);
            EXPECT_EQ(host.display(2), p.ceilingText);
            if (k != 16) {
                EXPECT_EQ(host.get(1), (p.target + 30.0f) / 25.0f);
                EXPECT_EQ(host.get(2), (p.ceiling + 6.0f) / 6.0f);
            }
            char name[32] = {};
            host.dispatch(effGetProgramName, 0, 0, name);
            EXPECT_EQ(std::string(name), p.name);
        }
    }
}

TEST(Platforms, ProgramNamesByIndex) {
    Instance host;
    for (std::int32_t k = 0; k < orlavex::kPlatformCount; ++k) {
        char name[32] = {};
        EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, k, 0, name), 1);
        EXPECT_EQ(std::string(name), kPresets[k].name);
    }
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, 16, 0, nullptr), 1);
    for (const std::int32_t bad : {orlavex::kPlatformCount, -1}) {
        char name[32] = {};
        EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, bad, 0, name), 0);
        EXPECT_EQ(name[0], '\0');
    }
}

// Amazon Music through the host, then the user's own Target and TP Ceiling:
// choosing the current platform again through parameter 0 keeps them, the
// program opcode re-applies the preset, Custom keeps them.
TEST(Platforms, SelectingAgainAndCustom) {
    Instance host;
    host.dispatch(effSetProgram, 0, 5);
    EXPECT_EQ(host.get(0), 0.3125f);
    EXPECT_EQ(host.get(1), 0.64f);
    EXPECT_EQ(host.get(2), (-2.0f + 6.0f) / 6.0f);
    EXPECT_EQ(host.display(0), "Amazon Music");
    EXPECT_EQ(host.display(1), "-14.0 LUFS");
    EXPECT_EQ(host.display(2), "-2.0 dBTP");

    host.set(1, 0.4f);
    host.set(2, 0.25f);
    host.clearCalls();
    host.set(0, 0.33f);  // still item 5
    EXPECT_EQ(host.get(0), 0.33f);
    EXPECT_EQ(host.display(1), "-20.0 LUFS");
    EXPECT_EQ(host.display(2), "-4.5 dBTP");
    EXPECT_TRUE(host.calls().empty());

    // The program in force, like the platform in force, is no change.
    host.dispatch(effSetProgram, 0, 5);
    EXPECT_EQ(host.get(0), 0.33f);
    EXPECT_EQ(host.display(1), "-20.0 LUFS");
    EXPECT_EQ(host.display(2), "-4.5 dBTP");
    EXPECT_TRUE(host.calls().empty());
    // Another program applies its own values.
    host.dispatch(effSetProgram, 0, 4);
    host.dispatch(effSetProgram, 0, 5);
    EXPECT_EQ(host.get(0), 0.3125f);
    EXPECT_EQ(host.get(1), 0.64f);
    EXPECT_EQ(host.display(1), "-14.0 LUFS");
    EXPECT_EQ(host.display(2), "-2.0 dBTP");

    host.set(1, 0.4f);
    host.dispatch(effSetProgram, 0, 16);
    EXPECT_EQ(host.display(0), "Custom");
    EXPECT_EQ(host.get(0), 1.0f);
    EXPECT_EQ(host.get(1), 0.4f);
    EXPECT_EQ(host.display(1), "-20.0 LUFS");
    EXPECT_EQ(host.display(2), "-2.0 dBTP");
}

}  // namespace
