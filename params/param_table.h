// The process-wide description of Orlavex's host parameters and the
// mappings between plain values and the normalized [0, 1] values hosts see.
// Numbers, names, units, ranges and counts come from the published contract
// (include/orlavex_params.h); this table adds how the plug-in treats and
// shows each one.
#pragma once

#include <cstdint>

#include "../include/orlavex_params.h"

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
    FormatRatioLu = 9,  // one decimal, "--" at the floor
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

// Built once per process (thread-safe), then only read.
extern ParamDescriptor paramTable[kParamCount];
extern const char* platformNames[kPlatformCount];
extern const char* hostUpdatesNames[kHostUpdatesModes];

// [any] Builds paramTable and platformNames exactly once, whichever thread first
// asks and however many ask at the same time; returns when they are built.
void ensureParamTable();

// [any] The mappings between plain and normalized values.
float normalizeValue(const ParamDescriptor& d, float plain);
// [any] `normalized` must already lie in [0, 1].
float denormalizeValue(const ParamDescriptor& d, float normalized);

}  // namespace orlavex
