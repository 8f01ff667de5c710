#include "publish_meters.h"

#include <cmath>

#include "../loudness/loudness_constants.h"
#include "../shell/plugin_instance.h"
#include "history.h"
#include "status_text.h"

namespace orlavex {

namespace {

// Announcement thresholds, in each output's unit.
constexpr float kLoudnessThreshold = 0.05f;
constexpr float kTimeThreshold = 0.5f;
constexpr float kFlagThreshold = 0.5f;
constexpr float kRelativeThreshold = 0.1f;

constexpr float kFloor = -70.0f;             // no reading, LUFS / dBTP
constexpr float kTruePeakCeilingDb = 12.0f;  // top of the True Peak range
constexpr float kGainLimit = 40.0f;
constexpr float kHeadroomLow = -20.0f;
constexpr float kHeadroomHigh = 80.0f;
constexpr float kMeterVsTargetLimit = 18.0f;
// The measurement counts as valid from kValidFromSeconds (3 s, the first
// short-term value) on, as the published contract says.

float limited(float v, float low, float high) {
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

PassValues passValuesOf(const PluginInstance& instance) {
    PassValues pass{};
    pass.passTarget = instance.plainValues[ParamTarget].load();
    pass.passCeiling = instance.plainValues[ParamCeiling].load();
    pass.passPlatform = instance.platformIndex.load(std::memory_order_relaxed);
    if (!isPlatformIndex(pass.passPlatform)) pass.passPlatform = 0;
    pass.preset = &platformPresets[pass.passPlatform];
    pass.passPaused = instance.plainValues[ParamPause].load() > 0.5f;
    return pass;
}

}  // namespace

float truePeakToDb(double truePeakLinear) {
    if (!(truePeakLinear > 0.0)) return kFloor;
    const float x = static_cast<float>(20.0 * std::log10(truePeakLinear));
    return limited(x, kFloor, kTruePeakCeilingDb);
}

void publishOutput(PluginInstance& instance, int32_t index, float plain, float threshold) {
    instance.plainValues[index].store(plain);
    instance.normValues[index].store(normalizeValue(paramTable[index], plain));
    if (std::fabs(plain - instance.lastSent[index]) < threshold) return;
    instance.lastSent[index] = plain;
    const audioMasterCallback callback = instance.hostCallback;
    if (callback != nullptr) {
        callback(&instance.effect, audioMasterAutomate, index, 0, nullptr,
                 instance.normValues[index].load());
    }
}

void publishMeters(PluginInstance& instance, bool blockClosed) {
    PassValues pass = passValuesOf(instance);
    const bool changed =
        pass.passTarget != instance.seenTarget || pass.passCeiling != instance.seenCeiling ||
        pass.passPaused != instance.seenPaused || pass.passPlatform != instance.seenPlatform;
    if (changed) {
        instance.seenTarget = pass.passTarget;
        instance.seenCeiling = pass.passCeiling;
        instance.seenPaused = pass.passPaused;
        instance.seenPlatform = pass.passPlatform;
    } else if (!blockClosed) {
        return;
    }

    const MeasurementState& m = instance.measurement;
    pass.passMomentary = static_cast<float>(m.momentary);
    pass.passShortTerm = static_cast<float>(m.shortTerm);
    pass.passIntegrated = static_cast<float>(m.integrated);
    pass.truePeakDb = truePeakToDb(instance.truePeak.truePeakMax);
    pass.measurementValid =
        pass.passIntegrated > kFloor &&
        static_cast<double>(m.blocksTotal) * kSubBlockSeconds >= kValidFromSeconds;
    pass.loudMasterActive = false;
    pass.effectiveCeiling = pass.passCeiling;
    if (pass.measurementValid && pass.preset->loudMasterCeiling < 0.0f &&
        pass.passIntegrated > pass.passTarget + pass.preset->tolerance) {
        pass.loudMasterActive = true;
        pass.effectiveCeiling = std::fmin(pass.passCeiling, pass.preset->loudMasterCeiling);
    }

    publishOutput(instance, ParamMomentary, pass.passMomentary, kLoudnessThreshold);
    publishOutput(instance, ParamShortTerm, pass.passShortTerm, kLoudnessThreshold);
    publishOutput(instance, ParamIntegrated, pass.passIntegrated, kLoudnessThreshold);
    publishOutput(instance, ParamRange, static_cast<float>(m.loudnessRange), kLoudnessThreshold);
    publishOutput(instance, ParamMomentaryMax, static_cast<float>(m.momentaryMax),
                  kLoudnessThreshold);
    publishOutput(instance, ParamShortTermMax, static_cast<float>(m.shortTermMax),
                  kLoudnessThreshold);
    publishOutput(instance, ParamTruePeak, pass.truePeakDb, kLoudnessThreshold);

    const float seconds =
        std::floor(static_cast<float>(static_cast<double>(m.blocksTotal) * kSubBlockSeconds));
    publishOutput(instance, ParamTime, seconds, kTimeThreshold);

    const float gain = pass.measurementValid
                           ? limited(pass.passTarget - pass.passIntegrated, -kGainLimit, kGainLimit)
                           : 0.0f;
    publishOutput(instance, ParamGainToTarget, gain, kLoudnessThreshold);

    const float headroom =
        pass.truePeakDb <= kFloor
            ? 0.0f
            : limited(pass.effectiveCeiling - pass.truePeakDb, kHeadroomLow, kHeadroomHigh);
    publishOutput(instance, ParamTpHeadroom, headroom, kLoudnessThreshold);

    publishOutput(instance, ParamTpOver, pass.truePeakDb > pass.effectiveCeiling ? 1.0f : 0.0f,
                  kFlagThreshold);

    const float vsTarget = pass.passMomentary <= kFloor
                               ? -kMeterVsTargetLimit
                               : limited(pass.passMomentary - pass.passTarget, -kMeterVsTargetLimit,
                                         kMeterVsTargetLimit);
    publishOutput(instance, ParamMeterVsTarget, vsTarget, kRelativeThreshold);

    char scratch[kStatusTextSize];
    composeStatus(instance, pass, scratch);
    publishText(instance, scratch, instance.statusText, instance.statusFront, instance.statusSerial,
                ParamStatus);
    composePeakStatus(instance, pass, scratch);
    publishText(instance, scratch, instance.peakStatusText, instance.peakStatusFront,
                instance.peakStatusSerial, ParamTpStatus);

    if (blockClosed) appendHistory(instance, pass);
    publishHistory(instance, pass);
}

}  // namespace orlavex
