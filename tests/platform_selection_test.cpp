// Platform selections that overtake one another, interleaved
// deterministically through the selection's hook instead of threads.
#include "params/platform_selection.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orlavex;

namespace {

// Platforms whose targets and ceilings both differ.
constexpr int32_t kFirst = 5;   // -14 LUFS, -2 dBTP
constexpr int32_t kSecond = 7;  // -18 LUFS, -1 dBTP

std::unique_ptr<ParamState> freshParams() {
    return std::make_unique<ParamState>();
}

bool ofOnePlatform(const ParamState& params, int32_t platform) {
    return params.platformIndex.load() == platform &&
           params.plainValues[ParamPlatform].load() == static_cast<float>(platform) &&
           params.plainValues[ParamTarget].load() == platformPresets[platform].target &&
           params.plainValues[ParamCeiling].load() == platformPresets[platform].ceiling;
}

// A second selection lands entirely inside the first one's writes: the first
// writes again for the platform in force, so all three values are the
// second platform's (one round only would leave the first one's target and
// ceiling beside the second's Platform).
TEST(PlatformSelection, AnOvertakenSelectionEndsOfThePlatformInForce) {
    ASSERT_NE(platformPresets[kFirst].target, platformPresets[kSecond].target);
    ASSERT_NE(platformPresets[kFirst].ceiling, platformPresets[kSecond].ceiling);
    auto params = freshParams();
    int overtakes = 0;
    selectPlatformWith(*params, kFirst, [&] {
        if (overtakes++ == 0) selectPlatform(*params, kSecond);
    });
    EXPECT_EQ(overtakes, 2);
    EXPECT_TRUE(ofOnePlatform(*params, kSecond));
}

// A selection that others overtake in every round still returns, after
// kSelectionRounds rounds.
TEST(PlatformSelection, ASelectionAlwaysOvertakenStillReturns) {
    auto params = freshParams();
    int overtakes = 0;
    selectPlatformWith(*params, kFirst,
                       [&] { selectPlatform(*params, overtakes++ % 2 == 0 ? kSecond : kFirst); });
    EXPECT_EQ(overtakes, kSelectionRounds);
}

}  // namespace
