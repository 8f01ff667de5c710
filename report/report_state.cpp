#include "report_state.h"

#include <cstring>

#include "../params/param_values.h"

namespace orlavex {

namespace {

constexpr float kNoReading = -70.0f;  // LUFS: an empty history point

}  // namespace

void startReport(ReportState& report) {
    std::strcpy(report.shownStatus, kStartStatusLine);
    std::strcpy(report.shownPeakStatus, kStartPeakStatusLine);
}

void resetReport(ReportState& report, ParamState& params) {
    for (float& v : report.historyValues) v = kNoReading;
    report.historyTick = 0;
    for (float& v : report.lastSent) v = kNotSeen;
    for (int32_t i = ParamMomentary; i < kParamCount; ++i) {
        if (i == ParamStatus || i == ParamTpStatus) continue;
        storePlainValue(params, i, paramTable[i].defaultValue);
    }
    swapInStatusLine(report.statusText, report.statusFront, kStartStatusLine);
    swapInStatusLine(report.peakStatusText, report.peakStatusFront, kStartPeakStatusLine);
    // Controls that were "never seen" make the next publishing pass run.
    report.seenTarget = kNotSeen;
    report.seenCeiling = kNotSeen;
    report.seenPlatform = -1;
}

}  // namespace orlavex
