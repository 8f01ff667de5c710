// Sample-rate set-up and the measurement reset of an instance.
#include <cmath>

#include "../include/orlavex_params.h"
#include "../loudness/measurement_state.h"
#include "../loudness/true_peak.h"
#include "../report/report_state.h"
#include "plugin_instance.h"

namespace orlavex {

bool isAcceptedSampleRate(float rate) {
    return std::isfinite(rate) && rate > kSampleRateAbove && rate <= kSampleRateMax;
}

void setSampleRate(PluginInstance& instance, float rate) {
    if (!isAcceptedSampleRate(rate)) return;
    instance.meter.sampleRate = rate;
    setMeasurementRate(instance.meter.measurement, rate);
    designTruePeakTaps(instance.meter.truePeak, rate);
    resetMeasurement(instance);
}

void resetMeasurement(PluginInstance& instance) {
    resetLoudness(instance.meter.measurement);
    resetTruePeak(instance.meter.truePeak);
    resetReport(instance.report, instance.params);
}

}  // namespace orlavex
