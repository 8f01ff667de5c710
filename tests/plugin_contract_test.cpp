// The published parameter contract (orlavex_params.h) against the plug-in
// itself, through the host interface only: counts, program and parameter
// names, units, which parameters the host may set, the plain <-> normalized
// mappings seen through getParameter and the display texts, the floors and
// the validity rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "orlavex_params.h"
#include "vst_host.h"

using testhost::Instance;

namespace {

using namespace orlavex;

std::string nameOf(std::int32_t index) {
    const ParamSpec& spec = paramSpec(index);
    if (index < ParamHistoryFirst || index > ParamHistoryLast) return spec.name;
    return std::string(spec.name) + " " + std::to_string(index - ParamHistoryFirst + 1);
}

// The value text of a plain value with one decimal: the number, then the
// parameter's unit.
std::string oneDecimal(std::int32_t index, float plain) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(plain));
    const std::string unit = paramSpec(index).unit;
    return unit.empty() ? text : std::string(text) + " " + unit;
}

TEST(Contract, CountsAndPlatformNames) {
    Instance host;
    EXPECT_EQ(host.effect()->numParams, kParamCount);
    EXPECT_EQ(host.effect()->numPrograms, kPlatformCount);
    for (std::int32_t k = 0; k < kPlatformCount; ++k) {
        char name[64] = {};
        host.dispatch(effGetProgramNameIndexed, k, 0, name);
        EXPECT_STREQ(name, kPlatformNames[k]) << k;
        host.set(ParamPlatform, normalizedFromPlain(ParamPlatform, static_cast<float>(k)));
        EXPECT_EQ(host.display(ParamPlatform), kPlatformNames[k]) << k;
        EXPECT_EQ(host.dispatch(effGetProgram), k);
    }
}

// Every parameter's name, label and default, and whether the host may set it.
TEST(Contract, EveryParameterAsTheHostSeesIt) {
    Instance host;
    for (std::int32_t i = 0; i < kParamCount; ++i) {
        const ParamSpec& spec = paramSpec(i);
        EXPECT_EQ(host.name(i), nameOf(i)) << i;
        // The unit is in the value text; the label stays empty.
        EXPECT_EQ(host.label(i), "") << i;
        ASSERT_LT(spec.min, spec.max) << i;
        EXPECT_EQ(host.get(i), normalizedFromPlain(i, spec.defaultValue)) << i;
        EXPECT_EQ(spec.role == ParamRole::Control,
                  i < kControlCount || i == ParamHostUpdates || i == ParamTransport)
            << i;
        EXPECT_EQ(isOutputIndex(i), spec.role == ParamRole::Output) << i;
    }
    for (std::int32_t i = ParamMomentary; i < kParamCount; ++i) {
        if (!isOutputIndex(i)) continue;
        const float before = host.get(i);
        host.set(i, before < 0.5f ? 0.75f : 0.25f);
        EXPECT_EQ(host.get(i), before) << "output " << i << " took a host value";
    }
    EXPECT_EQ(host.display(ParamMomentary), "-inf LUFS");
    EXPECT_EQ(plainFromNormalized(ParamMomentary, host.get(ParamMomentary)), kMeterFloor);
    EXPECT_EQ(host.display(ParamHistoryLast), "--");
    EXPECT_EQ(plainFromNormalized(ParamHistoryLast, host.get(ParamHistoryLast)), kHistoryFloor);
}

// Plain values sent through normalizedFromPlain come back through
// plainFromNormalized and show in the display text, snapped to the step.
TEST(Contract, ControlMappingsAndSteps) {
    Instance host;
    for (const std::int32_t index : {ParamTarget, ParamCeiling}) {
        const ParamSpec& spec = paramSpec(index);
        const float middle = spec.min + spec.step * 7.0f;
        for (const float plain : {spec.min, spec.max, spec.defaultValue, middle}) {
            host.set(index, normalizedFromPlain(index, plain));
            EXPECT_NEAR(plainFromNormalized(index, host.get(index)), plain, 1e-4f) << index;
            EXPECT_EQ(host.display(index), oneDecimal(index, plain)) << index << " " << plain;
            // A third of a step off still shows the step.
            host.set(index, normalizedFromPlain(index, plain + spec.step / 3.0f));
            EXPECT_EQ(host.display(index), oneDecimal(index, plain)) << index << " " << plain;
        }
        host.set(index, normalizedFromPlain(index, spec.max + 10.0f));
        EXPECT_EQ(host.display(index), oneDecimal(index, spec.max)) << index;
    }
    host.set(ParamPause, normalizedFromPlain(ParamPause, 1.0f));
    EXPECT_EQ(host.display(ParamPause), "On");
}

// Output mappings and the validity rule: a 997 Hz sine of amplitude 0.1 on
// both channels reads -20 LUFS; Gain to Target appears from
// kValidFromSeconds of audio on.
TEST(Contract, OutputMappingsAndValidityRule) {
    constexpr double kRate = 48000.0;
    constexpr double kBlockSeconds = 0.1;  // BS.1770-4 block step
    Instance host;
    host.setSampleRate(static_cast<float>(kRate));
    const auto justBefore = testhost::sine(997.0, 0.1, kRate, kValidFromSeconds - kBlockSeconds);
    host.feed(justBefore, justBefore);
    EXPECT_EQ(plainFromNormalized(ParamGainToTarget, host.get(ParamGainToTarget)), 0.0f);
    EXPECT_EQ(host.display(ParamTime), "00:00:02");
    const auto lastBlock = testhost::sine(997.0, 0.1, kRate, kBlockSeconds);
    host.feed(lastBlock, lastBlock);
    EXPECT_EQ(host.display(ParamTime), "00:00:03");
    EXPECT_NEAR(plainFromNormalized(ParamTime, host.get(ParamTime)), kValidFromSeconds, 1e-3f);
    const float integrated = plainFromNormalized(ParamIntegrated, host.get(ParamIntegrated));
    EXPECT_NEAR(integrated, -20.0f, 0.05f);
    EXPECT_EQ(host.display(ParamIntegrated), oneDecimal(ParamIntegrated, integrated));
    const float target = paramSpec(ParamTarget).defaultValue;
    EXPECT_NEAR(plainFromNormalized(ParamGainToTarget, host.get(ParamGainToTarget)),
                target - integrated, 0.01f);
}

}  // namespace
