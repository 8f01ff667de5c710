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
    "Wait",   "Paused",  "As is", "OK",     "Above",   "Lowered",
    "Raised", "Quieter", "Below", "No tr.", "Stopped",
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
    return {symbol, name, kind, 0, 0, 0, PortUnit::None, 0, PortLabels::None, nullptr, kNoParam};
}

// The unit and properties of a port that carries parameter row `d`: its
// unit, its kind (lists are enumerations, switches toggles, buttons
// triggers), whole seconds for the clock, and the labelled floor of a
// reading that shows one ("-inf" or "--").
constexpr PortUnit unitOf(const ParamSpec& d) {
    const std::string_view unit = d.unit;
    if (unit == "LUFS") return PortUnit::Lufs;
    if (unit == "LU") return PortUnit::Lu;
    if (unit == "dBTP") return PortUnit::Dbtp;
    if (unit == "dB") return PortUnit::Db;
    return d.format == DisplayFormat::FormatClock ? PortUnit::Seconds : PortUnit::None;
}
constexpr uint32_t propertiesOf(const ParamSpec& d) {
    switch (d.kind) {
        case ParamKind::List:
            return kInteger | kEnumeration;
        case ParamKind::Toggle:
            return kToggled;
        case ParamKind::Trigger:
            return kToggled | kTrigger;
        case ParamKind::Continuous:
            return 0;
        case ParamKind::Meter:
            break;
    }
    switch (d.format) {
        case DisplayFormat::FormatLoudness:
        case DisplayFormat::FormatPeak:
            return kFloorIsNone;
        case DisplayFormat::FormatRatioLu:
            return kFloorIsNoRatio;
        case DisplayFormat::FormatClock:
            return kInteger;
        case DisplayFormat::FormatOverFlag:
            return kToggled;
        default:
            return 0;
    }
}

// The port that carries VST 2 parameter `param`: its symbol, name, range,
// default, unit and properties come from the parameter's row; a control is
// an input, an output an output.
constexpr PortInfo carrier(int32_t param, const char* comment) {
    const ParamSpec& d = paramSpec(param);
    const PortKind kind = d.role == ParamRole::Control ? PortKind::ControlIn : PortKind::ControlOut;
    const PortLabels labels = param == ParamPlatform    ? PortLabels::Platforms
                              : param == ParamTransport ? PortLabels::TransportModes
                                                        : PortLabels::None;
    return {d.lv2Symbol, d.name,          kind,   d.min,   d.max, d.defaultValue,
            unitOf(d),   propertiesOf(d), labels, comment, param};
}

// The port that carries reading `param`, declared up to `top` instead of the
// parameter's maximum: the VST 2 contract's ranges are fixed, while an LV2
// port's range is its own, and must hold what users meet (run.cpp limits
// every value written to the declared range).
constexpr PortInfo readingUpTo(int32_t param, float top, const char* comment) {
    PortInfo p = carrier(param, comment);
    p.max = top;
    return p;
}

// Loudness of what users meet: full-scale material reaches about +6 LUFS (a
// full-scale square wave high in the band, which the K-weighting lifts by
// 4 dB); floating-point material beyond full scale goes further.
constexpr float kLoudnessPortTop = 20.0f;
// A week of measuring time, in seconds.
constexpr float kTimePortTop = 604800.0f;

// A port of its own with the range and default of parameter `param`.
constexpr PortInfo rangeOf(const char* symbol, const char* name, int32_t param, PortUnit unit,
                           const char* comment) {
    const ParamSpec& d = paramSpec(param);
    return {symbol, name, PortKind::ControlOut, d.min,   d.max,   d.defaultValue,
            unit,   0,    PortLabels::None,     comment, kNoParam};
}

constexpr PortInfo own(const char* symbol, const char* name, PortKind kind, float min, float max,
                       float def, PortUnit unit, uint32_t properties, PortLabels labels,
                       const char* comment) {
    return {symbol, name, kind, min, max, def, unit, properties, labels, comment, kNoParam};
}

using K = PortKind;
using U = PortUnit;
constexpr const char* kFloorNote = "-70 means nothing measured yet (shown as -inf).";

