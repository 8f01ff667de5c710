#include "port_table.h"

#include <string_view>

#include "../include/orlavex_params.h"
#include "../report/status_verdict.h"

namespace orlavex::lv2 {

namespace {

// Ardour's generic view shows an enumerated output in a box about seven
// characters wide (a longer label it shows as the number, or cut), so the
// labels are short; the amount beside them carries the number.
constexpr const char* kStatusLabels[kStatusKindCount] = {
    "Wait", "Paused", "As is", "OK", "Above", "Lowered", "Raised", "Quieter", "Below", "No tr.",
};
constexpr const char* kPeakStatusLabels[kPeakStatusKindCount] = {
    "--",
    "OK",
    "Over -2",
    "Over",
};

// Status amounts are differences of readings: at most the span of the
// loudness range plus the target's, inside this bound.
constexpr float kAmountMax = 100.0f;

constexpr PortInfo audio(const char* symbol, const char* name, PortKind kind) {
    return {symbol, name, kind, 0, 0, 0, PortUnit::None, 0, PortLabels::None, nullptr};
}

// A port that mirrors VST 2 parameter `param` of the published contract: its
// range and default.
constexpr PortInfo mirror(const char* symbol, const char* name, PortKind kind, int32_t param,
                          PortUnit unit, uint32_t properties, const char* comment) {
    const ParamSpec& d = paramSpec(param);
    return {symbol,           name,   kind, d.min, d.max, d.defaultValue, unit, properties,
            PortLabels::None, comment};
}

constexpr PortInfo own(const char* symbol, const char* name, PortKind kind, float min, float max,
                       float def, PortUnit unit, uint32_t properties, PortLabels labels,
                       const char* comment) {
    return {symbol, name, kind, min, max, def, unit, properties, labels, comment};
}

using K = PortKind;
using U = PortUnit;
constexpr float kLastPlatform = static_cast<float>(kPlatformCount - 1);
constexpr const char* kFloorNote = "-70 means nothing measured yet (shown as -inf).";

// In port order.
constexpr PortInfo kPorts[kPortCount] = {
    /* PortInLeft */ audio("in_l", "In L", K::AudioIn),
    /* PortInRight */ audio("in_r", "In R", K::AudioIn),
    /* PortOutLeft */ audio("out_l", "Out L", K::AudioOut),
    /* PortOutRight */ audio("out_r", "Out R", K::AudioOut),
    /* PortPlatform */
    own("platform", "Platform", K::ControlIn, 0, kLastPlatform, 0, U::None, kInteger | kEnumeration,
        PortLabels::Platforms,
        "Delivery platform judged against: its target, ceiling, normalisation and tolerance."),
    /* PortUseTarget */
    own("use_target", "Own Target", K::ControlIn, 0, 1, 0, U::None, kToggled, PortLabels::None,
        "On: the Target control is in force instead of the platform's "
        "target. Custom always uses the Target control."),
    /* PortTarget */
    mirror("target", "Target", K::ControlIn, ParamTarget, U::Lufs, 0,
           "Your own target, in force when Own Target is on or the platform "
           "is Custom."),
    /* PortUseCeiling */
    own("use_ceiling", "Own TP Ceiling", K::ControlIn, 0, 1, 0, U::None, kToggled, PortLabels::None,
        "On: the TP Ceiling control is in force instead of the platform's "
        "ceiling. Custom always uses the TP Ceiling control."),
    /* PortCeiling */
    mirror("ceiling", "TP Ceiling", K::ControlIn, ParamCeiling, U::Dbtp, 0,
           "Your own true-peak ceiling, in force when Own TP Ceiling is on "
           "or the platform is Custom."),
    /* PortReset */
    own("reset", "Reset", K::ControlIn, 0, 1, 0, U::None, kToggled | kTrigger, PortLabels::None,
        "Starts the measurement afresh."),
    /* PortPause */
    own("pause", "Pause", K::ControlIn, 0, 1, 0, U::None, kToggled, PortLabels::None,
        "Holds the measurement; audio still passes."),

    /* PortMomentary */
    mirror("momentary", "Momentary", K::ControlOut, ParamMomentary, U::Lufs, kFloorIsNone,
           kFloorNote),
    /* PortShortTerm */
    mirror("short_term", "Short Term", K::ControlOut, ParamShortTerm, U::Lufs, kFloorIsNone,
           kFloorNote),
    /* PortIntegrated */
    mirror("integrated", "Integrated", K::ControlOut, ParamIntegrated, U::Lufs, kFloorIsNone,
           kFloorNote),
    /* PortRange */
    mirror("range", "Range", K::ControlOut, ParamRange, U::Lu, 0,
           "Loudness range of EBU Tech 3342; 0 until measured."),
    /* PortTruePeak */
    mirror("true_peak", "True Peak", K::ControlOut, ParamTruePeak, U::Dbtp, kFloorIsNone,
           kFloorNote),
    /* PortMomentaryMax */
    mirror("momentary_max", "Momentary Max", K::ControlOut, ParamMomentaryMax, U::Lufs,
           kFloorIsNone, kFloorNote),
    /* PortShortTermMax */
    mirror("short_term_max", "Short Term Max", K::ControlOut, ParamShortTermMax, U::Lufs,
           kFloorIsNone, kFloorNote),
    /* PortTime */
    mirror("time", "Time", K::ControlOut, ParamTime, U::Seconds, kInteger,
           "Whole seconds measured since the last reset."),
    /* PortGainToTarget */
    mirror("gain_to_target", "Gain to Target", K::ControlOut, ParamGainToTarget, U::Db, 0,
           "Gain that brings the integrated loudness to the target in force; 0 until 3 s "
           "are measured."),
    /* PortTpHeadroom */
    mirror("tp_headroom", "TP Headroom", K::ControlOut, ParamTpHeadroom, U::Db, 0,
           "Ceiling in force minus the true peak; 0 while there is no peak."),
    /* PortTpOver */
    own("tp_over", "TP Over", K::ControlOut, 0, 1, 0, U::None, kToggled, PortLabels::None,
        "On when the true peak is over the ceiling in force."),
    /* PortMeterVsTarget */
    mirror("meter_vs_target", "Meter vs Target", K::ControlOut, ParamMeterVsTarget, U::Lu, 0,
           "Momentary loudness minus the target in force; -18 while nothing is measured."),
    /* PortTargetInForce */
    mirror("target_in_force", "Target in Force", K::ControlOut, ParamTarget, U::Lufs, 0,
           "The target judged against: the platform's, or your own Target."),
    /* PortCeilingInForce */
    mirror("ceiling_in_force", "TP Ceiling in Force", K::ControlOut, ParamCeiling, U::Dbtp, 0,
           "The true-peak ceiling judged against: the platform's or your own, or the "
           "stricter loud-master ceiling while that rule applies."),
    /* PortStatus */
    own("status", "Status", K::ControlOut, 0, static_cast<float>(kStatusKindCount - 1), 0, U::None,
        kInteger | kEnumeration, PortLabels::StatusKinds,
        "What the platform does with the programme: Wait (under 3 s measured), Paused, As is "
        "(not normalised), OK (on target), Lowered or Raised (turned down or up by Status "
        "Amount dB), Quieter (plays Status Amount dB under the target), Above or Below "
        "(Status Amount LU from the target)."),
    /* PortStatusAmount */
    own("status_amount", "Status Amount", K::ControlOut, 0, kAmountMax, 0, U::None, 0,
        PortLabels::None, "The dB or LU of the Status; 0 where it has none."),
    /* PortTpStatus */
    own("tp_status", "TP Status", K::ControlOut, 0, static_cast<float>(kPeakStatusKindCount - 1), 0,
        U::None, kInteger | kEnumeration, PortLabels::PeakStatusKinds,
        "How the true peak stands against the ceiling in force: -- (no peak yet), OK (TP "
        "Status Amount dB of headroom), Over -2 (a loud master over the stricter -2 dBTP ceiling "
        "by "
        "TP Status Amount dB), Over (over the ceiling by TP Status Amount dB)."),
    /* PortTpStatusAmount */
    own("tp_status_amount", "TP Status Amount", K::ControlOut, 0, kAmountMax, 0, U::None, 0,
        PortLabels::None, "The dB of the TP Status; 0 where it has none."),
    /* PortPlr */
    mirror("plr", "PLR", K::ControlOut, ParamPlr, U::Lu, kFloorIsNoRatio,
           "Peak to loudness ratio of EBU Tech 3343: True Peak minus Integrated. -20 means no "
           "reading (shown as --): no integrated loudness yet, or silence."),
    /* PortPsr */
    mirror("psr", "PSR", K::ControlOut, ParamPsr, U::Lu, kFloorIsNoRatio,
           "Peak to short-term loudness ratio: the true peak of the last 3 s minus Short Term. "
           "-20 means no reading (shown as --): under 3 s measured, or silence."),
    /* PortTransport */
    own("transport", "Transport", K::ControlIn, 0, static_cast<float>(kTransportModeCount - 1), 0,
        U::None, kInteger | kEnumeration, PortLabels::TransportModes,
        "Free: measures whatever comes. Reset on play: starts afresh when the host's transport "
        "starts. While playing: as Reset on play, and measures nothing while it stands. A host "
        "that sends no position behaves as Free."),
    /* PortPosition */
    audio("position", "Host Position", K::PositionIn),
};

static_assert(std::string_view(kPorts[PortPause].symbol) == "pause" &&
                  std::string_view(kPorts[PortMeterVsTarget].symbol) == "meter_vs_target" &&
                  std::string_view(kPorts[PortTpStatusAmount].symbol) == "tp_status_amount" &&
                  std::string_view(kPorts[PortPsr].symbol) == "psr" &&
                  std::string_view(kPorts[PortPosition].symbol) == "position",
              "the rows stand in port order");

}  // namespace

const PortInfo& portInfo(uint32_t index) {
    return kPorts[index < kPortCount ? index : 0];
}

const char* statusKindLabel(int32_t kind) {
    return static_cast<uint32_t>(kind) < static_cast<uint32_t>(kStatusKindCount)
               ? kStatusLabels[kind]
               : "";
}

const char* peakStatusKindLabel(int32_t kind) {
    return static_cast<uint32_t>(kind) < static_cast<uint32_t>(kPeakStatusKindCount)
               ? kPeakStatusLabels[kind]
               : "";
}

}  // namespace orlavex::lv2
