/*
 * Turns verdicts into the two printed status lines and publishes a line that changed. The compose
 * functions take a pass's verdict and hand it to the formatters, which depend on the verdict
 * alone, so another caller can print the same wording from a kind and an amount. publishText then
 * compares the composed text with the front line; a difference swaps the text in and moves the
 * serial on, which announces the change.
 */
#include "status_text.h"

#include <cmath>

#include "../params/host_text.h"
#include "status_verdict.h"

namespace orlavex {

namespace {

double shown(float v) {
    return shownToOneDecimal(v);
}

}  // namespace

void composeStatus(const ParamState& params, const PassValues& pass, char (&s)[kStatusTextSize]) {
    const bool paused = switchOn(params.plainValues[ParamPause].load());
    statusLineOf(statusVerdictOf(pass, paused), s);
}

void statusLineOf(const StatusVerdict& v, char (&s)[kStatusTextSize]) {
    // The verdict negates a shortfall, so the kind alone tells the direction: -16.5 against a
    // target of -14 gives 2.5, printed as "Turned up 2.5 dB" where the mode is UpAndDown.
    const double a = shown(v.amount);
    switch (v.kind) {
        case StatusKind::NoTransport:
            formatText(s, sizeof s, "Host has no transport");
            break;
        case StatusKind::Paused:
            formatText(s, sizeof s, "Paused");
            break;
        case StatusKind::Measuring:
            formatText(s, sizeof s, "%s", kStartStatusLine);
            break;
        case StatusKind::WaitingForPlay:
            formatText(s, sizeof s, "Waiting for playback");
            break;
        case StatusKind::NotNormalized:
            formatText(s, sizeof s, "Not normalized: plays as is");
            break;
        case StatusKind::OnTarget:
            formatText(s, sizeof s, "On target");
            break;
        case StatusKind::AboveTarget:
            formatText(s, sizeof s, "%.1f LU above target", a);
            break;
        case StatusKind::TurnedDown:
            formatText(s, sizeof s, "Turned down %.1f dB", a);
            break;
        case StatusKind::TurnedUp:
            formatText(s, sizeof s, "Turned up %.1f dB", a);
            break;
        case StatusKind::PlaysQuieter:
            formatText(s, sizeof s, "Plays %.1f dB quieter", a);
            break;
        case StatusKind::BelowTarget:
            formatText(s, sizeof s, "%.1f LU below target", a);
            break;
    }
}

void composePeakStatus(const PassValues& pass, char (&s)[kStatusTextSize]) {
    peakStatusLineOf(peakStatusVerdictOf(pass), s);
}

void peakStatusLineOf(const PeakStatusVerdict& v, char (&s)[kStatusTextSize]) {
    const double a = shown(v.amount);
    switch (v.kind) {
        case PeakStatusKind::NoPeak:
            formatText(s, sizeof s, "%s", kStartPeakStatusLine);
            break;
        case PeakStatusKind::PeaksOk:
            formatText(s, sizeof s, "Peaks OK, %.1f dB headroom", a);
            break;
        case PeakStatusKind::LoudMasterOver:
            // The -2 is part of the text. A true peak of -0.5 against a ceiling in force of -2
            // prints 1.5.
            formatText(s, sizeof s, "Loud master: peaks %.1f over -2", a);
            break;
        case PeakStatusKind::OverCeiling:
            formatText(s, sizeof s, "Peaks over ceiling by %.1f dB", a);
            break;
    }
}

void publishText(const PublishTarget& target, const char (&scratch)[kStatusTextSize],
                 StatusTextBuffers& buffers, std::atomic<int32_t>& front, int32_t& serial,
                 int32_t index) {
    if (frontStatusEquals(buffers, front, scratch)) {
        // A serial that a reset moved is announced by the next pass.
        if (target.report.lastSent[index] != static_cast<float>(serial)) {
            publishOutput(target, index, static_cast<float>(serial));
        }
        return;
    }
    // The text goes in before the serial is published, so a host that reads the line on seeing the
    // new serial finds the new text.
    swapInStatusLine(buffers, front, scratch);
    // Wraps from 999 to 0, a range a float holds exactly, as the comparison with lastSent needs.
    serial = (serial + 1) % kStatusSerialModulus;
    publishOutput(target, index, static_cast<float>(serial));
}

}  // namespace orlavex
