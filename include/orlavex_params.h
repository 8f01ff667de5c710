// Orlavex's published parameter contract, as a host author reads it: the
// parameter numbers, their names, units and plain ranges, how plain values
// map to the normalized [0, 1] values of setParameter and getParameter, the
// display conventions of the value texts, and the platform presets (which are
// also the plug-in's programs). VST 2 has no range query, so this header is
// how a host learns the ranges. Depends on nothing but the C++ library.
//
// Adding a parameter: one row at the end of `kParamSpecs` (its number is the
// row's position); the count and everything built on it follow: its names,
// value texts, properties, automation, announcements and LV2 port. A row
// that lacks a field does not compile. Give it a named number in
// `ParamIndex` where code needs to name it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace orlavex {

// Parameter numbers as the host sees them. 0..6 are controls the host sets,
// 7..80 are outputs the plug-in writes (setParameter ignores them); after
// them come the controls Host Updates and Transport and the outputs PLR,
// PSR and Block TP.
enum ParamIndex : std::int32_t {
    ParamPlatform = 0,
    ParamTarget = 1,
    ParamCeiling = 2,
    ParamPrevPlatform = 3,
    ParamNextPlatform = 4,
    ParamReset = 5,
    ParamPause = 6,
    ParamMomentary = 7,
    ParamShortTerm = 8,
    ParamIntegrated = 9,
    ParamRange = 10,
    ParamTruePeak = 11,
    ParamMomentaryMax = 12,
    ParamShortTermMax = 13,
    ParamTime = 14,
    ParamGainToTarget = 15,
    ParamTpHeadroom = 16,
    ParamTpOver = 17,
    ParamStatus = 18,
    ParamTpStatus = 19,
    ParamMeterVsTarget = 20,
    ParamHistoryFirst = 21,  // "History 1" (oldest) .. "History 60" (newest)
    ParamHistoryLast = 80,
    ParamHostUpdates = 81,  // how the outputs are announced to the host
    ParamTransport = 82,    // TransportMode
    ParamPlr = 83,          // peak-to-loudness ratio (EBU Tech 3343), LU
    ParamPsr = 84,          // peak-to-short-term-loudness ratio, LU
    // True peak of the latest 100 ms block, dBTP: of the block being filled,
    // up to its latest frame, or of the block just completed while no frame
    // of the next one was measured (so that a host whose callbacks end on
    // block boundaries reads each block's peak from the one measurement).
    ParamBlockTruePeak = 85,
};

// The first parameter after the history; controls and outputs added later
// are numbered from here on.
inline constexpr std::int32_t kFirstLaterParam = ParamHistoryLast + 1;

inline constexpr std::int32_t kHistoryPoints = ParamHistoryLast - ParamHistoryFirst + 1;  // 60
// The controls announced together after a preset or trigger changes them.
inline constexpr std::int32_t kControlCount = ParamPause + 1;  // 7

// Readings: "nothing measured" is the floor of the loudness and true-peak
// outputs; a value at or below kShownAsMinusInfAtOrBelow is shown as "-inf".
inline constexpr float kMeterFloor = -70.0f;  // LUFS or dBTP
inline constexpr float kShownAsMinusInfAtOrBelow = -69.95f;
// History points below the first measured block sit at their floor (the
// float nearest -12.2) and are shown as "--", as any relative value at or
// below kShownAsDashesAtOrBelow is.
inline constexpr float kHistoryFloor = -12.2f;
inline constexpr float kShownAsDashesAtOrBelow = -12.15f;
// Gain to Target and the platform verdicts count from this much measured
// audio on (the first short-term value, EBU Tech 3341). Time is published in
// whole seconds.
inline constexpr float kValidFromSeconds = 3.0f;
// Toggles and triggers are on at or above this plain value; TP Over is over
// above it.
inline constexpr float kOnFrom = 0.5f;
// [any] The one rule for a switch's plain value: on from kOnFrom (NaN: off).
inline constexpr bool switchOn(float plain) {
    return plain >= kOnFrom;
}

// Transport: how the measurement follows the host's transport. The plain
// value is the item's number; normalized, item / 2.
enum class TransportMode : std::int32_t {
    Free = 0,          // measures whatever comes, as without the control
    ResetOnPlay = 1,   // restarts when the transport starts playing
    WhilePlaying = 2,  // as ResetOnPlay, and measures nothing while stopped
};
inline constexpr const char* kTransportModeNames[] = {"Free", "Reset on play", "While playing"};
inline constexpr std::int32_t kTransportModeCount =
    static_cast<std::int32_t>(std::size(kTransportModeNames));  // 3

