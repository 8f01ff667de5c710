#include "param_text.h"

#include <cmath>
#include <cstring>

#include "host_text.h"
#include "param_table.h"

namespace orlavex {

namespace {

// Display thresholds, compared with the single-precision plain value.
// "-inf", "--" and the flags follow the published contract.
constexpr float kShowsMinusInfAtOrBelow = kShownAsMinusInfAtOrBelow;
constexpr float kShowsPlusFrom = 0.05f;
constexpr float kRelativeShowsDashesAtOrBelow = kShownAsDashesAtOrBelow;
constexpr float kRatioShowsDashesAtOrBelow = kRatioShownAsDashesAtOrBelow;
constexpr float kOverAbove = kOnFrom;
// The clock has no day field; anything beyond int32 is shown at the limit.
constexpr float kClockLimit = 2147483520.0f;  // largest float below 2^31

void formatLoudness(float v, char (&s)[40]) {
    if (v <= kShowsMinusInfAtOrBelow) {
        formatText(s, sizeof s, "-inf");
    } else if (v >= kShowsPlusFrom) {
        formatText(s, sizeof s, "+%.1f", shownToOneDecimal(v));
    } else {
        formatText(s, sizeof s, "%.1f", shownToOneDecimal(v));
    }
}

// `format` (one decimal) with v, or "--" at or below `dashesAtOrBelow` (no reading);
// true when a number was written.
bool formatOrDashes(float v, float dashesAtOrBelow, const char* format, char (&s)[40]) {
    if (v > dashesAtOrBelow) {
        formatText(s, sizeof s, format, shownToOneDecimal(v));
        return true;
    }
    formatText(s, sizeof s, "--");
    return false;
}

void formatClock(float v, char (&s)[40]) {
    float clamped = v;
    if (!(clamped > 0.0f)) clamped = 0.0f;
    if (clamped > kClockLimit) clamped = kClockLimit;
    const int32_t seconds = static_cast<int32_t>(clamped);
    formatText(s, sizeof s, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
               static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
}

}  // namespace

void formatParamValue(int32_t index, float v, char (&s)[40]) {
    const ParamSpec& d = paramSpec(index);
    switch (d.kind) {
        case ParamKind::List: {
            const float last = static_cast<float>(listItemCount(d) - 1);
            float clamped = v;
            if (!(clamped >= 0.0f)) clamped = 0.0f;  // NaN shows the first item
            if (clamped > last) clamped = last;
            formatText(s, sizeof s, "%s", d.items[static_cast<int32_t>(clamped)]);
            return;
        }
        case ParamKind::Toggle:
        case ParamKind::Trigger:
            formatText(s, sizeof s, "%s", v >= kOnFrom ? "On" : "Off");
            return;
        default:
            break;
    }
    // Readings and settings with a unit carry it in the text, after the
    // number ("-14.0 LUFS", "+3.0 dB"): hosts print a value text whole, but
    // some cut or double a separate unit label, which is therefore empty.
    bool withUnit = true;
    switch (d.format) {
        case DisplayFormat::FormatLoudness:
        case DisplayFormat::FormatPeak:
            formatLoudness(v, s);
            break;
        case DisplayFormat::FormatLu:
            formatText(s, sizeof s, "%.1f", shownToOneDecimal(v));
            break;
        case DisplayFormat::FormatDb:
            formatText(s, sizeof s, "%+.1f", shownToOneDecimal(v));
            break;
        case DisplayFormat::FormatClock:
            formatClock(v, s);
            return;
        case DisplayFormat::FormatRelativeLu:
            withUnit = formatOrDashes(v, kRelativeShowsDashesAtOrBelow, "%+.1f", s);
            break;
        case DisplayFormat::FormatRatioLu:
            withUnit = formatOrDashes(v, kRatioShowsDashesAtOrBelow, "%.1f", s);
            break;
        case DisplayFormat::FormatOverFlag:
            formatText(s, sizeof s, "%s", v > kOverAbove ? "OVER" : "OK");
            return;
        default:
            formatText(s, sizeof s, "%.2f", static_cast<double>(v));
            return;
    }
    if (withUnit && d.unit[0] != '\0') {
        char number[kScratchTextSize];
        std::memcpy(number, s, sizeof number);
        formatText(s, sizeof s, "%s %s", number, d.unit);
    }
}

void copyParamName(int32_t index, char* dest) {
    if (!isParamIndex(index) || dest == nullptr) return;
    if (!isHistoryIndex(index)) {
        copyHostText(dest, paramSpec(index).name, kHostNameSize);
        return;
    }
    // "History 1" (oldest) .. "History 60" (newest).
    char name[kParamNameSize];
    formatText(name, sizeof name, "%s %d", paramSpec(index).name,
               static_cast<int>(index - ParamHistoryFirst + 1));
    copyHostText(dest, name, kHostNameSize);
}

// The unit travels in the value text (formatParamValue), so the label is
// empty for every parameter: hosts that print it after the value would show
// the unit twice, and Ardour 7.3 cuts it.
void copyParamLabel(int32_t index, char* dest) {
    if (!isParamIndex(index) || dest == nullptr) return;
    copyHostText(dest, "", kHostNameSize);
}

}  // namespace orlavex