// In port order.
constexpr PortInfo kPorts[kPortCount] = {
    /* PortInLeft */ audio("in_l", "In L", K::AudioIn),
    /* PortInRight */ audio("in_r", "In R", K::AudioIn),
    /* PortOutLeft */ audio("out_l", "Out L", K::AudioOut),
    /* PortOutRight */ audio("out_r", "Out R", K::AudioOut),
    /* PortPlatform */
    carrier(ParamPlatform,
            "Delivery platform judged against: its target, ceiling, normalisation and tolerance."),
    /* PortUseTarget */
    own("use_target", "Own Target", K::ControlIn, 0, 1, 0, U::None, kToggled, PortLabels::None,
        "On: the Target control is in force instead of the platform's "
        "target. Custom always uses the Target control."),
    /* PortTarget */
    carrier(ParamTarget,
            "Your own target, in force when Own Target is on or the platform "
            "is Custom."),
    /* PortUseCeiling */
    own("use_ceiling", "Own TP Ceiling", K::ControlIn, 0, 1, 0, U::None, kToggled, PortLabels::None,
        "On: the TP Ceiling control is in force instead of the platform's "
        "ceiling. Custom always uses the TP Ceiling control."),
    /* PortCeiling */
    carrier(ParamCeiling,
            "Your own true-peak ceiling, in force when Own TP Ceiling is on "
            "or the platform is Custom."),
    /* PortReset */
    carrier(ParamReset, "Starts the measurement afresh."),
    /* PortPause */
    carrier(ParamPause, "Holds the measurement; audio still passes."),

    /* PortMomentary */
    readingUpTo(ParamMomentary, kLoudnessPortTop, kFloorNote),
    /* PortShortTerm */
    readingUpTo(ParamShortTerm, kLoudnessPortTop, kFloorNote),
    /* PortIntegrated */
    readingUpTo(ParamIntegrated, kLoudnessPortTop, kFloorNote),
    /* PortRange */
    carrier(ParamRange, "Loudness range of EBU Tech 3342; 0 until measured."),
    /* PortTruePeak */
    carrier(ParamTruePeak, kFloorNote),
    /* PortMomentaryMax */
    readingUpTo(ParamMomentaryMax, kLoudnessPortTop, kFloorNote),
    /* PortShortTermMax */
    readingUpTo(ParamShortTermMax, kLoudnessPortTop, kFloorNote),
    /* PortTime */
    readingUpTo(ParamTime, kTimePortTop, "Whole seconds measured since the last reset."),
    /* PortGainToTarget */
    carrier(ParamGainToTarget,
            "Gain that brings the integrated loudness to the target in force; 0 until 3 s "
            "are measured."),
    /* PortTpHeadroom */
    carrier(ParamTpHeadroom, "Ceiling in force minus the true peak; 0 while there is no peak."),
    /* PortTpOver */
    carrier(ParamTpOver, "On when the true peak is over the ceiling in force."),
    /* PortMeterVsTarget */
    carrier(ParamMeterVsTarget,
            "Momentary loudness minus the target in force; -18 while nothing is measured."),
    /* PortTargetInForce */
    rangeOf("target_in_force", "Target in Force", ParamTarget, U::Lufs,
            "The target judged against: the platform's, or your own Target."),
    /* PortCeilingInForce */
    rangeOf("ceiling_in_force", "TP Ceiling in Force", ParamCeiling, U::Dbtp,
            "The true-peak ceiling judged against: the platform's or your own, or the "
            "stricter loud-master ceiling while that rule applies."),
    /* PortStatus */
    own("status", "Status", K::ControlOut, 0, static_cast<float>(kStatusKindCount - 1), 0, U::None,
        kInteger | kEnumeration, PortLabels::StatusKinds,
        "What the platform does with the programme: Wait (under 3 s measured), Paused, As is "
        "(not normalised), OK (on target), Lowered or Raised (turned down or up by Status "
        "Amount dB), Quieter (plays Status Amount dB under the target), Above or Below "
        "(Status Amount LU from the target), No tr. (the host has no transport, for 3 s), "
        "Stopped (While playing, and the transport stands before anything is measured)."),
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
    carrier(ParamPlr,
            "Peak to loudness ratio of EBU Tech 3343: True Peak minus Integrated. -20 means no "
            "reading (shown as --): no integrated loudness yet, or silence."),
    /* PortPsr */
    carrier(ParamPsr,
            "Peak to short-term loudness ratio: the true peak of the last 3 s minus Short Term. "
            "-20 means no reading (shown as --): under 3 s measured, or silence."),
    /* PortTransport */
    carrier(ParamTransport,
            "Free: measures whatever comes. Reset on play: starts afresh when the host's transport "
            "starts. While playing: as Reset on play, and measures nothing while it stands. A host "
            "that sends no position behaves as Free."),
    /* PortPosition */
    audio("position", "Host Position", K::PositionIn),
};

// Every parameter whose row names an LV2 symbol has exactly one port that
// carries it, and every carrying port's parameter names one.
constexpr bool portsCarryTheirParameters() {
    for (int32_t param = 0; param < kParamCount; ++param) {
        int32_t carriers = 0;
        for (const PortInfo& p : kPorts) carriers += p.param == param ? 1 : 0;
        if (carriers != (std::string_view(paramSpec(param).lv2Symbol).empty() ? 0 : 1)) {
            return false;
        }
    }
    for (const PortInfo& p : kPorts) {
        for (const PortInfo& q : kPorts) {
            if (&p != &q && std::string_view(p.symbol) == q.symbol) return false;
        }
    }
    return true;
}
static_assert(portsCarryTheirParameters(),
              "one port per parameter with an LV2 symbol, and no symbol twice");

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
