// The process-wide description of Orlavex's 81 host parameters and the
// mappings between plain values and the normalized [0, 1] values hosts see.
#pragma once

#include <cstdint>

namespace orlavex {

enum class ParamKind : uint32_t {
    Continuous = 0,  // host-settable number, optionally snapped to a step
    List = 1,        // host-settable choice among listItems
    Toggle = 2,      // on/off
    Trigger = 3,     // momentary button
    Meter = 4,       // read-only output written by the plug-in
};

enum class DisplayFormat : uint32_t {
    FormatPlain = 0,
    FormatLoudness = 1,
    FormatLu = 2,
    FormatPeak = 3,
    FormatDb = 4,
    FormatClock = 5,
    FormatStatus = 6,
    FormatPeakStatus = 7,
    FormatRelativeLu = 8,
};

inline constexpr int32_t kParamNameSize = 20;

struct ParamDescriptor {
    char name[kParamNameSize];
    const char* label;  // never null
    ParamKind kind;
    float min;
    float max;  // always > min
    float step;
    float defaultValue;
    const char* const* listItems;  // List only
    int32_t listCount;             // List only
    DisplayFormat format;
};

// Parameter numbers as the host sees them.
enum ParamIndex : int32_t {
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
    ParamHistoryFirst = 21,
};

inline constexpr int32_t kHistoryPoints = 60;
inline constexpr int32_t kParamCount = ParamHistoryFirst + kHistoryPoints;  // 81
inline constexpr int32_t kControlCount = 7;                                 // 0..6
inline constexpr int32_t kPlatformCount = 17;

// Floor of the history outputs: the float nearest -12.2, shown as "--".
inline constexpr float kHistoryFloor = -12.2f;

// True when `index` names a parameter; negative indices count as too large.
inline bool isParamIndex(int32_t index) {
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(kParamCount);
}

// Built once per process (thread-safe), then only read.
extern ParamDescriptor paramTable[kParamCount];
extern const char* platformNames[kPlatformCount];

// Builds paramTable and platformNames exactly once, whichever thread first
// asks and however many ask at the same time; returns when they are built.
void ensureParamTable();

float normalizeValue(const ParamDescriptor& d, float plain);
// `normalized` must already lie in [0, 1].
float denormalizeValue(const ParamDescriptor& d, float normalized);

}  // namespace orlavex
