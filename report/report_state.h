// The report state of an instance: what the publishing passes remember
// between callbacks (values last announced, the history, the two status
// lines and the controls last seen). Owned by report/.
//
// Writers: whoever holds the measurement (the audio thread, or a sample-rate
// change on a control thread, which runs the measurement reset, or
// creation). The status lines are read by any thread, which writes nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "../params/param_state.h"
#include "../params/param_table.h"
#include "status_handover.h"

namespace orlavex {

// No value compares equal to it: "never announced" and "not seen yet".
inline constexpr float kNotSeen = 1e9f;

// The lines a cleared measurement shows, and the status serials' modulus.
inline constexpr const char* kStartStatusLine = "Measuring...";
inline constexpr const char* kStartPeakStatusLine = "True peak --";
inline constexpr int32_t kStatusSerialModulus = 1000;

struct ReportState {
    // Holder of the measurement. What the host was last told of each output;
    // kept by the measurement reset, so that no value the host holds is
    // announced again.
    float lastSent[kParamCount];
    // Holder of the measurement: the frames since the last once-a-second
    // announcement pass.
    int64_t framesSinceAnnounce;
    // Written: holder of the measurement. Read: any thread, through the
    // hand-over of status_handover.h.
    StatusTextBuffers statusText;
    std::atomic<int32_t> statusFront;
    StatusTextBuffers peakStatusText;
    std::atomic<int32_t> peakStatusFront;
    // Holder of the measurement.
    int32_t statusSerial;
    int32_t peakStatusSerial;
    float seenTarget;
    float seenCeiling;
    bool seenPaused;
    int32_t seenPlatform;
    HostUpdates seenHostUpdates;
    // Holder of the measurement: whether the last pass said "Host has no
    // transport". Not touched by the reset.
    bool seenNotice;
    // Holder of the measurement: the watched controls may differ from the
    // seen ones (a control thread asked the callback for attention, or a
    // reset or an end of stream forces a pass), so the next publishMeters
    // reads them. While it is false a callback that closes no block and
    // changes no notice publishes nothing and reads no control.
    bool controlsUnread;
    // Holder of the measurement: whether the last pass found the measurement
    // held until the transport plays.
    bool seenWaiting;
};

static_assert(std::atomic<char>::is_always_lock_free);

// [any] At creation, before the host holds the instance: the starting status
// lines, in place before the first reset, which so counts no change, and
// "never announced" for every output but the status serials, which are
// announced when they move.
void startReport(ReportState& report);

// [holder of the measurement] The report's share of the measurement reset:
// sets every output (the two status serials excepted)
// to its default, shows the starting status lines, which like every
// change of a line moves its serial, and forces the next publishing pass.
// What the host was told stays: that pass announces only what moved.
void resetReport(ReportState& report, ParamState& params);

// [audio] Makes the next publishing pass run in full, as a changed control
// would, and append no history point unless a block closes: the end of a
// stream publishes the true peak of its last frames this way.
void requestFullPass(ReportState& report);

}  // namespace orlavex
