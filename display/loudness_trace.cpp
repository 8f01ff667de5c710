/*
 * Keeps loudness samples in a ring that overwrites its oldest entry when full. Each update first
 * looks for a measured time that ran backwards, then for readings that moved, and takes a sample
 * after both checks. Age counts samples, not seconds, so a pause leaves no gap in the record.
 */
#include "loudness_trace.h"

namespace orlavex::display {

void clearTrace(LoudnessTrace& trace) {
    // The first sample steps on from here to index 0.
    trace.newest = kTraceCapacity - 1;
    trace.count = 0;
    // Far enough back for the first moving reading to be sampled at once.
    trace.lastSampleAt = -1e9;
    trace.lastMoveAt = -1e9;
    trace.seenMomentary = kMeterFloor;
    trace.seenSeconds = 0.0f;
    ++trace.serial;
}

bool updateTrace(LoudnessTrace& trace, const DisplaySnapshot& s, double now) {
    bool changed = false;
    if (s.seconds < trace.seenSeconds) {
        clearTrace(trace);
        changed = true;
    }
    if (s.momentary != trace.seenMomentary || s.seconds != trace.seenSeconds) {
        trace.lastMoveAt = now;
        trace.seenMomentary = s.momentary;
        trace.seenSeconds = s.seconds;
    }
    const bool measuring = s.paused == 0 && now - trace.lastMoveAt < kTraceActiveSeconds;
    if (measuring && now - trace.lastSampleAt >= kTraceStepSeconds) {
        // Steady steps: a late frame does not shift the grid.
        trace.lastSampleAt = now - trace.lastSampleAt < 2 * kTraceStepSeconds
                                 ? trace.lastSampleAt + kTraceStepSeconds
                                 : now;
        trace.newest = (trace.newest + 1) % kTraceCapacity;
        trace.samples[trace.newest] = TraceSample{s.shortTerm, s.momentary};
        if (trace.count < kTraceCapacity) ++trace.count;
        changed = true;
    }
    if (changed) ++trace.serial;
    return changed;
}

const TraceSample* traceSample(const LoudnessTrace& trace, int32_t age) {
    if (age < 0 || age >= trace.count) return nullptr;
    // Adding the capacity keeps the index from going negative: newest 2 with age 5 gives 5997.
    return &trace.samples[(trace.newest - age + kTraceCapacity) % kTraceCapacity];
}

}  // namespace orlavex::display
