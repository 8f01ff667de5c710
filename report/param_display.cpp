#include "param_display.h"

#include <atomic>
#include <cstring>

#include "../params/host_text.h"
#include "../params/param_table.h"
#include "../params/param_text.h"
#include "status_handover.h"

namespace orlavex {

namespace {

// The current line, whole; empty only in the moment that writers hold both
// of its slots (writers that overlap, which only a faulty host causes).
void copyStatus(const StatusTextBuffers& buffers, const std::atomic<int32_t>& front,
                char (&s)[kScratchTextSize]) {
    char line[kStatusTextSize];
    readStatusLine(buffers, front, line);
    std::memcpy(s, line, sizeof line);
}

}  // namespace

void formatParamDisplay(const ReportState& report, const ParamState& params, int32_t index,
                        char* dest) {
    if (!isParamIndex(index) || dest == nullptr) return;
    char scratch[kScratchTextSize];
    if (index == ParamStatus) {
        copyStatus(report.statusText, report.statusFront, scratch);
    } else if (index == ParamTpStatus) {
        copyStatus(report.peakStatusText, report.peakStatusFront, scratch);
    } else {
        formatParamValue(index, params.plainValues[index].load(), scratch);
    }
    copyHostText(dest, scratch, kHostValueSize);
}

}  // namespace orlavex
