#include "param_text.h"

#include <cmath>
#include <cstring>

#include "../shell/plugin_instance.h"
#include "host_text.h"
#include "param_table.h"

namespace orlavex {

namespace {

// Display thresholds, compared with the single-precision plain value.
// "-inf", "--" and the flags follow the published contract.
constexpr float kShowsMinusInfAtOrBelow = kShownAsMinusInfAtOrBelow;
constexpr float kShowsPlusFrom = 0.05f;
constexpr float kRelativeShowsDashesAtOrBelow = kShownAsDashesAtOrBelow;
constexpr float kOverAbove = kOnFrom;
// The clock has no day field; anything beyond int32 is shown at the limit.
constexpr float kClockLimit = 2147483520.0f;  // largest float below 2^31

void formatLoudness(float v, char (&s)[40]) {
    if (v <= kShowsMinusInfAtOrBelow) {
        formatText(s, sizeof s, "-inf");
    } else if (v >= kShowsPlusFrom) {
        formatText(s, sizeof s, "+%.1f", static_cast<double>(v));
    } else {
        formatText(s, sizeof s, "%.1f", static_cast<double>(v));
    }
}

void formatClock(float v, char (&s)[40]) {
    float clamped = v;
    if (!(clamped > 0.0f)) clamped = 0.0f;
    if (clamped > kClockLimit) clamped = kClockLimit;
    const int32_t seconds = static_cast<int32_t>(clamped);
    formatText(s, sizeof s, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
               static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
}

void copyStatus(const StatusTextBuffers& buffers, const std::atomic<int32_t>& front,
                char (&shown)[kStatusTextSize], char (&s)[40]) {
    char line[kStatusTextSize];
    if (readStatusLine(buffers, front, line)) std::memcpy(shown, line, sizeof line);
    std::memcpy(s, shown, sizeof shown);
}

}  // namespace

void formatParamValue(int32_t index, float v, char (&s)[40]) {
    const ParamDescriptor& d = paramTable[index];
    if (index == ParamTpOver) {
        formatText(s, sizeof s, "%s", v > kOverAbove ? "OVER" : "OK");
        return;
    }
    switch (d.kind) {
        case ParamKind::List: {
            const float last = static_cast<float>(d.listCount - 1);
            float clamped = v;
            if (!(clamped >= 0.0f)) clamped = 0.0f;  // NaN shows the first item
            if (clamped > last) clamped = last;
            formatText(s, sizeof s, "%s", d.listItems[static_cast<int32_t>(clamped)]);
            return;
        }
        case ParamKind::Toggle:
        case ParamKind::Trigger:
            formatText(s, sizeof s, "%s", v >= kOnFrom ? "On" : "Off");
            return;
        default:
            break;
    }
    switch (d.format) {
        case DisplayFormat::FormatLoudness:
        case DisplayFormat::FormatPeak:
            formatLoudness(v, s);
            return;
        case DisplayFormat::FormatLu:
            formatText(s, sizeof s, "%.1f", static_cast<double>(v));
            return;
        case DisplayFormat::FormatDb:
            formatText(s, sizeof s, "%+.1f dB", static_cast<double>(v));
            return;
        case DisplayFormat::FormatClock:
            formatClock(v, s);
            return;
        case DisplayFormat::FormatRelativeLu:
            if (v > kRelativeShowsDashesAtOrBelow) {
                formatText(s, sizeof s, "%+.1f LU", static_cast<double>(v));
            } else {
                formatText(s, sizeof s, "--");
            }
            return;
        default:
            formatText(s, sizeof s, "%.2f", static_cast<double>(v));
            return;
    }
}

void copyParamName(const PluginInstance&, int32_t index, char* dest) {
    if (!isParamIndex(index) || dest == nullptr) return;
    copyHostText(dest, paramTable[index].name, kHostNameSize);
}

void copyParamLabel(const PluginInstance&, int32_t index, char* dest) {
    if (!isParamIndex(index) || dest == nullptr) return;
    copyHostText(dest, paramTable[index].label, kHostNameSize);
}

void formatParamDisplay(PluginInstance& instance, int32_t index, char* dest) {
    if (!isParamIndex(index) || dest == nullptr) return;
    char scratch[kScratchTextSize];
    if (index == ParamStatus) {
        copyStatus(instance.statusText, instance.statusFront, instance.shownStatus, scratch);
    } else if (index == ParamTpStatus) {
        copyStatus(instance.peakStatusText, instance.peakStatusFront, instance.shownPeakStatus,
                   scratch);
    } else {
        formatParamValue(index, instance.plainValues[index].load(), scratch);
    }
    copyHostText(dest, scratch, kHostValueSize);
}

}  // namespace orlavex
