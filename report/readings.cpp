#include "readings.h"

#include <cmath>

#include "../include/orlavex_params.h"
#include "../loudness/loudness_constants.h"

namespace orlavex {

namespace {

constexpr float kTruePeakRangeTopDb = 12.0f;  // top of the True Peak output range
constexpr float kGainLimit = 40.0f;
constexpr float kHeadroomLow = -20.0f;
constexpr float kHeadroomHigh = 80.0f;
constexpr float kMeterVsTargetLimit = 18.0f;
// A real PLR or PSR stays a display step above the floor, which means no
// reading. Audio cannot come near it: the K-weighting lifts no band by much
// more than 4 dB, so the loudness never exceeds the true peak by 20 LU.
constexpr float kRatioLowest = kRatioFloor + 0.1f;
// The measurement counts as valid from kValidFromSeconds (3 s, the first
// short-term value) on, as the published contract says.

float limited(float v, float low, float high) {
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

}  // namespace

float truePeakToDb(double truePeakLinear) {
    if (!(truePeakLinear > 0.0)) return kMeterFloor;
    const float x = static_cast<float>(20.0 * std::log10(truePeakLinear));
    return limited(x, kMeterFloor, kTruePeakRangeTopDb);
}

namespace {

// dBTP with the floor but no top (infinite for a non-finite sample).
float truePeakForRatioDb(double truePeakLinear) {
    if (!(truePeakLinear > 0.0)) return kMeterFloor;
    const float x = static_cast<float>(20.0 * std::log10(truePeakLinear));
    return x < kMeterFloor ? kMeterFloor : x;
}

}  // namespace

PassValues passValuesFor(const MeterSnapshot& m, const PassControls& controls) {
    PassValues pass{};
    pass.passTarget = controls.target;
    pass.passCeiling = controls.ceiling;
    pass.passPlatform = isPlatformIndex(controls.platform) ? controls.platform : 0;
    pass.preset = &platformPresets[pass.passPlatform];
    pass.passPaused = controls.paused;
    pass.passMomentary = static_cast<float>(m.momentary);
    pass.passShortTerm = static_cast<float>(m.shortTerm);
    pass.passIntegrated = static_cast<float>(m.integrated);
    pass.truePeakDb = truePeakToDb(m.truePeak);
    pass.recentPeakDb = truePeakToDb(m.recentTruePeak);
    pass.blockPeakDb = truePeakToDb(m.blockTruePeak);
    pass.truePeakRatioDb = truePeakForRatioDb(m.truePeak);
    pass.recentPeakRatioDb = truePeakForRatioDb(m.recentTruePeak);
    pass.noTransportNotice = controls.noTransportNotice;
    pass.waitingForPlay = controls.waitingForPlay;
    pass.measurementValid = pass.passIntegrated > kMeterFloor &&
                            static_cast<double>(m.blocksTotal) * kBlockSeconds >= kValidFromSeconds;
    pass.loudMasterActive = false;
    pass.effectiveCeiling = pass.passCeiling;
    if (pass.measurementValid && pass.preset->loudMasterCeiling < 0.0f &&
        pass.passIntegrated > pass.passTarget + pass.preset->tolerance) {
        pass.loudMasterActive = true;
        pass.effectiveCeiling = std::fmin(pass.passCeiling, pass.preset->loudMasterCeiling);
    }
    return pass;
}

MeterReadings meterReadingsOf(const MeterSnapshot& m, const PassValues& pass) {
    MeterReadings r{};
    r.momentary = pass.passMomentary;
    r.shortTerm = pass.passShortTerm;
    r.integrated = pass.passIntegrated;
    r.range = static_cast<float>(m.loudnessRange);
    r.momentaryMax = static_cast<float>(m.momentaryMax);
    r.shortTermMax = static_cast<float>(m.shortTermMax);
    r.truePeak = pass.truePeakDb;
    r.seconds = std::floor(static_cast<float>(static_cast<double>(m.blocksTotal) * kBlockSeconds));
    r.gainToTarget = pass.measurementValid
                         ? limited(pass.passTarget - pass.passIntegrated, -kGainLimit, kGainLimit)
                         : 0.0f;
    r.tpHeadroom = pass.truePeakDb <= kMeterFloor ? 0.0f
                                                  : limited(pass.effectiveCeiling - pass.truePeakDb,
                                                            kHeadroomLow, kHeadroomHigh);
    r.tpOver = pass.truePeakDb > pass.effectiveCeiling ? 1.0f : 0.0f;
    r.meterVsTarget = pass.passMomentary <= kMeterFloor
                          ? -kMeterVsTargetLimit
                          : limited(pass.passMomentary - pass.passTarget, -kMeterVsTargetLimit,
                                    kMeterVsTargetLimit);
    // PLR (EBU Tech 3343): the highest true peak over the integrated
    // loudness. PSR: the true peak of the last 3 s over the short-term
    // loudness of the same 3 s. Both from the true peak as measured, not as
    // limited to the True Peak output's range.
    r.plr = pass.truePeakRatioDb > kMeterFloor && pass.passIntegrated > kMeterFloor
                ? limited(pass.truePeakRatioDb - pass.passIntegrated, kRatioLowest, kRatioTop)
                : kRatioFloor;
    r.blockTruePeak = pass.blockPeakDb;
    r.psr = pass.recentPeakRatioDb > kMeterFloor && pass.passShortTerm > kMeterFloor
                ? limited(pass.recentPeakRatioDb - pass.passShortTerm, kRatioLowest, kRatioTop)
                : kRatioFloor;
    return r;
}

}  // namespace orlavex