// PLR and PSR: one decimal; their floor means no reading (no integrated or
// short-term loudness yet, or silence) and is shown as "--", as any value at
// or below kRatioShownAsDashesAtOrBelow is.
inline constexpr float kRatioFloor = -20.0f;  // LU
inline constexpr float kRatioTop = 80.0f;     // LU
inline constexpr float kRatioShownAsDashesAtOrBelow = -19.95f;

// effSetSampleRate takes rates above kSampleRateAbove up to kSampleRateMax
// (Hz) and ignores the others; the plug-in keeps its previous rate then.
// The lower bound is twice the corner frequency of the K-weighting's shelf
// (ITU-R BS.1770: 2 x 1681.974450955533 Hz, the largest float below it):
// at lower rates the filter cannot be built stable.
inline constexpr float kSampleRateAbove = 3363.9487f;
inline constexpr float kSampleRateMax = 10000000.0f;  // above it a block would overflow

// Host Updates, a list: how the plug-in announces its outputs to the host
// (audioMasterAutomate, which hosts take as a user's edit). In every mode
// getParameter and the value texts give the live values, and no output is
// announced with a value the host was already told.
enum class HostUpdates : std::int32_t {
    Live = 0,         // each move beyond an output's threshold, at once
    OnceASecond = 1,  // at most once a second each, all in one pass
    Off = 2,          // never: for hosts that poll, and orlavex-scan
};
inline constexpr const char* kHostUpdatesNames[] = {"Live", "Once a second", "Off"};
inline constexpr std::int32_t kHostUpdatesModes =
    static_cast<std::int32_t>(std::size(kHostUpdatesNames));  // 3

// The delivery-platform presets: parameter 0's items and the programs, in
// this order. Custom keeps whatever Target and TP Ceiling are set.
inline constexpr const char* kPlatformNames[] = {
    "Spotify",
    "Spotify Loud",
    "Spotify Quiet",
    "Apple Music",
    "YouTube / YT Music",
    "Amazon Music",
    "Tidal",
    "Tidal Audiophile",
    "Deezer",
    "SoundCloud",
    "TikTok / IG Reels",
    "Apple Podcasts",
    "Spotify Podcasts",
    "Broadcast EBU R128",
    "US TV ATSC A/85",
    "CD / Club Master",
    "Custom",
};
inline constexpr std::int32_t kPlatformCount =
    static_cast<std::int32_t>(std::size(kPlatformNames));  // 17
inline constexpr std::int32_t kCustomPlatform = kPlatformCount - 1;

enum class ParamRole : std::uint32_t {
    Control = 0,  // the host sets it
    Output = 1,   // the plug-in writes it; setParameter ignores it
};

// How a parameter behaves when the host sets it.
enum class ParamKind : std::uint32_t {
    Continuous = 1,  // a number, snapped to its step when it has one
    List = 2,        // a choice among its items (plain value: the item's number)
    Toggle = 3,      // off or on (on from kOnFrom)
    Trigger = 4,     // a button: each press acts once and the value falls back to 0
    Meter = 5,       // an output the plug-in writes
};

// How a parameter's value text is written (the unit, if any, follows the
// number: "-14.0 LUFS").
enum class DisplayFormat : std::uint32_t {
    FormatPlain = 1,       // lists and switches by their words, else two decimals
    FormatLoudness = 2,    // one decimal, "+" from +0.05 on, "-inf" at the floor
    FormatLu = 3,          // one decimal
    FormatPeak = 4,        // as FormatLoudness
    FormatDb = 5,          // one decimal, always signed
    FormatClock = 6,       // hh:mm:ss
    FormatStatus = 7,      // the loudness status line (the value is its serial)
    FormatPeakStatus = 8,  // the true-peak status line (the value is its serial)
    FormatRelativeLu = 9,  // one decimal, always signed, "--" at the floor
    FormatRatioLu = 10,    // one decimal, "--" at the floor
    FormatOverFlag = 11,   // "OVER" above kOnFrom, else "OK"
};

// The groups of a host's parameter view, in display order (1-based, as VST 2
// hosts number them).
enum class ParamCategory : std::int16_t {
    Controls = 1,
    Readings = 2,
    Verdict = 3,
    History = 4,
};

