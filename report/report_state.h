// The report state of an instance: what the publishing passes remember
// between callbacks (values last announced, the history, the two status
// lines and the controls last seen) and the lines the host was last shown.
// Owned by report/.
//
// Writers: the audio thread, and the measurement reset, which also runs on
// the control thread from setSampleRate (never during audio) and at creation.
#pragma once

#include <atomic>
#include <cstdint>

#include "../params/param_state.h"
#include "../params/param_table.h"
#include "status_handover.h"

namespace orlavex {

// No value compares equal to it: "never announced" and "not seen yet".
inline constexpr float kNotSeen = 1e9f;

// The lines a cleared measurement shows.
inline constexpr const char* kStartStatusLine = "Measuring...";
inline constexpr const char* kStartPeakStatusLine = "True peak --";

struct ReportState {
    // Audio thread (and the reset).
    float lastSent[kParamCount];
    float historyValues[kHistoryPoints];
    int32_t historyTick;
    // Written: audio thread (and the reset). Read: control thread, through
    // the hand-over of status_handover.h.
    StatusTextBuffers statusText;
    std::atomic<int32_t> statusFront;
    StatusTextBuffers peakStatusText;
    std::atomic<int32_t> peakStatusFront;
    // Audio thread (and the reset).
    int32_t statusSerial;
    int32_t peakStatusSerial;
    float seenTarget;
    float seenCeiling;
    bool seenPaused;
    int32_t seenPlatform;

    // Control thread only (and creation): the last complete status lines
    // shown, used if a read keeps being overtaken by the audio thread.
    char shownStatus[kStatusTextSize];
    char shownPeakStatus[kStatusTextSize];
};

static_assert(std::atomic<char>::is_always_lock_free);

// [any] At creation, before the host holds the instance: the lines the
// control thread falls back on before any status line has been read.
void startReport(ReportState& report);

// [audio] (also from setSampleRate on the control thread, never during audio,
// and at creation). The report's share of the measurement reset: clears
// the history and the announcement memory, sets outputs 7..80 (the two
// status serials excepted) to their defaults, shows the starting status
// lines and forces the next publishing pass.
void resetReport(ReportState& report, ParamState& params);

}  // namespace orlavex
