#include "param_display.h"

#include <atomic>
#include <cstring>

#include "../params/host_text.h"
#include "../params/param_table.h"
#include "../params/param_text.h"
#include "status_handover.h"

namespace orlavex {

namespace {

void copyStatus(const StatusTextBuffers& buffers, const std::atomic<int32_t>& front,
                char (&shown)[kStatusTextSize], char (&s)[kScratchTextSize]) {
    char line[kStatusTextSize];
    if (readStatusLine(buffers, front, line)) std::memcpy(shown, line, sizeof line);
    std::memcpy(s, shown, sizeof shown);
}

}  // namespace

void formatParamDisplay(ReportState& report, const ParamState& params, int32_t index, char* dest) {
    if (!isParamIndex(index) || dest == nullptr) return;
    char scratch[kScratchTextSize];
    if (index == ParamStatus) {
        copyStatus(report.statusText, report.statusFront, report.shownStatus, scratch);
    } else if (index == ParamTpStatus) {
        copyStatus(report.peakStatusText, report.peakStatusFront, report.shownPeakStatus, scratch);
    } else {
        formatParamValue(index, params.plainValues[index].load(), scratch);
    }
    copyHostText(dest, scratch, kHostValueSize);
}

}  // namespace orlavex
