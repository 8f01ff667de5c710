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
    // answerKey of the answer the last callback decided on, as long as
    // another such answer would change nothing of this record (but the
    // notice's count); 0: none.
    int32_t repeatKey;
    // Frames for which the notice is still shown; not touched by a reset.
    int64_t noticeFramesLeft;
};

// An answer of the host (Stopped or Playing) under a mode, as one word: never 0.
inline int32_t answerKey(TransportMode mode, HostTransport host) {
    return static_cast<int32_t>(mode) << 8 | static_cast<int32_t>(host);
}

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
    t.repeatKey = 0;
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
    // The same answer again finds everything as it is now: no start, the
    // same hold.
    t.repeatKey = answerKey(mode, host);
    return call;
}

// Once per host callback; its later pieces keep the hold, the restart is the
// first piece's alone. While Transport is Free what was seen is forgotten,
// so that the first answer after Free only tells where the transport stands.
// The common cases (Free with nothing to forget, or the same answer as the
// previous callback) decide here, without a call.
inline TransportCall followTransport(MeterEngine& engine, const MeterBlockControls& controls) {
    TransportSeen& t = engine.transport;
    if (controls.host == HostTransport::LaterChunk) return {0, t.hold};
    if (t.noticeFramesLeft > 0 && controls.callbackFrames > 0) {
        t.noticeFramesLeft -= controls.callbackFrames;
    }
    if (controls.transport == TransportMode::Free) {
        // t.mode is Free only while everything else is forgotten: a cleared
        // engine starts so, and decideTransport sets the mode it decides for
        // (never Free) before it changes anything else.
        if (t.mode != TransportMode::Free) {
            t.known = false;
            t.mode = TransportMode::Free;
            t.noticeGiven = false;
            t.unansweredFrames = 0;
            t.hold = 0;
            t.repeatKey = 0;
        }
        return {};
    }
    // An answer, the same as the last: no start, the transport stands where
    // it stood.
    if (t.repeatKey == answerKey(controls.transport, controls.host)) return {0, t.hold};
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

namespace {

// A reset (the user's, or a start of the transport) and an end of stream,
// before any frame is measured. Out of line: most callbacks have neither.
__attribute__((noinline, cold)) void carryOutRequests(MeterEngine& engine,
                                                      const MeterBlockControls& controls,
                                                      bool restart, MeterBlockResult& result) {
    if (controls.resetRequested || restart) {
        clearMeasurement(engine, restart ? MeterReset::TransportStart : MeterReset::User);
        result.reset = true;
    }
    // End of the previous stream: its last frames are read against silence
    // before these frames (if any) are measured.
    if (controls.endOfStream) {
        endMeterStream(engine);
        result.endOfStream = true;
    }
}

// Measures a run that ends at the latest at the block completing the next
// history point, and takes that point there.
inline void measureRun(MeterEngine& engine, const float* left, const float* right, int32_t frames,
                       MeterBlockResult& result) {
    MeasurementState& m = engine.meter.measurement;
    const int32_t blocksBefore = m.blocksTotal;
    measureFrames(m, engine.meter.truePeak, left, right, frames);
    const int32_t closed = m.blocksTotal - blocksBefore;
    if (closed > 0) {
        result.blockClosed = true;
        countHistoryBlocks(engine.history, m, closed);
    }
}

// Frames that reach past the block completing the next history point: in
// runs that end there, so that each point is taken right there, however the
// blocks fall into calls.
__attribute__((noinline)) void measureAcrossPoints(MeterEngine& engine, const float* left,
                                                   const float* right, int32_t frames,
                                                   MeterBlockResult& result) {
    for (int32_t done = 0; done < frames;) {
        int32_t run = framesToHistoryPoint(engine.history, engine.meter.measurement);
        if (run > frames - done) run = frames - done;
        measureRun(engine, left + done, right + done, run, result);
        done += run;
    }
}

// True when the block asks for nothing but measuring its frames: the
// transport decision is taken and changes nothing (Free with nothing to
// forget, the same answer as before, or a later piece) and holds nothing, no
// notice is shown, nothing is requested, and the frames are there and end
// within the open block.
inline bool onlyMeasures(const MeterEngine& engine, const float* left, const float* right,
                         int32_t frames, const MeterBlockControls& controls) {
    const TransportSeen& t = engine.transport;
    const MeasurementState& m = engine.meter.measurement;
    bool transportQuiet;
    if (controls.host == HostTransport::LaterChunk) {
        transportQuiet = t.hold == 0;
    } else if (controls.transport == TransportMode::Free) {
        transportQuiet = t.mode == TransportMode::Free;
    } else {
        transportQuiet = t.hold == 0 && t.repeatKey == answerKey(controls.transport, controls.host);
    }
    return transportQuiet && t.noticeFramesLeft <= 0 && !controls.resetRequested &&
           !controls.endOfStream && !controls.paused && frames > 0 && left != nullptr &&
           right != nullptr && frames <= m.blockLength - m.blockFill;
}

// processMeterBlock in full: any block that asks for more than measuring.
__attribute__((noinline)) MeterBlockResult processBlockInFull(MeterEngine& engine,
                                                              const float* left, const float* right,
                                                              int32_t frames,
                                                              const MeterBlockControls& controls) {
    const TransportCall call = followTransport(engine, controls);
    MeterBlockResult result{};
    if (controls.resetRequested || controls.endOfStream || call.restart) [[unlikely]] {
        carryOutRequests(engine, controls, call.restart != 0, result);
    }
    // A missing input channel cannot be measured.
    const bool measuring =
        !controls.paused && !call.hold && frames > 0 && left != nullptr && right != nullptr;
    if (measuring) {
        // Most calls end before the block that completes the next point.
        if (frames <= framesToHistoryPoint(engine.history, engine.meter.measurement)) {
            measureRun(engine, left, right, frames, result);
        } else {
            measureAcrossPoints(engine, left, right, frames, result);
        }
    }
    // Frames the meter does not see break the stream it measures: the
    // true peak counts no point whose window spans the break.
    if (!measuring && frames > 0) markTruePeakBreak(engine.meter.truePeak);
    result.noTransportNotice = engine.transport.noticeFramesLeft > 0;
    result.waitingForPlay = call.hold != 0;
    return result;
}

}  // namespace

MeterBlockResult processMeterBlock(MeterEngine& engine, const float* left, const float* right,
                                   int32_t frames, const MeterBlockControls& controls) {
    if (!onlyMeasures(engine, left, right, frames, controls)) [[unlikely]] {
        return processBlockInFull(engine, left, right, frames, controls);
    }
    // As processBlockInFull takes such a block: within the open block, so
    // before the next history point too, and at most that block closes.
    MeterBlockResult result{};
    MeasurementState& m = engine.meter.measurement;
    if (measureFrames(m, engine.meter.truePeak, left, right, frames)) {
        result.blockClosed = true;
        countHistoryBlocks(engine.history, m, 1);
    }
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
