#include "meter_engine.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "../loudness/k_weighting.h"
#include "../loudness/measure_frames.h"
#include "../loudness/meter_state.h"
#include "history_ticks.h"

namespace orlavex {

namespace {

// How long "Host has no transport" is shown.
constexpr double kNoticeSeconds = 3.0;
// How long a host that has answered may go without answering before it
// counts as having no transport: a missing answer now and then (a host busy
// for a callback) forgets nothing of the play state.
constexpr double kMissingAnswersSeconds = 1.0;

// The host's transport as last seen, and the decision of the current host
// callback.
struct TransportSeen {
    bool known;    // `playing` holds the host's last answer
    bool playing;  // the transport played at the host's last answer
    // The mode chosen; "Host has no transport" was shown for this choice.
    TransportMode mode;
    bool noticeGiven;
    // Frames of host callbacks without an answer since the last answer.
    int64_t unansweredFrames;
    int32_t hold;  // the current host callback's hold, for its later pieces
    // Frames for which the notice is still shown; not touched by a reset.
    int64_t noticeFramesLeft;
};

// The decision for one host callback. Whole words, not bytes: the pair comes
// back in one register and is tested at once.
struct TransportCall {
    int32_t restart;  // non-zero: the transport started, reset before measuring
    int32_t hold;     // non-zero: While playing, and the transport stands
};

}  // namespace

// Every field: the holder.
struct MeterEngine {
    MeterState meter;
    HistoryTicks history;
    TransportSeen transport;
};

namespace {

// Asks nothing: decides from what the host said (the mode is not Free). A
// host without transport behaves as Free, and the notice is shown once for
// each choice of mode; a host that answered before and misses answers for
// less than kMissingAnswersSeconds keeps the play state it last told.
__attribute__((noinline)) TransportCall decideTransport(MeterEngine& engine, TransportMode mode,
                                                        HostTransport host, int32_t frames) {
    TransportSeen& t = engine.transport;
    if (mode != t.mode) {
        t.mode = mode;
        t.noticeGiven = false;
    }
    if (host != HostTransport::Stopped && host != HostTransport::Playing) {
        if (t.known) {
            t.unansweredFrames += frames > 0 ? frames : 0;
            const double limit =
                kMissingAnswersSeconds * static_cast<double>(engine.meter.sampleRate);
            if (static_cast<double>(t.unansweredFrames) < limit) {
                t.hold = mode == TransportMode::WhilePlaying && !t.playing;
                return {0, t.hold};
            }
        }
        t.known = false;
        t.hold = 0;
        if (!t.noticeGiven) {
            t.noticeGiven = true;
            const double frames = kNoticeSeconds * static_cast<double>(engine.meter.sampleRate);
            t.noticeFramesLeft = static_cast<int64_t>(frames);
        }
        return {};
    }
    const bool playing = host == HostTransport::Playing;
    TransportCall call;
    // A start is a change from not playing to playing; the first answer only
    // tells where the transport stands, and jumps while playing change
    // nothing.
    call.restart = t.known && !t.playing && playing;
    call.hold = mode == TransportMode::WhilePlaying && !playing;
    t.known = true;
    t.unansweredFrames = 0;
    t.playing = playing;
    t.hold = call.hold;
    return call;
}

// Once per host callback; its later pieces keep the hold, the restart is the
// first piece's alone. While Transport is Free what was seen is forgotten,
// so that the first answer after Free only tells where the transport stands.
inline TransportCall followTransport(MeterEngine& engine, const MeterBlockControls& controls) {
    TransportSeen& t = engine.transport;
    if (controls.host == HostTransport::LaterChunk) return {0, t.hold};
    if (t.noticeFramesLeft > 0 && controls.callbackFrames > 0) {
        t.noticeFramesLeft -= controls.callbackFrames;
    }
    if (controls.transport == TransportMode::Free) {
        t.known = false;
        t.mode = TransportMode::Free;
        t.noticeGiven = false;
        t.unansweredFrames = 0;
        t.hold = 0;
        return {};
    }
    return decideTransport(engine, controls.transport, controls.host, controls.callbackFrames);
}

void clearMeasurement(MeterEngine& engine, MeterReset kind) {
    resetLoudness(engine.meter.measurement);
    if (kind == MeterReset::RateChange) {
        resetTruePeak(engine.meter.truePeak);
    } else {
        restartTruePeak(engine.meter.truePeak);
    }
    clearHistory(engine.history);
}

}  // namespace

bool meterAcceptsRate(float rate) {
    // The lower bound comes from the filter itself (kSampleRateAbove of the
    // contract states it for hosts).
    return std::isfinite(rate) && kWeightingStableAt(rate) && rate <= kSampleRateMax;
}

MeterEngine* createMeterEngine(float rate) {
    if (!meterAcceptsRate(rate)) return nullptr;
    void* memory = std::calloc(1, sizeof(MeterEngine));
    if (memory == nullptr) return nullptr;
    MeterEngine* engine = new (memory) MeterEngine();
    setMeterRate(*engine, rate);
    return engine;
}

void destroyMeterEngine(MeterEngine* engine) {
    if (engine == nullptr) return;
    engine->~MeterEngine();
    std::free(engine);
}

std::size_t meterEngineBytes() {
    return sizeof(MeterEngine);
}

bool setMeterRate(MeterEngine& engine, float rate) {
    if (!meterAcceptsRate(rate)) return false;
    engine.meter.sampleRate = rate;
    setMeasurementRate(engine.meter.measurement, rate);
    designTruePeakTaps(engine.meter.truePeak, rate);
    clearMeasurement(engine, MeterReset::RateChange);
    return true;
}

float meterRate(const MeterEngine& engine) {
    return engine.meter.sampleRate;
}

void resetMeter(MeterEngine& engine, MeterReset kind) {
    clearMeasurement(engine, kind);
}

void breakMeterStream(MeterEngine& engine) {
    markTruePeakBreak(engine.meter.truePeak);
}

void endMeterStream(MeterEngine& engine) {
    flushTruePeakTail(engine.meter.truePeak);
}

MeterBlockResult processMeterBlock(MeterEngine& engine, const float* left, const float* right,
                                   int32_t frames, MeterBlockControls controls) {
    const TransportCall call = followTransport(engine, controls);
    MeterBlockResult result{};
    // A start of the transport resets here too, before any frame is measured.
    if (controls.resetRequested || call.restart) {
        clearMeasurement(engine, call.restart ? MeterReset::TransportStart : MeterReset::User);
        result.reset = true;
    }
    // End of the previous stream: its last frames are read against silence
    // before these frames (if any) are measured.
    if (controls.endOfStream) {
        endMeterStream(engine);
        result.endOfStream = true;
    }
    // A missing input channel cannot be measured.
    const bool measuring =
        !controls.paused && !call.hold && frames > 0 && left != nullptr && right != nullptr;
    // Measured in runs that end at the block completing the next history
    // point, so that each point is taken right there, however the blocks
    // fall into calls.
    MeasurementState& m = engine.meter.measurement;
    for (int32_t done = 0; measuring && done < frames;) {
        int32_t run = framesToHistoryPoint(engine.history, m);
        if (run > frames - done) run = frames - done;
        const int32_t blocksBefore = m.blocksTotal;
        measureFrames(m, engine.meter.truePeak, left + done, right + done, run);
        const int32_t closed = m.blocksTotal - blocksBefore;
        if (closed > 0) {
            result.blockClosed = true;
            countHistoryBlocks(engine.history, m, closed);
        }
        done += run;
    }
    // Frames the meter does not see break the stream it measures: the
    // true peak counts no point whose window spans the break.
    if (!measuring && frames > 0) markTruePeakBreak(engine.meter.truePeak);
    result.noTransportNotice = engine.transport.noticeFramesLeft > 0;
    result.waitingForPlay = call.hold != 0;
    return result;
}

MeterSnapshot meterSnapshot(const MeterEngine& engine) {
    const MeasurementState& m = engine.meter.measurement;
    MeterSnapshot s;
    s.momentary = m.momentary;
    s.shortTerm = m.shortTerm;
    s.integrated = m.integrated;
    s.loudnessRange = m.loudnessRange;
    s.momentaryMax = m.momentaryMax;
    s.shortTermMax = m.shortTermMax;
    s.truePeak = truePeakOf(engine.meter.truePeak);
    s.recentTruePeak = shortTermTruePeak(engine.meter.truePeak);
    s.blockTruePeak = latestBlockTruePeak(engine.meter.truePeak, m.blockFill > 0);
    s.blocksTotal = m.blocksTotal;
    for (int32_t i = 0; i < kHistoryPoints; ++i) s.history[i] = engine.history.points[i];
    return s;
}

}  // namespace orlavex
