#include "status_text.h"

#include <cmath>

#include "../params/host_text.h"

namespace orlavex {

namespace {

constexpr float kSerialThreshold = 0.5f;
constexpr float kNoPeak = -70.0f;

double shown(float v) {
    return static_cast<double>(v);
}

}  // namespace

void composeStatus(const ParamState& params, const PassValues& pass, char (&s)[kStatusTextSize]) {
    const NormalizationMode mode = pass.preset->mode;
    const float d = pass.passIntegrated - pass.passTarget;
    if (params.plainValues[ParamPause].load() > 0.5f) {
        formatText(s, sizeof s, "Paused");
    } else if (!pass.measurementValid) {
        formatText(s, sizeof s, "%s", kStartStatusLine);
    } else if (mode == NormalizationMode::NoNormalization) {
        formatText(s, sizeof s, "Not normalized: plays as is");
    } else if (std::fabs(d) <= pass.preset->tolerance) {
        formatText(s, sizeof s, "On target");
    } else if (d > 0.0f && mode == NormalizationMode::TargetOnly) {
        formatText(s, sizeof s, "%.1f LU above target", shown(d));
    } else if (d > 0.0f) {
        formatText(s, sizeof s, "Turned down %.1f dB", shown(d));
    } else if (mode == NormalizationMode::UpAndDown) {
        formatText(s, sizeof s, "Turned up %.1f dB", shown(-d));
    } else if (mode == NormalizationMode::DownOnly) {
        formatText(s, sizeof s, "Plays %.1f dB quieter", shown(-d));
    } else {
        formatText(s, sizeof s, "%.1f LU below target", shown(-d));
    }
}

void composePeakStatus(const PassValues& pass, char (&s)[kStatusTextSize]) {
    if (pass.truePeakDb <= kNoPeak) {
        formatText(s, sizeof s, "%s", kStartPeakStatusLine);
    } else if (pass.truePeakDb <= pass.effectiveCeiling) {
        formatText(s, sizeof s, "Peaks OK, %.1f dB headroom",
                   shown(pass.effectiveCeiling - pass.truePeakDb));
    } else if (pass.loudMasterActive && !(pass.passCeiling < pass.preset->loudMasterCeiling)) {
        // Only while the loud-master ceiling is the one in force; a stricter
        // ceiling of the user's own gets the ordinary line below.
        formatText(s, sizeof s, "Loud master: peaks %.1f over -2",
                   shown(pass.truePeakDb - pass.effectiveCeiling));
    } else {
        formatText(s, sizeof s, "Peaks over ceiling by %.1f dB",
                   shown(pass.truePeakDb - pass.effectiveCeiling));
    }
}

void publishText(const PublishTarget& target, const char (&scratch)[kStatusTextSize],
                 StatusTextBuffers& buffers, std::atomic<int32_t>& front, int32_t& serial,
                 int32_t index) {
    if (frontStatusEquals(buffers, front, scratch)) {
        // A serial that a reset moved is announced by the next pass.
        if (target.report.lastSent[index] != static_cast<float>(serial)) {
            publishOutput(target, index, static_cast<float>(serial), kSerialThreshold);
        }
        return;
    }
    if (!swapInStatusLine(buffers, front, scratch)) return;
    serial = (serial + 1) % kStatusSerialModulus;
    publishOutput(target, index, static_cast<float>(serial), kSerialThreshold);
}

}  // namespace orlavex
