#include "param_properties.h"

#include <cstdio>
#include <cstring>

#include "param_table.h"

namespace orlavex {

namespace {

struct ParamNames {
    const char* fullName;   // at most 63 characters
    const char* shortName;  // at most 7 characters
};

// Rows 0 .. ParamHistoryFirst - 1; the history points are named in code.
constexpr ParamNames kFixedNames[ParamHistoryFirst] = {
    {"Delivery Platform", "Platfrm"},
    {"Target Loudness", "Target"},
    {"True-Peak Ceiling", "TP Ceil"},
    {"Previous Platform", "Prev"},
    {"Next Platform", "Next"},
    {"Reset Measurement", "Reset"},
    {"Pause Measuring", "Pause"},
    {"Momentary Loudness", "Moment"},
    {"Short-Term Loudness", "Short"},
    {"Integrated Loudness", "Integr"},
    {"Loudness Range", "Range"},
    {"True Peak", "TruePk"},
    {"Maximum Momentary Loudness", "MomMax"},
    {"Maximum Short-Term Loudness", "ShrtMax"},
    {"Measuring Time", "Time"},
    {"Gain to Target", "Gain"},
    {"True-Peak Headroom", "TP Head"},
    {"True Peak Over Ceiling", "TP Over"},
    {"Loudness Status", "Status"},
    {"True-Peak Status", "TP Stat"},
    {"Momentary Loudness vs Target", "vsTrgt"},
};

// Parameters after the history points, from ParamHostUpdates on.
constexpr ParamNames kLaterNames[] = {
    {"Host Updates of the Readings", "Updates"},
    {"Follow the Host's Transport", "Transpt"},
    {"Peak to Loudness Ratio", "PLR"},
    {"Peak to Short-Term Loudness Ratio", "PSR"},
    {"True Peak of the Latest 100 ms Block", "BlockTP"},
};
constexpr int32_t kLaterCount = static_cast<int32_t>(sizeof kLaterNames / sizeof kLaterNames[0]);

constexpr const char* kCategoryLabels[] = {"Controls", "Readings", "Verdict", "History"};

// Parameters after the history join the controls or the readings, by role.
ParamCategory categoryOf(int32_t index) {
    if (index < ParamMomentary) return ParamCategory::Controls;
    if (index < ParamGainToTarget) return ParamCategory::Readings;
    if (index < ParamHistoryFirst) return ParamCategory::Verdict;
    if (index <= ParamHistoryLast) return ParamCategory::History;
    return paramSpec(index).role == ParamRole::Control ? ParamCategory::Controls
                                                       : ParamCategory::Readings;
}

// Position in the view: the categories in order, each in parameter order,
// so that controls numbered after the history still show with the others.
void placeInView(int32_t index, int16_t& displayIndex, int16_t& inCategory) {
    const ParamCategory category = categoryOf(index);
    int32_t before = 0;
    int32_t same = 0;
    for (int32_t i = 0; i < kParamCount; ++i) {
        const ParamCategory c = categoryOf(i);
        if (c < category || (c == category && i < index)) ++before;
        if (c == category) ++same;
    }
    displayIndex = static_cast<int16_t>(before);
    inCategory = static_cast<int16_t>(same);
}

void copyBounded(char* dest, std::size_t size, const char* text) {
    std::snprintf(dest, size, "%s", text);
}

// Steps of a settable parameter, in normalized units: one item of a list,
// one grid step of a stepped number (and ten of them, or one list item, as
// the coarse step); switches step from one end to the other.
void setSteps(const ParamDescriptor& d, VstParameterProperties& p) {
    float fine = 0.0f;
    float coarse = 0.0f;
    switch (d.kind) {
        case ParamKind::List:
            fine = coarse = 1.0f / static_cast<float>(d.listCount - 1);
            break;
        case ParamKind::Continuous:
            if (!(d.step > 0.0f)) return;
            fine = d.step / (d.max - d.min);
            coarse = 10.0f * fine;
            if (coarse > 1.0f) coarse = 1.0f;
            break;
        case ParamKind::Toggle:
        case ParamKind::Trigger:
            fine = coarse = 1.0f;
            break;
        case ParamKind::Meter:
            return;
    }
    p.stepFloat = fine;
    p.smallStepFloat = fine;
    p.largeStepFloat = coarse;
    p.flags |= kVstParameterUsesFloatStep;
}

}  // namespace

bool fillParamProperties(int32_t index, VstParameterProperties* out) {
    if (!isParamIndex(index) || out == nullptr) return false;
    VstParameterProperties p{};
    const ParamDescriptor& d = paramTable[index];

    if (index < ParamHistoryFirst) {
        copyBounded(p.label, sizeof p.label, kFixedNames[index].fullName);
        copyBounded(p.shortLabel, sizeof p.shortLabel, kFixedNames[index].shortName);
    } else if (index <= ParamHistoryLast) {
        const int n = static_cast<int>(index - ParamHistoryFirst + 1);
        std::snprintf(p.label, sizeof p.label, "History %d: Loudness vs Target %d s Ago", n,
                      kHistoryPoints - n);
        std::snprintf(p.shortLabel, sizeof p.shortLabel, "Hist %d", n);
    } else if (index - kFirstLaterParam < kLaterCount) {
        const ParamNames& names = kLaterNames[index - kFirstLaterParam];
        copyBounded(p.label, sizeof p.label, names.fullName);
        copyBounded(p.shortLabel, sizeof p.shortLabel, names.shortName);
    } else {
        copyBounded(p.label, sizeof p.label, d.name);
        copyBounded(p.shortLabel, sizeof p.shortLabel, d.name);
    }

    if (d.kind == ParamKind::Toggle || d.kind == ParamKind::Trigger) {
        p.flags |= kVstParameterIsSwitch;
    }
    setSteps(d, p);

    const ParamCategory category = categoryOf(index);
    placeInView(index, p.displayIndex, p.numParametersInCategory);
    p.category = static_cast<int16_t>(category);
    copyBounded(p.categoryLabel, sizeof p.categoryLabel,
                kCategoryLabels[static_cast<int32_t>(category) - 1]);
    p.flags |= kVstParameterSupportsDisplayIndex | kVstParameterSupportsDisplayCategory;

    std::memcpy(out, &p, sizeof p);
    return true;
}

}  // namespace orlavex
