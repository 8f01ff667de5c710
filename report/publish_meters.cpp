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

namespace {

// Tells the host of output `index` when it moved by at least its threshold
// since the host was last told (lastSent), and never of the value it holds.
void announceIfMoved(ReportState& report, ParamState& params, HostLink host, int32_t index) {
    const float plain = params.plainValues[index].load();
    float& sent = report.lastSent[index];
    if (plain == sent || std::fabs(plain - sent) < report.announceThreshold[index]) return;
    sent = plain;
    const audioMasterCallback callback = host.hostCallback;
    if (callback != nullptr) {
        callback(host.effect, audioMasterAutomate, index, 0, nullptr,
                 params.normValues[index].load());
    }
}

}  // namespace

HostUpdates hostUpdatesOf(float plain) {
    if (plain >= 1.5f) return HostUpdates::Off;
    if (plain >= 0.5f) return HostUpdates::OnceASecond;
    return HostUpdates::Live;
}

void publishOutput(const PublishTarget& target, int32_t index, float plain, float threshold) {
    ParamState& params = target.params;
    params.plainValues[index].store(plain);
    params.normValues[index].store(normalizeValue(paramTable[index], plain));
    target.report.announceThreshold[index] = threshold;
    if (target.announce) announceIfMoved(target.report, params, target.host, index);
}

void announceOnceASecond(ReportState& report, ParamState& params, HostLink host, int32_t frames,
                         float sampleRate) {
    if (hostUpdatesOf(params.plainValues[ParamHostUpdates].load()) != HostUpdates::OnceASecond) {
        report.framesSinceAnnounce = 0;
        return;
    }
    if (frames > 0) report.framesSinceAnnounce += frames;
    if (report.framesSinceAnnounce < static_cast<int64_t>(sampleRate)) return;
    report.framesSinceAnnounce = 0;
    for (int32_t i = ParamMomentary; i < kParamCount; ++i) {
        if (isOutputIndex(i)) announceIfMoved(report, params, host, i);
    }
}

namespace {

// The pass itself, out of line: the test in publishMeters, which most
// callbacks end at, then needs no registers saved.
__attribute__((noinline)) void publishPass(const PublishTarget& target, const MeterState& meter,
                                           bool nowLive, PassValues& pass) {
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
    // Switched to "Live": outputs this pass did not write (a status line that
    // kept its text) may have moved while the host was not told.
    if (nowLive) {
        for (int32_t i = ParamMomentary; i < kParamCount; ++i) {
            if (isOutputIndex(i)) announceIfMoved(report, target.params, target.host, i);
        }
    }
}

}  // namespace

void publishMeters(ReportState& report, ParamState& params, HostLink host, const MeterState& meter,
                   bool blockClosed) {
    PassValues pass = passValuesOf(params);
    // A new Host Updates mode also runs a pass, so that switching to "Live"
    // tells the host at once what it has not been told.
    const HostUpdates updates = hostUpdatesOf(params.plainValues[ParamHostUpdates].load());
    const bool changed =
        pass.passTarget != report.seenTarget || pass.passCeiling != report.seenCeiling ||
        pass.passPaused != report.seenPaused || pass.passPlatform != report.seenPlatform ||
        updates != report.seenHostUpdates;
    const bool nowLive = updates == HostUpdates::Live && report.seenHostUpdates != updates;
    if (changed) {
        report.seenTarget = pass.passTarget;
        report.seenCeiling = pass.passCeiling;
        report.seenPaused = pass.passPaused;
        report.seenPlatform = pass.passPlatform;
        report.seenHostUpdates = updates;
    } else if (!blockClosed) {
        return;
    }
    publishPass(PublishTarget{report, params, host, updates == HostUpdates::Live}, meter, nowLive,
                pass);
}

}  // namespace orlavex
