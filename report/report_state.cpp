#include "report_state.h"

#include "../include/orlavex_params.h"
#include "../params/param_values.h"

namespace orlavex {

namespace {

// A status line as a reset leaves it: changed like any other change of the
// line, so its serial moves and the next publishing pass announces it.
void resetStatusLine(ParamState& params, StatusTextBuffers& buffers, std::atomic<int32_t>& front,
                     int32_t& serial, int32_t index, const char* text) {
    if (frontStatusEquals(buffers, front, text)) return;
    swapInStatusLine(buffers, front, text);
    serial = (serial + 1) % kStatusSerialModulus;
    storePlainValue(params, index, static_cast<float>(serial));
}

}  // namespace

void startReport(ReportState& report) {
    swapInStatusLine(report.statusText, report.statusFront, kStartStatusLine);
    swapInStatusLine(report.peakStatusText, report.peakStatusFront, kStartPeakStatusLine);
    // The status serials start at 0 and are announced when they move.
    for (int32_t i = 0; i < kParamCount; ++i) {
        report.lastSent[i] = (i == ParamStatus || i == ParamTpStatus) ? 0.0f : kNotSeen;
    }
}

void resetReport(ReportState& report, ParamState& params) {
    for (int32_t i = ParamMomentary; i < kParamCount; ++i) {
        if (!isOutputIndex(i) || i == ParamStatus || i == ParamTpStatus) continue;
        storePlainValue(params, i, paramSpec(i).defaultValue);
    }
    resetStatusLine(params, report.statusText, report.statusFront, report.statusSerial, ParamStatus,
                    kStartStatusLine);
    resetStatusLine(params, report.peakStatusText, report.peakStatusFront, report.peakStatusSerial,
                    ParamTpStatus, kStartPeakStatusLine);
    // Controls that were "never seen" make the next publishing pass run.
    report.seenTarget = kNotSeen;
    report.seenCeiling = kNotSeen;
    report.seenPlatform = -1;
    report.controlsUnread = true;
}

void requestFullPass(ReportState& report) {
    report.seenTarget = kNotSeen;
    report.controlsUnread = true;
}

}  // namespace orlavex
