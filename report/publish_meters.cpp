#include "publish_meters.h"

#include <cmath>

#include "../loudness/loudness_constants.h"
#include "history.h"
#include "status_text.h"

namespace orlavex {

namespace {

// Announcement thresholds, in each output's unit.
constexpr float kLoudnessThreshold = 0.05f;
constexpr float kTimeThreshold = 0.5f;
constexpr float kFlagThreshold = 0.5f;
constexpr float kRelativeThreshold = 0.1f;

constexpr float kFloor = -70.0f;              // no reading, LUFS / dBTP
constexpr float kTruePeakRangeTopDb = 12.0f;  // top of the True Peak output range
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

PassValues passValuesOf(const ParamState& params) {
    PassValues pass{};
    pass.passTarget = params.plainValues[ParamTarget].load();
    pass.passCeiling = params.plainValues[ParamCeiling].load();
    pass.passPlatform = params.platformIndex.load(std::memory_order_relaxed);
    if (!isPlatformIndex(pass.passPlatform)) pass.passPlatform = 0;
    pass.preset = &platformPresets[pass.passPlatform];
    pass.passPaused = params.plainValues[ParamPause].load() > 0.5f;
    return pass;
}

}  // namespace

float truePeakToDb(double truePeakLinear) {
    if (!(truePeakLinear > 0.0)) return kFloor;
    const float x = static_cast<float>(20.0 * std::log10(truePeakLinear));
    return limited(x, kFloor, kTruePeakRangeTopDb);
}

void publishOutput(const PublishTarget& target, int32_t index, float plain, float threshold) {
    ParamState& params = target.params;
    params.plainValues[index].store(plain);
    params.normValues[index].store(normalizeValue(paramTable[index], plain));
    float& sent = target.report.lastSent[index];
    if (std::fabs(plain - sent) < threshold) return;
    sent = plain;
    const audioMasterCallback callback = target.host.hostCallback;
    if (callback != nullptr) {
        callback(target.host.effect, audioMasterAutomate, index, 0, nullptr,
                 params.normValues[index].load());
    }
}

namespace {

// The pass itself, out of line: the test in publishMeters, which most
// callbacks end at, then needs no registers saved.
__attribute__((noinline)) void publishPass(const PublishTarget& target, const MeterState& meter,
                                           PassValues& pass) {
    ReportState& report = target.report;
    const MeasurementState& m = meter.measurement;
    pass.passMomentary = static_cast<float>(m.momentary);
    pass.passShortTerm = static_cast<float>(m.shortTerm);
    pass.passIntegrated = static_cast<float>(m.integrated);
    pass.truePeakDb = truePeakToDb(meter.truePeak.truePeakMax);
    pass.measurementValid = pass.passIntegrated > kFloor &&
                            static_cast<double>(m.blocksTotal) * kBlockSeconds >= kValidFromSeconds;
    pass.loudMasterActive = false;
    pass.effectiveCeiling = pass.passCeiling;
    if (pass.measurementValid && pass.preset->loudMasterCeiling < 0.0f &&
        pass.passIntegrated > pass.passTarget + pass.preset->tolerance) {
        pass.loudMasterActive = true;
        pass.effectiveCeiling = std::fmin(pass.passCeiling, pass.preset->loudMasterCeiling);
    }

    publishOutput(target, ParamMomentary, pass.passMomentary, kLoudnessThreshold);
    publishOutput(target, ParamShortTerm, pass.passShortTerm, kLoudnessThreshold);
    publishOutput(target, ParamIntegrated, pass.passIntegrated, kLoudnessThreshold);
    publishOutput(target, ParamRange, static_cast<float>(m.loudnessRange), kLoudnessThreshold);
    publishOutput(target, ParamMomentaryMax, static_cast<float>(m.momentaryMax),
                  kLoudnessThreshold);
    publishOutput(target, ParamShortTermMax, static_cast<float>(m.shortTermMax),
                  kLoudnessThreshold);
    publishOutput(target, ParamTruePeak, pass.truePeakDb, kLoudnessThreshold);

    const float seconds =
        std::floor(static_cast<float>(static_cast<double>(m.blocksTotal) * kBlockSeconds));
    publishOutput(target, ParamTime, seconds, kTimeThreshold);

    const float gain = pass.measurementValid
                           ? limited(pass.passTarget - pass.passIntegrated, -kGainLimit, kGainLimit)
                           : 0.0f;
    publishOutput(target, ParamGainToTarget, gain, kLoudnessThreshold);

    const float headroom =
        pass.truePeakDb <= kFloor
            ? 0.0f
            : limited(pass.effectiveCeiling - pass.truePeakDb, kHeadroomLow, kHeadroomHigh);
    publishOutput(target, ParamTpHeadroom, headroom, kLoudnessThreshold);

    publishOutput(target, ParamTpOver, pass.truePeakDb > pass.effectiveCeiling ? 1.0f : 0.0f,
                  kFlagThreshold);

    const float vsTarget = pass.passMomentary <= kFloor
                               ? -kMeterVsTargetLimit
                               : limited(pass.passMomentary - pass.passTarget, -kMeterVsTargetLimit,
                                         kMeterVsTargetLimit);
    publishOutput(target, ParamMeterVsTarget, vsTarget, kRelativeThreshold);

    char scratch[kStatusTextSize];
    composeStatus(target.params, pass, scratch);
    publishText(target, scratch, report.statusText, report.statusFront, report.statusSerial,
                ParamStatus);
    composePeakStatus(pass, scratch);
    publishText(target, scratch, report.peakStatusText, report.peakStatusFront,
                report.peakStatusSerial, ParamTpStatus);

    // The points themselves are taken while measuring, at their blocks.
    publishHistory(target, pass);
}

}  // namespace

void publishMeters(ReportState& report, ParamState& params, HostLink host, const MeterState& meter,
                   bool blockClosed) {
    PassValues pass = passValuesOf(params);
    const bool changed =
        pass.passTarget != report.seenTarget || pass.passCeiling != report.seenCeiling ||
        pass.passPaused != report.seenPaused || pass.passPlatform != report.seenPlatform;
    if (changed) {
        report.seenTarget = pass.passTarget;
        report.seenCeiling = pass.passCeiling;
        report.seenPaused = pass.passPaused;
        report.seenPlatform = pass.passPlatform;
    } else if (!blockClosed) {
        return;
    }
    publishPass(PublishTarget{report, params, host}, meter, pass);
}

}  // namespace orlavex