// One parameter: everything a host is told of it and how the plug-in treats
// and shows it. Every table, text and port is derived from these rows.
struct ParamSpec {
    const char* name;  // effGetParamName; "History" for the history points, shown
                       // "History n"
    const char* unit;  // "" for none; shown in the value text after the number
                       // ("-14.0 LUFS"), while effGetParamLabel is empty
    ParamRole role;
    float min;
    float max;   // always > min
    float step;  // 0: continuous
    float defaultValue;
    ParamKind kind;
    DisplayFormat format;
    // For views with room for more, at most 63 characters (a history point's:
    // "History n: <fullName> k s Ago"); for views with little room, at most 7
    // (a history point's: "<shortName> n").
    const char* fullName;
    const char* shortName;
    ParamCategory category;
    bool automatable;  // the host may record and play back the control
    // Outputs: announced to the host when they move by at least this much
    // since it was last told (0 for controls, which are never announced so).
    float announceThreshold;
    const char* lv2Symbol;     // the LV2 edition's port carrying it, "" for none
    const char* const* items;  // List only: the item names
    std::int32_t itemCount;    // List only: max - min + 1; 0 for the other kinds
};

// An output must move by its announceThreshold before the host is told:
// half the tenth that the texts show (a LU or dB reading, shown to 0.1), half a
// second for Time, any change of a whole number (TP Over, the status
// serials), and a tenth of a LU for the relative readings, which hosts plot
// rather than read.
inline constexpr float kAnnounceTenths = 0.05f;
inline constexpr float kAnnounceSeconds = 0.5f;
inline constexpr float kAnnounceWholeNumbers = 0.5f;
inline constexpr float kAnnounceRelative = 0.1f;

// The row forms: a control the host sets (in the Controls group, never
// announced), a list (a control that chooses among `items`) and an output the
// plug-in writes (never automatable). Each takes every field it does not
// fix, so a row that leaves one out does not compile.
constexpr ParamSpec controlRow(const char* name, const char* unit, float min, float max, float step,
                               float defaultValue, ParamKind kind, DisplayFormat format,
                               const char* fullName, const char* shortName, bool automatable,
                               const char* lv2Symbol) {
    return {name,         unit,      ParamRole::Control,
            min,          max,       step,
            defaultValue, kind,      format,
            fullName,     shortName, ParamCategory::Controls,
            automatable,  0.0f,      lv2Symbol,
            nullptr,      0};
}
template <std::size_t N>
constexpr ParamSpec listRow(const char* name, const char* const (&items)[N], float defaultValue,
                            const char* fullName, const char* shortName, bool automatable,
                            const char* lv2Symbol) {
    return {name,
            "",
            ParamRole::Control,
            0.0f,
            static_cast<float>(N - 1),
            1.0f,
            defaultValue,
            ParamKind::List,
            DisplayFormat::FormatPlain,
            fullName,
            shortName,
            ParamCategory::Controls,
            automatable,
            0.0f,
            lv2Symbol,
            items,
            static_cast<std::int32_t>(N)};
}
constexpr ParamSpec outputRow(const char* name, const char* unit, float min, float max,
                              float defaultValue, DisplayFormat format, const char* fullName,
                              const char* shortName, ParamCategory category,
                              float announceThreshold, const char* lv2Symbol) {
    return {name,
            unit,
            ParamRole::Output,
            min,
            max,
            0.0f,
            defaultValue,
            ParamKind::Meter,
            format,
            fullName,
            shortName,
            category,
            false,
            announceThreshold,
            lv2Symbol,
            nullptr,
            0};
}

// One row per parameter, in parameter order; the history block is one row
// per point (ten to a macro). New parameters are new rows after the history.
#define ORLAVEX_HISTORY_POINT                                                                     \
    outputRow("History", "LU", kHistoryFloor, 12, kHistoryFloor, DisplayFormat::FormatRelativeLu, \
              "Loudness vs Target", "Hist", ParamCategory::History, kAnnounceRelative, "")
#define ORLAVEX_HISTORY_10                                                                      \
    ORLAVEX_HISTORY_POINT, ORLAVEX_HISTORY_POINT, ORLAVEX_HISTORY_POINT, ORLAVEX_HISTORY_POINT, \
        ORLAVEX_HISTORY_POINT, ORLAVEX_HISTORY_POINT, ORLAVEX_HISTORY_POINT,                    \
        ORLAVEX_HISTORY_POINT, ORLAVEX_HISTORY_POINT, ORLAVEX_HISTORY_POINT
