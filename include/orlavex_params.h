// Orlavex's published parameter contract, as a host author reads it: the
// parameter numbers, their names, units and plain ranges, how plain values
// map to the normalized [0, 1] values of setParameter and getParameter, the
// display conventions of the value texts, and the platform presets (which are
// also the plug-in's programs). VST 2 has no range query, so this header is
// how a host learns the ranges. Depends on nothing but the C++ library.
//
// Adding a parameter: one row at the end of `kParamSpecs` (its number is the
// row's position); the count and everything built on it follow. Give it a
// named number in `ParamIndex` where code needs to name it.
#pragma once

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

enum class ParamRole : std::uint32_t {
    Control = 0,  // the host sets it
    Output = 1,   // the plug-in writes it; setParameter ignores it
};

// A parameter as effGetParamName / effGetParamLabel show it and the plain
// range its normalized value spans. Controls with a step snap to it.
struct ParamSpec {
    const char* name;  // "History" for the history points, shown "History n"
    const char* unit;  // "" for none; shown in the value text after the number
                       // ("-14.0 LUFS"), while effGetParamLabel is empty
    ParamRole role;
    float min;
    float max;   // always > min
    float step;  // 0: continuous
    float defaultValue;
};

// One row per parameter, in parameter order; the history block is one row
// per point (ten to a macro). New parameters are new rows after the history.
#define ORLAVEX_HISTORY_POINT \
    { "History", "LU", ParamRole::Output, kHistoryFloor, 12, 0, kHistoryFloor }
#define ORLAVEX_HISTORY_10                                                                      \
    ORLAVEX_HISTORY_POINT, ORLAVEX_HISTORY_POINT, ORLAVEX_HISTORY_POINT, ORLAVEX_HISTORY_POINT, \
        ORLAVEX_HISTORY_POINT, ORLAVEX_HISTORY_POINT, ORLAVEX_HISTORY_POINT,                    \
        ORLAVEX_HISTORY_POINT, ORLAVEX_HISTORY_POINT, ORLAVEX_HISTORY_POINT
inline constexpr ParamSpec kParamSpecs[] = {
    {"Platform", "", ParamRole::Control, 0, 16, 1, 0},
    {"Target", "LUFS", ParamRole::Control, -30, -5, 0.5f, -14},
    {"TP Ceiling", "dBTP", ParamRole::Control, -6, 0, 0.1f, -1},
    {"Prev Platform", "", ParamRole::Control, 0, 1, 1, 0},
    {"Next Platform", "", ParamRole::Control, 0, 1, 1, 0},
    {"Reset", "", ParamRole::Control, 0, 1, 1, 0},
    {"Pause", "", ParamRole::Control, 0, 1, 1, 0},
    {"Momentary", "LUFS", ParamRole::Output, kMeterFloor, 5, 0, kMeterFloor},
    {"Short Term", "LUFS", ParamRole::Output, kMeterFloor, 5, 0, kMeterFloor},
    {"Integrated", "LUFS", ParamRole::Output, kMeterFloor, 5, 0, kMeterFloor},
    {"Range", "LU", ParamRole::Output, 0, 40, 0, 0},
    {"True Peak", "dBTP", ParamRole::Output, kMeterFloor, 12, 0, kMeterFloor},
    {"Momentary Max", "LUFS", ParamRole::Output, kMeterFloor, 5, 0, kMeterFloor},
    {"Short Term Max", "LUFS", ParamRole::Output, kMeterFloor, 5, 0, kMeterFloor},
    {"Time", "", ParamRole::Output, 0, 86400, 0, 0},
    {"Gain to Target", "dB", ParamRole::Output, -40, 40, 0, 0},
    {"TP Headroom", "dB", ParamRole::Output, -20, 80, 0, 0},
    {"TP Over", "", ParamRole::Output, 0, 1, 0, 0},
    {"Status", "", ParamRole::Output, 0, 1000, 0, 0},
    {"TP Status", "", ParamRole::Output, 0, 1000, 0, 0},
    {"Meter vs Target", "LU", ParamRole::Output, -18, 18, 0, -18},
    ORLAVEX_HISTORY_10,
    ORLAVEX_HISTORY_10,
    ORLAVEX_HISTORY_10,
    ORLAVEX_HISTORY_10,
    ORLAVEX_HISTORY_10,
    ORLAVEX_HISTORY_10,  // History 1 .. History 60
    {"Host Updates", "", ParamRole::Control, 0, 2, 1, 0},
    {"Transport", "", ParamRole::Control, 0, kTransportModeCount - 1, 1, 0},
    {"PLR", "LU", ParamRole::Output, kRatioFloor, kRatioTop, 0, kRatioFloor},
    {"PSR", "LU", ParamRole::Output, kRatioFloor, kRatioTop, 0, kRatioFloor},
    {"Block TP", "dBTP", ParamRole::Output, -70, 12, 0, -70},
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
