#include "status_verdict.h"

#include <cmath>

#include "../include/orlavex_params.h"

namespace orlavex {

StatusVerdict statusVerdictOf(const PassValues& pass, bool paused) {
    using K = StatusKind;
    const NormalizationMode mode = pass.preset->mode;
    const float d = pass.passIntegrated - pass.passTarget;
    if (pass.noTransportNotice) return {K::NoTransport, 0.0f};
    if (paused) return {K::Paused, 0.0f};
    // Nothing measured yet: measuring, or held until the transport plays.
    if (!pass.measurementValid)
        return {pass.waitingForPlay ? K::WaitingForPlay : K::Measuring, 0.0f};
    if (mode == NormalizationMode::NoNormalization) return {K::NotNormalized, 0.0f};
    if (std::fabs(d) <= pass.preset->tolerance) return {K::OnTarget, 0.0f};
    if (d > 0.0f && mode == NormalizationMode::TargetOnly) return {K::AboveTarget, d};
    if (d > 0.0f) return {K::TurnedDown, d};
    if (mode == NormalizationMode::UpAndDown) return {K::TurnedUp, -d};
    if (mode == NormalizationMode::DownOnly) return {K::PlaysQuieter, -d};
    return {K::BelowTarget, -d};
}

PeakStatusVerdict peakStatusVerdictOf(const PassValues& pass) {
    using K = PeakStatusKind;
    if (pass.truePeakDb <= kMeterFloor) return {K::NoPeak, 0.0f};
    if (pass.truePeakDb <= pass.effectiveCeiling) {
        return {K::PeaksOk, pass.effectiveCeiling - pass.truePeakDb};
    }
    const float over = pass.truePeakDb - pass.effectiveCeiling;
    // The loud-master line only while the loud-master ceiling is the one in
    // force; a stricter ceiling of the user's own gets the ordinary line.
    const bool loudMasterInForce =
        pass.loudMasterActive && !(pass.passCeiling < pass.preset->loudMasterCeiling);
    return {loudMasterInForce ? K::LoudMasterOver : K::OverCeiling, over};
}

}  // namespace orlavex