inline constexpr ParamSpec kParamSpecs[] = {
    // Controls: name, unit, min, max, step, default, kind, format, full name,
    // short name, automatable, LV2 symbol; lists: name, items, default, full
    // name, short name, automatable, LV2 symbol.
    listRow("Platform", kPlatformNames, 0, "Delivery Platform", "Platfrm", true, "platform"),
    controlRow("Target", "LUFS", -30, -5, 0.5f, -14, ParamKind::Continuous,
               DisplayFormat::FormatLoudness, "Target Loudness", "Target", true, "target"),
    controlRow("TP Ceiling", "dBTP", -6, 0, 0.1f, -1, ParamKind::Continuous,
               DisplayFormat::FormatPeak, "True-Peak Ceiling", "TP Ceil", true, "ceiling"),
    controlRow("Prev Platform", "", 0, 1, 1, 0, ParamKind::Trigger, DisplayFormat::FormatPlain,
               "Previous Platform", "Prev", false, ""),
    controlRow("Next Platform", "", 0, 1, 1, 0, ParamKind::Trigger, DisplayFormat::FormatPlain,
               "Next Platform", "Next", false, ""),
    controlRow("Reset", "", 0, 1, 1, 0, ParamKind::Trigger, DisplayFormat::FormatPlain,
               "Reset Measurement", "Reset", false, "reset"),
    controlRow("Pause", "", 0, 1, 1, 0, ParamKind::Toggle, DisplayFormat::FormatPlain,
               "Pause Measuring", "Pause", true, "pause"),
    // Outputs: name, unit, min, max, default, format, full name, short name,
    // category, announce threshold, LV2 symbol.
    outputRow("Momentary", "LUFS", kMeterFloor, 5, kMeterFloor, DisplayFormat::FormatLoudness,
              "Momentary Loudness", "Moment", ParamCategory::Readings, kAnnounceTenths,
              "momentary"),
    outputRow("Short Term", "LUFS", kMeterFloor, 5, kMeterFloor, DisplayFormat::FormatLoudness,
              "Short-Term Loudness", "Short", ParamCategory::Readings, kAnnounceTenths,
              "short_term"),
    outputRow("Integrated", "LUFS", kMeterFloor, 5, kMeterFloor, DisplayFormat::FormatLoudness,
              "Integrated Loudness", "Integr", ParamCategory::Readings, kAnnounceTenths,
              "integrated"),
    outputRow("Range", "LU", 0, 40, 0, DisplayFormat::FormatLu, "Loudness Range", "Range",
              ParamCategory::Readings, kAnnounceTenths, "range"),
    outputRow("True Peak", "dBTP", kMeterFloor, 12, kMeterFloor, DisplayFormat::FormatPeak,
              "True Peak", "TruePk", ParamCategory::Readings, kAnnounceTenths, "true_peak"),
    outputRow("Momentary Max", "LUFS", kMeterFloor, 5, kMeterFloor, DisplayFormat::FormatLoudness,
              "Maximum Momentary Loudness", "MomMax", ParamCategory::Readings, kAnnounceTenths,
              "momentary_max"),
    outputRow("Short Term Max", "LUFS", kMeterFloor, 5, kMeterFloor, DisplayFormat::FormatLoudness,
              "Maximum Short-Term Loudness", "ShrtMax", ParamCategory::Readings, kAnnounceTenths,
              "short_term_max"),
    outputRow("Time", "", 0, 86400, 0, DisplayFormat::FormatClock, "Measuring Time", "Time",
              ParamCategory::Readings, kAnnounceSeconds, "time"),
    outputRow("Gain to Target", "dB", -40, 40, 0, DisplayFormat::FormatDb, "Gain to Target", "Gain",
              ParamCategory::Verdict, kAnnounceTenths, "gain_to_target"),
    outputRow("TP Headroom", "dB", -20, 80, 0, DisplayFormat::FormatDb, "True-Peak Headroom",
              "TP Head", ParamCategory::Verdict, kAnnounceTenths, "tp_headroom"),
    outputRow("TP Over", "", 0, 1, 0, DisplayFormat::FormatOverFlag, "True Peak Over Ceiling",
              "TP Over", ParamCategory::Verdict, kAnnounceWholeNumbers, "tp_over"),
    // The status lines: the value is a serial that moves with each new line.
    outputRow("Status", "", 0, 1000, 0, DisplayFormat::FormatStatus, "Loudness Status", "Status",
              ParamCategory::Verdict, kAnnounceWholeNumbers, ""),
    outputRow("TP Status", "", 0, 1000, 0, DisplayFormat::FormatPeakStatus, "True-Peak Status",
              "TP Stat", ParamCategory::Verdict, kAnnounceWholeNumbers, ""),
    outputRow("Meter vs Target", "LU", -18, 18, -18, DisplayFormat::FormatRelativeLu,
              "Momentary Loudness vs Target", "vsTrgt", ParamCategory::Verdict, kAnnounceRelative,
              "meter_vs_target"),
    ORLAVEX_HISTORY_10,
    ORLAVEX_HISTORY_10,
    ORLAVEX_HISTORY_10,
    ORLAVEX_HISTORY_10,
    ORLAVEX_HISTORY_10,
    ORLAVEX_HISTORY_10,  // History 1 .. History 60
    listRow("Host Updates", kHostUpdatesNames, 0, "Host Updates of the Readings", "Updates", false,
            ""),
    listRow("Transport", kTransportModeNames, 0, "Follow the Host's Transport", "Transpt", true,
            "transport"),
    outputRow("PLR", "LU", kRatioFloor, kRatioTop, kRatioFloor, DisplayFormat::FormatRatioLu,
              "Peak to Loudness Ratio", "PLR", ParamCategory::Readings, kAnnounceTenths, "plr"),
    outputRow("PSR", "LU", kRatioFloor, kRatioTop, kRatioFloor, DisplayFormat::FormatRatioLu,
              "Peak to Short-Term Loudness Ratio", "PSR", ParamCategory::Readings, kAnnounceTenths,
              "psr"),
    // No LV2 port: the LV2 edition's ports stay as published.
    outputRow("Block TP", "dBTP", kMeterFloor, 12, kMeterFloor, DisplayFormat::FormatPeak,
              "True Peak of the Latest 100 ms Block", "BlockTP", ParamCategory::Readings,
              kAnnounceTenths, ""),
};
#undef ORLAVEX_HISTORY_10
#undef ORLAVEX_HISTORY_POINT

