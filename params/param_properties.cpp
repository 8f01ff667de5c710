#include "param_properties.h"

#include <cstdio>
#include <cstring>

#include "param_table.h"

namespace orlavex {

namespace {

constexpr const char* kCategoryLabels[] = {"Controls", "Readings", "Verdict", "History"};

// Position in the view: the categories in order, each in parameter order,
// so that controls numbered after the history still show with the others.
void placeInView(int32_t index, int16_t& displayIndex, int16_t& inCategory) {
    const ParamCategory category = paramSpec(index).category;
    int32_t before = 0;
    int32_t same = 0;
    for (int32_t i = 0; i < kParamCount; ++i) {
        const ParamCategory c = paramSpec(i).category;
        if (c < category || (c == category && i < index)) ++before;
        if (c == category) ++same;
    }
    displayIndex = static_cast<int16_t>(before);
    inCategory = static_cast<int16_t>(same);
}

// `text` cut to size - 1 characters, terminated.
void copyBounded(char* dest, std::size_t size, const char* text) {
    std::size_t i = 0;
    for (; i + 1 < size && text[i] != '\0'; ++i) dest[i] = text[i];
    dest[i] = '\0';
}

// Steps of a settable parameter, in normalized units: one item of a list,
// one grid step of a stepped number (and ten of them, or one list item, as
// the coarse step); switches step from one end to the other.
void setSteps(const ParamSpec& d, VstParameterProperties& p) {
    float fine = 0.0f;
    float coarse = 0.0f;
    switch (d.kind) {
        case ParamKind::List:
            fine = coarse = 1.0f / static_cast<float>(listItemCount(d) - 1);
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
    const ParamSpec& d = paramSpec(index);

    if (isHistoryIndex(index)) {
        const int n = static_cast<int>(index - ParamHistoryFirst + 1);
        std::snprintf(p.label, sizeof p.label, "%s %d: %s %d s Ago", d.name, n, d.fullName,
                      kHistoryPoints - n);
        char shortName[sizeof p.label];  // cut to the short label's bound
        std::snprintf(shortName, sizeof shortName, "%s %d", d.shortName, n);
        copyBounded(p.shortLabel, sizeof p.shortLabel, shortName);
    } else {
        copyBounded(p.label, sizeof p.label, d.fullName);
        copyBounded(p.shortLabel, sizeof p.shortLabel, d.shortName);
    }

    if (d.kind == ParamKind::Toggle || d.kind == ParamKind::Trigger) {
        p.flags |= kVstParameterIsSwitch;
    }
    setSteps(d, p);

    const ParamCategory category = paramSpec(index).category;
    placeInView(index, p.displayIndex, p.numParametersInCategory);
    p.category = static_cast<int16_t>(category);
    copyBounded(p.categoryLabel, sizeof p.categoryLabel,
                kCategoryLabels[static_cast<int32_t>(category) - 1]);
    p.flags |= kVstParameterSupportsDisplayIndex | kVstParameterSupportsDisplayCategory;

    std::memcpy(out, &p, sizeof p);
    return true;
}

}  // namespace orlavex
