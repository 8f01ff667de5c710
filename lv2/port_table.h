// The ports of the LV2 edition: numbers, symbols, names, ranges and
// properties. The shell validates what hosts send against it, and the bundle
// generator writes the plug-in description from it. Port numbers and symbols
// are published (hosts save sessions by them): never renumber or rename,
// only append.
#pragma once

#include <cstdint>
#include <string>

namespace orlavex::lv2 {

// The plug-in's URI. It names this plug-in for good: it never changes.
inline constexpr const char* kPluginUri = "urn:kestrowyn:orlavex";
// Presets are kPresetUriPrefix followed by the platform's dashed short name.
inline constexpr const char* kPresetUriPrefix = "urn:kestrowyn:orlavex:preset:";
// The UI (ui:X11UI) and its binary in the bundle.
inline constexpr const char* kUiUri = "urn:kestrowyn:orlavex#ui";
inline constexpr const char* kUiBinary = "orlavex_ui.so";

enum Port : uint32_t {
    PortInLeft = 0,
    PortInRight = 1,
    PortOutLeft = 2,
    PortOutRight = 3,
    PortPlatform = 4,
    PortUseTarget = 5,
    PortTarget = 6,
    PortUseCeiling = 7,
    PortCeiling = 8,
    PortReset = 9,
    PortPause = 10,
    PortMomentary = 11,
    PortShortTerm = 12,
    PortIntegrated = 13,
    PortRange = 14,
    PortTruePeak = 15,
    PortMomentaryMax = 16,
    PortShortTermMax = 17,
    PortTime = 18,
    PortGainToTarget = 19,
    PortTpHeadroom = 20,
    PortTpOver = 21,
    PortMeterVsTarget = 22,
    PortTargetInForce = 23,
    PortCeilingInForce = 24,
    PortStatus = 25,
    PortStatusAmount = 26,
    PortTpStatus = 27,
    PortTpStatusAmount = 28,
    PortPlr = 29,
    PortPsr = 30,
    PortTransport = 31,
    PortPosition = 32,
    kPortCount = 33,
};

enum class PortKind : uint32_t {
    AudioIn,
    AudioOut,
    ControlIn,
    ControlOut,
    PositionIn,  // atom:Sequence of the host's time:Position
};

enum class PortUnit : uint32_t { None, Lufs, Lu, Dbtp, Db, Seconds };

// Port properties, as bits.
inline constexpr uint32_t kToggled = 1;
inline constexpr uint32_t kInteger = 2;
inline constexpr uint32_t kEnumeration = 4;
inline constexpr uint32_t kTrigger = 8;
// A loudness or peak reading whose floor means "nothing measured" (-inf).
inline constexpr uint32_t kFloorIsNone = 16;
// A ratio (PLR, PSR) whose floor means "no reading" (--).
inline constexpr uint32_t kFloorIsNoRatio = 32;

// Labelled values of an enumeration port (or the floor of a reading).
enum class PortLabels : uint32_t { None, Platforms, StatusKinds, PeakStatusKinds, TransportModes };

struct PortInfo {
    const char* symbol;
    const char* name;
    PortKind kind;
    float min;  // control ports only
    float max;
    float defaultValue;
    PortUnit unit;
    uint32_t properties;
    PortLabels labels;
    const char* comment;
    int32_t param;  // the VST 2 parameter the port carries, or kNoParam
};

inline constexpr int32_t kNoParam = -1;

// [any] The row of port `index` (< kPortCount). A port that carries a VST 2
// parameter takes its symbol, name, range, default, unit and properties from
// the parameter's row in the published contract; the others have their own.
const PortInfo& portInfo(uint32_t index);

// [any] The symbol of a unit ("LUFS"); "" for none.
constexpr const char* unitSymbol(PortUnit unit) {
    switch (unit) {
        case PortUnit::Lufs:
            return "LUFS";
        case PortUnit::Lu:
            return "LU";
        case PortUnit::Dbtp:
            return "dBTP";
        case PortUnit::Db:
            return "dB";
        case PortUnit::Seconds:
            return "s";
        case PortUnit::None:
            break;
    }
    return "";
}

// [any] True for an output port whose name carries its unit: hosts show an
// output's value in a box too narrow for a number and a unit (Ardour 7.3
// cuts "-18.0 LUFS" to "-18.0 LU"), so the box shows the number alone and
// the name says the unit ("Momentary (LUFS)").
constexpr bool nameCarriesUnit(const PortInfo& p) {
    return p.kind == PortKind::ControlOut && p.unit != PortUnit::None;
}

// [any] The name hosts show for port `index`.
inline std::string shownPortName(uint32_t index) {
    const PortInfo& p = portInfo(index);
    if (!nameCarriesUnit(p)) return p.name;
    return std::string(p.name) + " (" + unitSymbol(p.unit) + ")";
}

// [any] The labels of the status enumerations, indexed by their kind.
const char* statusKindLabel(int32_t kind);
const char* peakStatusKindLabel(int32_t kind);

}  // namespace orlavex::lv2
