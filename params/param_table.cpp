#include "param_table.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform_presets.h"
#include "run_once.h"

namespace orlavex {

ParamDescriptor paramTable[kParamCount];
const char* platformNames[kPlatformCount];
const char* hostUpdatesNames[kHostUpdatesModes];

namespace {

// Done, with release ordering, only after every row is complete.
OnceFlag tableOnce;

// One row: name, unit, range, step and default from the published contract,
// kind and display format from the plug-in.
void setRow(int32_t index, const char* name, ParamKind kind, DisplayFormat format) {
    const ParamSpec& spec = paramSpec(index);
    ParamDescriptor& d = paramTable[index];
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.label = spec.unit;
    d.kind = kind;
    d.min = spec.min;
    d.max = spec.max;
    d.step = spec.step;
    d.defaultValue = spec.defaultValue;
    d.listItems = nullptr;
    d.listCount = 0;
    d.format = format;
}

void setRow(int32_t index, ParamKind kind, DisplayFormat format) {
    setRow(index, paramSpec(index).name, kind, format);
}

void buildParamTable() {
    using K = ParamKind;
    using F = DisplayFormat;
    for (int32_t i = 0; i < kPlatformCount; ++i) platformNames[i] = platformPresets[i].name;

    setRow(ParamPlatform, K::List, F::FormatPlain);
    paramTable[ParamPlatform].listItems = platformNames;
    paramTable[ParamPlatform].listCount = kPlatformCount;
    setRow(ParamTarget, K::Continuous, F::FormatLoudness);
    setRow(ParamCeiling, K::Continuous, F::FormatPeak);
    setRow(ParamPrevPlatform, K::Trigger, F::FormatPlain);
    setRow(ParamNextPlatform, K::Trigger, F::FormatPlain);
    setRow(ParamReset, K::Trigger, F::FormatPlain);
    setRow(ParamPause, K::Toggle, F::FormatPlain);
    setRow(ParamMomentary, K::Meter, F::FormatLoudness);
    setRow(ParamShortTerm, K::Meter, F::FormatLoudness);
    setRow(ParamIntegrated, K::Meter, F::FormatLoudness);
    setRow(ParamRange, K::Meter, F::FormatLu);
    setRow(ParamTruePeak, K::Meter, F::FormatPeak);
    setRow(ParamMomentaryMax, K::Meter, F::FormatLoudness);
    setRow(ParamShortTermMax, K::Meter, F::FormatLoudness);
    setRow(ParamTime, K::Meter, F::FormatClock);
    setRow(ParamGainToTarget, K::Meter, F::FormatDb);
    setRow(ParamTpHeadroom, K::Meter, F::FormatDb);
    setRow(ParamTpOver, K::Meter, F::FormatPlain);
    setRow(ParamStatus, K::Meter, F::FormatStatus);
    setRow(ParamTpStatus, K::Meter, F::FormatPeakStatus);
    setRow(ParamMeterVsTarget, K::Meter, F::FormatRelativeLu);

    for (int32_t n = 1; n <= kHistoryPoints; ++n) {
        char scratch[kParamNameSize];
        std::snprintf(scratch, sizeof scratch, "%s %d", paramSpec(ParamHistoryFirst).name,
                      static_cast<int>(n));
        setRow(ParamHistoryFirst - 1 + n, scratch, K::Meter, F::FormatRelativeLu);
    }

    for (int32_t i = 0; i < kHostUpdatesModes; ++i) hostUpdatesNames[i] = kHostUpdatesNames[i];
    setRow(ParamHostUpdates, K::List, F::FormatPlain);
    paramTable[ParamHostUpdates].listItems = hostUpdatesNames;
    paramTable[ParamHostUpdates].listCount = kHostUpdatesModes;
    setRow(ParamTransport, K::List, F::FormatPlain);
    paramTable[ParamTransport].listItems = kTransportModeNames;
    paramTable[ParamTransport].listCount = kTransportModeCount;
    setRow(ParamPlr, K::Meter, F::FormatRatioLu);
    setRow(ParamPsr, K::Meter, F::FormatRatioLu);
    setRow(ParamBlockTruePeak, K::Meter, F::FormatPeak);
}

}  // namespace

void ensureParamTable() {
    runOnce(tableOnce, buildParamTable);
}

float normalizeValue(const ParamDescriptor& d, float plain) {
    float n = 0.0f;
    switch (d.kind) {
        case ParamKind::Toggle:
        case ParamKind::Trigger:
            return plain >= 0.5f ? 1.0f : 0.0f;
        case ParamKind::List:
            if (d.listCount < 2) return 0.0f;
            n = plain / static_cast<float>(d.listCount - 1);
            break;
        default:
            n = (plain - d.min) / (d.max - d.min);
            break;
    }
    if (n < 0.0f) return 0.0f;
    if (n > 1.0f) return 1.0f;
    return n;
}

float denormalizeValue(const ParamDescriptor& d, float normalized) {
    if (d.kind == ParamKind::List) {
        return std::floor(0.5f + static_cast<float>(d.listCount - 1) * normalized);
    }
    float p = d.min + (d.max - d.min) * normalized;
    if (d.step > 0.0f) p = d.min + d.step * std::floor((p - d.min) / d.step + 0.5f);
    if (p < d.min) return d.min;
    if (p > d.max) return d.max;
    return p;
}

}  // namespace orlavex
