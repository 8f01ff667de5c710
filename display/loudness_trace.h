// The view's own loudness-over-time record, kept while the window is open:
// short-term and momentary loudness ten times a second of wall-clock time
// while the meter is measuring, for up to ten minutes. It is finer and longer
// than the instance's one-minute history, which fills the graph before it.
#pragma once

#include <cstdint>

#include "display_snapshot.h"

namespace orlavex::display {

inline constexpr double kTraceStepSeconds = 0.1;
inline constexpr int32_t kTraceCapacity = 6000;  // ten minutes at ten a second
// Samples are taken while a reading moved this recently.
inline constexpr double kTraceActiveSeconds = 0.6;

struct TraceSample {
    float shortTerm;  // LUFS, kMeterFloor: none
    float momentary;
};

struct LoudnessTrace {
    TraceSample samples[kTraceCapacity];
    int32_t newest;  // index of the newest sample
    int32_t count;
    double lastSampleAt;  // seconds, on the caller's clock
    double lastMoveAt;
    float seenMomentary;
    float seenSeconds;
    uint32_t serial;  // counts changes, so a view knows when to redraw
};

// [view thread] Empty record.
void clearTrace(LoudnessTrace& trace);

// [view thread] Takes in the snapshot shown at `now` (seconds, monotonic):
// a sample every kTraceStepSeconds while the readings move; a measured time
// that went back (a reset) starts the record afresh. True when it changed.
bool updateTrace(LoudnessTrace& trace, const DisplaySnapshot& s, double now);

// [view thread] The sample `age` steps before the newest (0: newest); null
// past the oldest.
const TraceSample* traceSample(const LoudnessTrace& trace, int32_t age);

}  // namespace orlavex::display
