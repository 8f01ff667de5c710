// effGetParameterProperties as a host's generic view reads it: full and
// short names, switches, steps in normalized units and the four groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vst_host.h"

using testhost::Instance;

namespace {

// Every byte is set to 0x5a before the call, so a field the plug-in leaves alone stays
// recognizable. The callers rely on this: a missing string terminator is not hidden by zeroed
// memory, and a refused call can be shown to have written nothing. The dispatcher's return value
// comes back through result, which must not be null.
VstParameterProperties propertiesOf(Instance& host, std::int32_t index, VstIntPtr* result) {
    VstParameterProperties p;
    std::memset(&p, 0x5a, sizeof p);
    *result = host.dispatch(effGetParameterProperties, index, 0, &p);
    return p;
}

// The search stops at the field's size, where strlen would run on past a label without a
// terminator. Callers therefore check this before they use strlen.
bool terminatedWithin(const char* text, std::size_t size) {
    return std::memchr(text, '\0', size) != nullptr;
}

TEST(Properties, EveryParameterIsDescribed) {
    Instance host;
    // The count comes from the running plug-in, so a parameter added later is checked here without
    // a change to the loop.
    const std::int32_t count = host.effect()->numParams;
    std::map<std::int16_t, std::string> categoryLabels;
    std::map<std::int16_t, int> perCategory;
    // One slot per display index, filled in the loop below. If two parameters claimed the same
    // index, another slot would keep its -1 and fail the ordering check at the end, which starts
    // from group 1.
    std::vector<std::pair<std::int16_t, std::int16_t>> displayOrder(static_cast<std::size_t>(count),
                                                                    {-1, -1});
    for (std::int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        VstIntPtr result = 0;
        const VstParameterProperties p = propertiesOf(host, i, &result);
        ASSERT_EQ(result, 1);
        ASSERT_TRUE(terminatedWithin(p.label, sizeof p.label));
        ASSERT_TRUE(terminatedWithin(p.shortLabel, sizeof p.shortLabel));
        ASSERT_TRUE(terminatedWithin(p.categoryLabel, sizeof p.categoryLabel));
        EXPECT_GT(std::strlen(p.label), 0u);
        EXPECT_GT(std::strlen(p.shortLabel), 0u);
        // Hosts take minInteger..maxInteger as the range of the values they
        // send; Ardour 7.3 then sends plain numbers to setParameter, which
        // must stay normalized. So no parameter uses the integer fields.
        EXPECT_EQ(p.flags & (kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep), 0);
        // Three-position controls such as Host Updates and Transport, with a step of 0.5, are not
        // switches.
        const bool isSwitch = i >= 3 && i <= 6;
        EXPECT_EQ((p.flags & kVstParameterIsSwitch) != 0, isSwitch);
        // The two flags declare the category and display index fields filled in, so they are
        // required before those fields are read.
        ASSERT_NE(p.flags & kVstParameterSupportsDisplayCategory, 0);
        ASSERT_NE(p.flags & kVstParameterSupportsDisplayIndex, 0);
        ASSERT_GE(p.category, 1);
        ASSERT_LE(p.category, 4);
        // The first parameter of a group sets the label that the later ones must repeat.
        if (categoryLabels.count(p.category) != 0) {
            EXPECT_EQ(categoryLabels[p.category], p.categoryLabel);
        }
        categoryLabels[p.category] = p.categoryLabel;
        ++perCategory[p.category];
        // The bounds must hold before the value indexes displayOrder below.
        ASSERT_GE(p.displayIndex, 0);
        ASSERT_LT(p.displayIndex, count);
        displayOrder[static_cast<std::size_t>(p.displayIndex)] = {p.category,
                                                                  p.numParametersInCategory};
    }
    EXPECT_EQ(categoryLabels,
              (std::map<std::int16_t, std::string>{
                  {1, "Controls"}, {2, "Readings"}, {3, "Verdict"}, {4, "History"}}));
    // The display indices are a permutation that shows each group whole, in
    // group order, and every row knows its group's size.
    std::int16_t previous = 1;
    for (const auto& [category, inCategory] : displayOrder) {
        ASSERT_GE(category, previous);
        previous = category;
        // The size each parameter reports is compared with the number counted in the loop.
        EXPECT_EQ(inCategory, perCategory[category]);
    }
    // Indices 21 to 80, one for each history point: 80 - 21 + 1 = 60.
    EXPECT_EQ(perCategory[4], 60);
    EXPECT_EQ(perCategory[3], 6);
}

TEST(Properties, NamesStepsAndGroupsOfChosenParameters) {
    Instance host;
    // A step is the control's own step divided by its range. Target moves by 0.5 over the 25 from
    // -30 to -5 LUFS, which is 0.02 normalized, or 50 steps from end to end.
    const struct {
        std::int32_t index;
        const char* full;
        const char* shortName;
        std::int16_t category;
        float step;  // normalized; 0: no step flag
    } cases[] = {
        {0, "Delivery Platform", "Platfrm", 1, 1.0f / 16.0f},
        {1, "Target Loudness", "Target", 1, 0.5f / 25.0f},
        {2, "True-Peak Ceiling", "TP Ceil", 1, 0.1f / 6.0f},
        {4, "Next Platform", "Next", 1, 1.0f},
        {6, "Pause Measuring", "Pause", 1, 1.0f},
        {9, "Integrated Loudness", "Integr", 2, 0.0f},
        {15, "Gain to Target", "Gain", 3, 0.0f},
        {20, "Momentary Loudness vs Target", "vsTrgt", 3, 0.0f},
        {21, "History 1: Loudness vs Target 59 s Ago", "Hist 1", 4, 0.0f},
        {80, "History 60: Loudness vs Target 0 s Ago", "Hist 60", 4, 0.0f},
        {orlavex::ParamHostUpdates, "Host Updates of the Readings", "Updates", 1, 0.5f},
        {orlavex::ParamTransport, "Follow the Host's Transport", "Transpt", 1, 0.5f},
        {orlavex::ParamPlr, "Peak to Loudness Ratio", "PLR", 2, 0.0f},
        {orlavex::ParamPsr, "Peak to Short-Term Loudness Ratio", "PSR", 2, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        VstIntPtr result = 0;
        const VstParameterProperties p = propertiesOf(host, c.index, &result);
        ASSERT_EQ(result, 1);
        EXPECT_STREQ(p.label, c.full);
        EXPECT_STREQ(p.shortLabel, c.shortName);
        EXPECT_EQ(p.category, c.category);
        // Checked both ways: a stepped control must set the flag, and a reading must not.
        EXPECT_EQ((p.flags & kVstParameterUsesFloatStep) != 0, c.step > 0.0f);
        if (c.step > 0.0f) {
            EXPECT_FLOAT_EQ(p.stepFloat, c.step);
            EXPECT_FLOAT_EQ(p.smallStepFloat, c.step);
            // Equality is allowed because a switch already steps by 1.0, which leaves 1.0 as its
            // only possible large step.
            EXPECT_GE(p.largeStepFloat, p.stepFloat);
            EXPECT_LE(p.largeStepFloat, 1.0f);
        }
    }
    // Host Updates and Transport are shown with the controls, right after
    // Pause; PLR and PSR with the readings, after Time.
    VstIntPtr result = 0;
    EXPECT_EQ(propertiesOf(host, orlavex::ParamHostUpdates, &result).displayIndex,
              propertiesOf(host, 6, &result).displayIndex + 1);
    EXPECT_EQ(propertiesOf(host, orlavex::ParamTransport, &result).displayIndex,
              propertiesOf(host, orlavex::ParamHostUpdates, &result).displayIndex + 1);
    // Display order is separate from parameter order: PLR has index 83 but is shown next to Time,
    // index 14.
    EXPECT_EQ(propertiesOf(host, orlavex::ParamPlr, &result).displayIndex,
              propertiesOf(host, orlavex::ParamTime, &result).displayIndex + 1);
}

TEST(Properties, OutOfRangeOrNullWritesNothing) {
    Instance host;
    const std::int32_t count = host.effect()->numParams;
    // The first index past the end, a negative one and a very large one.
    for (std::int32_t index : {count, -1, 1 << 30}) {
        VstIntPtr result = 1;
        const VstParameterProperties p = propertiesOf(host, index, &result);
        EXPECT_EQ(result, 0) << index;
        const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
        // A single changed byte anywhere in the structure fails this, even one set to zero.
        EXPECT_TRUE(std::all_of(bytes, bytes + sizeof p, [](unsigned char b) { return b == 0x5a; }))
            << index;
    }
    // Index 0 is valid, so only the null pointer can be the reason for the 0.
    EXPECT_EQ(host.dispatch(effGetParameterProperties, 0, 0, nullptr), 0);
}

}  // namespace
