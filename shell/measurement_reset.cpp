// Sample-rate set-up and the measurement reset of an instance.
#include <cmath>

#include "../include/orlavex_params.h"
#include "../loudness/measurement_state.h"
#include "../loudness/true_peak.h"
#include "../params/param_values.h"
#include "plugin_instance.h"

namespace orlavex {

namespace {

constexpr float kNotSeen = 1e9f;  // no value compares equal to it

}  // namespace

bool isAcceptedSampleRate(float rate) {
    return std::isfinite(rate) && rate > kSampleRateAbove && rate <= kSampleRateMax;
}

void setSampleRate(PluginInstance& instance, float rate) {
    if (!isAcceptedSampleRate(rate)) return;
    instance.sampleRate = rate;
    setMeasurementRate(instance.measurement, rate);
    designTruePeakTaps(instance.truePeak, rate);
    resetMeasurement(instance);
}

void resetMeasurement(PluginInstance& instance) {
    resetLoudness(instance.measurement);
    resetTruePeak(instance.truePeak);
    for (float& v : instance.historyValues) v = -70.0f;
    instance.historyTick = 0;
    for (float& v : instance.lastSent) v = kNotSeen;
    for (int32_t i = ParamMomentary; i < kParamCount; ++i) {
        if (i == ParamStatus || i == ParamTpStatus) continue;
        storePlainValue(instance, i, paramTable[i].defaultValue);
    }
    swapInStatusLine(instance.statusText, instance.statusFront, "Measuring...");
    swapInStatusLine(instance.peakStatusText, instance.peakStatusFront, "True peak --");
    instance.seenTarget = kNotSeen;
    instance.seenPlatform = -1;
}

}  // namespace orlavex
