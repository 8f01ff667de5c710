// Sample-rate set-up and the measurement reset of an instance.
#include <cmath>

#include "../include/orlavex_params.h"
#include "../loudness/k_weighting.h"
#include "../loudness/measurement_state.h"
#include "../loudness/true_peak.h"
#include "../report/report_state.h"
#include "plugin_instance.h"

namespace orlavex {

namespace {

void applySampleRate(PluginInstance& instance, float rate) {
    instance.meter.sampleRate = rate;
    setMeasurementRate(instance.meter.measurement, rate);
    designTruePeakTaps(instance.meter.truePeak, rate);
    resetMeasurement(instance, MeasurementReset::Everything);
}

}  // namespace

bool isAcceptedSampleRate(float rate) {
    // The lower bound comes from the filter itself (kSampleRateAbove of the
    // contract states it for hosts).
    return std::isfinite(rate) && kWeightingStableAt(rate) && rate <= kSampleRateMax;
}

bool holdMeasurement(PluginInstance& instance, MeasurementHolder holder) {
    uint32_t expected = HolderNone;
    return instance.measurementHolder.compare_exchange_strong(
        expected, holder, std::memory_order_acquire, std::memory_order_relaxed);
}

void releaseMeasurement(PluginInstance& instance) {
    instance.measurementHolder.store(HolderNone, std::memory_order_release);
}

void applyPendingRate(PluginInstance& instance) {
    if (instance.pendingRate.load(std::memory_order_relaxed) == 0.0f) return;
    const float rate = instance.pendingRate.exchange(0.0f, std::memory_order_acquire);
    if (rate != 0.0f) applySampleRate(instance, rate);
}

void setSampleRate(PluginInstance& instance, float rate) {
    if (!isAcceptedSampleRate(rate)) return;
    if (!holdMeasurement(instance, HolderRateChange)) {
        // An audio callback (or another rate change) holds the measurement:
        // the next audio callback carries the change out.
        instance.pendingRate.store(rate, std::memory_order_release);
        return;
    }
    // A change left pending earlier is older than this one.
    instance.pendingRate.store(0.0f, std::memory_order_relaxed);
    applySampleRate(instance, rate);
    releaseMeasurement(instance);
}

void resetMeasurement(PluginInstance& instance, MeasurementReset kind) {
    resetLoudness(instance.meter.measurement);
    if (kind == MeasurementReset::KeepSignalContext) {
        restartTruePeak(instance.meter.truePeak);
    } else {
        resetTruePeak(instance.meter.truePeak);
    }
    resetReport(instance.report, instance.params);
}

}  // namespace orlavex