inline constexpr std::int32_t kParamCount = static_cast<std::int32_t>(std::size(kParamSpecs));

// True when `index` names a parameter; negative indices count as too large.
constexpr bool isParamIndex(std::int32_t index) {
    return static_cast<std::uint32_t>(index) < static_cast<std::uint32_t>(kParamCount);
}

// The row of a parameter; `index` must satisfy isParamIndex.
constexpr const ParamSpec& paramSpec(std::int32_t index) {
    return kParamSpecs[index];
}

// True when `index` names one of the history points.
constexpr bool isHistoryIndex(std::int32_t index) {
    return index >= ParamHistoryFirst && index <= ParamHistoryLast;
}

// The number of items of a list (0 for other kinds): one per whole plain
// value of its range, which the row checks below hold it to.
constexpr std::int32_t listItemCount(const ParamSpec& s) {
    return s.itemCount;
}

// True when `index` names an output, which the plug-in writes and the host
// cannot set: 7..80 and any output numbered after the history.
constexpr bool isOutputIndex(std::int32_t index) {
    return isParamIndex(index) && paramSpec(index).role == ParamRole::Output;
}

// Plain value -> the normalized value a host passes to setParameter:
// linear over the plain range, limited to [0, 1]. Controls with a step snap
// the plain value to it.
constexpr float normalizedFromPlain(std::int32_t index, float plain) {
    const ParamSpec& s = paramSpec(index);
    const float n = (plain - s.min) / (s.max - s.min);
    return n < 0.0f ? 0.0f : (n > 1.0f ? 1.0f : n);
}

// Normalized value from getParameter -> plain value: linear over the plain
// range (exact for the outputs, which the plug-in stores as
// (plain - min) / (max - min)).
constexpr float plainFromNormalized(std::int32_t index, float normalized) {
    const ParamSpec& s = paramSpec(index);
    return s.min + normalized * (s.max - s.min);
}

// A platform's dashed short name, the form orlavex-scan takes and the LV2
// edition's preset URIs end in: letters and digits in lower case, every other
// run of characters one dash ("Broadcast EBU R128" -> "broadcast-ebu-r128",
// "US TV ATSC A/85" -> "us-tv-atsc-a-85").
inline std::string platformShortName(std::string_view name) {
    std::string s;
    for (const char c : name) {
        const bool digit = c >= '0' && c <= '9';
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        if (digit || lower || upper) {
            s += upper ? static_cast<char>(c - 'A' + 'a') : c;
        } else if (!s.empty() && s.back() != '-') {
            s += '-';
        }
    }
    while (!s.empty() && s.back() == '-') s.pop_back();
    return s;
}

