#include "param_table.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform_presets.h"

namespace orlavex {

ParamDescriptor paramTable[kParamCount];
const char* platformNames[kPlatformCount];

namespace {

// Set, with release ordering, only after every row is complete.
std::atomic<bool> tableBuilt{false};
std::once_flag tableOnce;

void setRow(int32_t index, const char* name, const char* label, ParamKind kind, float min,
            float max, float step, float defaultValue, DisplayFormat format) {
    ParamDescriptor& d = paramTable[index];
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.label = label;
    d.kind = kind;
    d.min = min;
    d.max = max;
    d.step = step;
    d.defaultValue = defaultValue;
    d.listItems = nullptr;
    d.listCount = 0;
    d.format = format;
}

void buildParamTable() {
    using K = ParamKind;
    using F = DisplayFormat;
    for (int32_t i = 0; i < kPlatformCount; ++i) platformNames[i] = platformPresets[i].name;

    setRow(ParamPlatform, "Platform", "", K::List, 0, 16, 1, 0, F::FormatPlain);
    paramTable[ParamPlatform].listItems = platformNames;
    paramTable[ParamPlatform].listCount = kPlatformCount;
    setRow(ParamTarget, "Target", "LUFS", K::Continuous, -30, -5, 0.5f, -14, F::FormatLoudness);
    setRow(ParamCeiling, "TP Ceiling", "dBTP", K::Continuous, -6, 0, 0.1f, -1, F::FormatPeak);
    setRow(ParamPrevPlatform, "Prev Platform", "", K::Trigger, 0, 1, 1, 0, F::FormatPlain);
    setRow(ParamNextPlatform, "Next Platform", "", K::Trigger, 0, 1, 1, 0, F::FormatPlain);
    setRow(ParamReset, "Reset", "", K::Trigger, 0, 1, 1, 0, F::FormatPlain);
    setRow(ParamPause, "Pause", "", K::Toggle, 0, 1, 1, 0, F::FormatPlain);
    setRow(ParamMomentary, "Momentary", "LUFS", K::Meter, -70, 5, 0, -70, F::FormatLoudness);
    setRow(ParamShortTerm, "Short Term", "LUFS", K::Meter, -70, 5, 0, -70, F::FormatLoudness);
    setRow(ParamIntegrated, "Integrated", "LUFS", K::Meter, -70, 5, 0, -70, F::FormatLoudness);
    setRow(ParamRange, "Range", "LU", K::Meter, 0, 40, 0, 0, F::FormatLu);
    setRow(ParamTruePeak, "True Peak", "dBTP", K::Meter, -70, 12, 0, -70, F::FormatPeak);
    setRow(ParamMomentaryMax, "Momentary Max", "LUFS", K::Meter, -70, 5, 0, -70, F::FormatLoudness);
    setRow(ParamShortTermMax, "Short Term Max", "LUFS", K::Meter, -70, 5, 0, -70,
           F::FormatLoudness);
    setRow(ParamTime, "Time", "", K::Meter, 0, 86400, 0, 0, F::FormatClock);
    setRow(ParamGainToTarget, "Gain to Target", "dB", K::Meter, -40, 40, 0, 0, F::FormatDb);
    setRow(ParamTpHeadroom, "TP Headroom", "dB", K::Meter, -20, 80, 0, 0, F::FormatDb);
    setRow(ParamTpOver, "TP Over", "", K::Meter, 0, 1, 0, 0, F::FormatPlain);
    setRow(ParamStatus, "Status", "", K::Meter, 0, 1000, 0, 0, F::FormatStatus);
    setRow(ParamTpStatus, "TP Status", "", K::Meter, 0, 1000, 0, 0, F::FormatPeakStatus);
    setRow(ParamMeterVsTarget, "Meter vs Target", "LU", K::Meter, -18, 18, 0, -18,
           F::FormatRelativeLu);

    for (int32_t n = 1; n <= kHistoryPoints; ++n) {
        char scratch[kParamNameSize];
        std::snprintf(scratch, sizeof scratch, "History %d", static_cast<int>(n));
        setRow(ParamHistoryFirst - 1 + n, scratch, "LU", K::Meter, kHistoryFloor, 12, 0,
               kHistoryFloor, F::FormatRelativeLu);
    }
}

}  // namespace

void ensureParamTable() {
    if (tableBuilt.load(std::memory_order_acquire)) return;
    std::call_once(tableOnce, [] {
        buildParamTable();
        tableBuilt.store(true, std::memory_order_release);
    });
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