// What every row must hold; rowProblem names the first thing a row lacks,
// and the static_assert below turns it into a compile error.
namespace detail {
constexpr std::size_t textLength(const char* text) {
    return std::string_view(text).size();
}
constexpr const char* rowProblem(const ParamSpec& s, bool point) {
    // A text left null does not compile here (its length is not a constant).
    (void)(textLength(s.unit) + textLength(s.lv2Symbol));
    if (textLength(s.name) == 0 || textLength(s.fullName) == 0 || textLength(s.shortName) == 0) {
        return "a name is empty";
    }
    // The host bounds: names of 23 characters, short names of 7, full names
    // of 63; a history point's (`point`) number and words count in.
    if (textLength(s.name) + (point ? 3 : 0) > 23) return "the name is too long";
    if (textLength(s.shortName) + (point ? 3 : 0) > 7) return "the short name is too long";
    if (textLength(s.fullName) + (point ? 20 : 0) > 63) return "the full name is too long";
    if (!(s.min < s.max) || s.defaultValue < s.min || s.defaultValue > s.max || s.step < 0.0f) {
        return "the range is wrong";
    }
    const bool output = s.kind == ParamKind::Meter;
    if (output != (s.role == ParamRole::Output)) return "kind and role disagree";
    if (output && (!(s.announceThreshold > 0.0f) || s.step != 0.0f || s.automatable ||
                   s.category == ParamCategory::Controls || s.itemCount != 0)) {
        return "an output needs a threshold, no step, no automation, a group of readings";
    }
    if (!output && (s.announceThreshold != 0.0f || s.category != ParamCategory::Controls)) {
        return "a control is in the Controls group and has no announce threshold";
    }
    if ((s.kind == ParamKind::List) != (s.itemCount > 0)) return "only a list has items";
    if (s.kind == ParamKind::List &&
        (s.min != 0.0f || s.step != 1.0f || s.max != static_cast<float>(s.itemCount - 1))) {
        return "a list counts its items from 0 in steps of 1";
    }
    if ((s.kind == ParamKind::Toggle || s.kind == ParamKind::Trigger) &&
        (s.min != 0.0f || s.max != 1.0f || s.step != 1.0f)) {
        return "a switch is 0 or 1";
    }
    if (s.format < DisplayFormat::FormatPlain || s.format > DisplayFormat::FormatOverFlag ||
        s.category < ParamCategory::Controls || s.category > ParamCategory::History ||
        s.kind < ParamKind::Continuous || s.kind > ParamKind::Meter) {
        return "kind, format or category is missing";
    }
    return nullptr;
}
constexpr std::int32_t firstIncompleteRow() {
    for (std::int32_t i = 0; i < kParamCount; ++i) {
        if (rowProblem(kParamSpecs[i], isHistoryIndex(i)) != nullptr) return i;
        const std::string_view symbol = kParamSpecs[i].lv2Symbol;
        for (std::int32_t k = 0; k < i; ++k) {
            if (!symbol.empty() && symbol == kParamSpecs[k].lv2Symbol) return i;
        }
    }
    return kParamCount;
}
}  // namespace detail
static_assert(
    detail::firstIncompleteRow() == kParamCount,
    "a parameter row lacks a field (detail::rowProblem says which) or repeats an LV2 symbol");

static_assert(std::string_view(kParamSpecs[ParamHistoryFirst - 1].name) == "Meter vs Target" &&
                  std::string_view(kParamSpecs[ParamHistoryFirst].name) == "History" &&
                  std::string_view(kParamSpecs[ParamHistoryLast].name) == "History" &&
                  kParamCount > ParamHistoryLast,
              "the history rows stand at ParamHistoryFirst..ParamHistoryLast");
static_assert(paramSpec(ParamPlatform).max == static_cast<float>(kPlatformCount - 1),
              "Platform spans the platform list");
static_assert(std::string_view(kParamSpecs[ParamHostUpdates].name) == "Host Updates" &&
                  paramSpec(ParamHostUpdates).max == static_cast<float>(kHostUpdatesModes - 1),
              "Host Updates stands after the history and spans its list");
static_assert(std::string_view(kParamSpecs[ParamTransport].name) == "Transport" &&
                  std::string_view(kParamSpecs[ParamPsr].name) == "PSR" &&
                  std::string_view(kParamSpecs[ParamBlockTruePeak].name) == "Block TP" &&
                  kParamCount == ParamBlockTruePeak + 1,
              "Transport, PLR, PSR and Block TP stand at their numbers");

}  // namespace orlavex
