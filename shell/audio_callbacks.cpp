#include "audio_callbacks.h"

#include <atomic>
#include <cstring>

#include "../loudness/measure_frames.h"
#include "../loudness/true_peak.h"
#include "../report/history.h"
#include "../report/publish_meters.h"
#include "plugin_instance.h"
#include "transport_follow.h"

namespace orlavex {

namespace {

constexpr std::int32_t kAccumulateChunk = 256;
constexpr float kPausedFrom = 0.5f;

void passThrough(const float* in, float* out, std::int32_t frames) {
    if (in == nullptr || out == nullptr || in == out || frames <= 0) return;
    std::memmove(out, in, static_cast<std::size_t>(frames) * sizeof(float));
}

}  // namespace

void processCore(PluginInstance& instance, const float* inLeft, const float* inRight,
                 float* outLeft, float* outRight, std::int32_t frames,
                 CallbackTransport& transport) {
    if (!holdMeasurement(instance, HolderAudio)) {
        // A sample-rate change on a control thread holds the measurement
        // (and resets it anyway): the audio only passes through.
        passThrough(inLeft, outLeft, frames);
        passThrough(inRight, outRight, frames);
        return;
    }
    applyPendingRate(instance);
    // Once per host callback, by its first chunk that holds the measurement;
    // the later chunks keep its hold, the restart is the first one's alone.
    // The decision stays in a local: no byte stored and read back on the
    // callback's path.
    TransportCall call = transport.call;
    if (!transport.asked) {
        call = followTransport(instance, transport.frames);
        transport.asked = true;
        transport.call.hold = call.hold;
    }
    const bool started = call.restart;
    // The locked exchange is only paid when a request is pending; a request
    // that arrives after the load is taken by the next call. A start of the
    // transport resets here too, before any frame of the call is measured.
    std::atomic<uint32_t>& resetRequested = instance.params.resetRequested;
    const bool requested = resetRequested.load() != 0 && resetRequested.exchange(0) != 0;
    if (requested || started) resetMeasurement(instance, MeasurementReset::KeepSignalContext);

    // End of the previous stream: its last frames are read against silence
    // before this call's frames (if any) are measured, and this call
    // publishes whatever happens. The loudness takes no samples from it.
    std::atomic<uint32_t>& endOfStream = instance.params.endOfStreamRequested;
    if (endOfStream.load() != 0 && endOfStream.exchange(0) != 0) {
        flushTruePeakTail(instance.meter.truePeak);
        requestFullPass(instance.report);
    }

    bool blockClosed = false;
    const float pause = instance.params.plainValues[ParamPause].load();
    // A missing input channel cannot be measured; NaN Pause counts as paused.
    const bool measuring =
        pause < kPausedFrom && !call.hold && frames > 0 && inLeft != nullptr && inRight != nullptr;
    // Measured in runs that end at the block completing the next history
    // point, so that each point is taken right there, however the blocks
    // fall into callbacks.
    MeasurementState& m = instance.meter.measurement;
    for (std::int32_t done = 0; measuring && done < frames;) {
        std::int32_t run = framesToHistoryPoint(instance.report, m);
        if (run > frames - done) run = frames - done;
        const std::int32_t blocksBefore = m.blocksTotal;
        measureFrames(m, instance.meter.truePeak, inLeft + done, inRight + done, run);
        const std::int32_t closed = m.blocksTotal - blocksBefore;
        if (closed > 0) {
            blockClosed = true;
            countHistoryBlocks(instance.report, m, closed);
        }
        done += run;
    }

    // Frames the meter does not see break the stream it measures.
    if (!measuring && frames > 0) markTruePeakBreak(instance.meter.truePeak);

    passThrough(inLeft, outLeft, frames);
    passThrough(inRight, outRight, frames);

    publishMeters(instance, blockClosed);
    announceOnceASecond(instance.report, instance.params, hostLinkOf(instance), frames,
                        instance.meter.sampleRate);
    releaseMeasurement(instance);
}

void publishMeters(PluginInstance& instance, bool blockClosed) {
    publishMeters(instance.report, instance.params, hostLinkOf(instance), instance.meter,
                  blockClosed);
}

void processReplacing(AEffect* effect, float** inputs, float** outputs, std::int32_t sampleFrames) {
    PluginInstance* instance = instanceOf(effect);
    if (instance == nullptr) return;
    const float* inLeft = inputs != nullptr ? inputs[0] : nullptr;
    const float* inRight = inputs != nullptr ? inputs[1] : nullptr;
    float* outLeft = outputs != nullptr ? outputs[0] : nullptr;
    float* outRight = outputs != nullptr ? outputs[1] : nullptr;
    CallbackTransport transport{sampleFrames, false, {}};
    processCore(*instance, inLeft, inRight, outLeft, outRight, sampleFrames, transport);
}

void process(AEffect* effect, float** inputs, float** outputs, std::int32_t sampleFrames) {
    PluginInstance* instance = instanceOf(effect);
    if (instance == nullptr || sampleFrames < 1) return;
    float scratchLeft[kAccumulateChunk];
    float scratchRight[kAccumulateChunk];
    // One question to the host for the whole callback; a start resets in the
    // first chunk.
    CallbackTransport transport{sampleFrames, false, {}};
    // 64-bit position: a frame count near INT32_MAX must not overflow it.
    for (std::int64_t start = 0; start < sampleFrames; start += kAccumulateChunk) {
        const std::int32_t n = static_cast<std::int32_t>(
            (sampleFrames - start < kAccumulateChunk) ? sampleFrames - start : kAccumulateChunk);
        const float* inLeft =
            (inputs != nullptr && inputs[0] != nullptr) ? inputs[0] + start : nullptr;
        const float* inRight =
            (inputs != nullptr && inputs[1] != nullptr) ? inputs[1] + start : nullptr;
        // Without input the chunk still runs (reset, publishing) and adds silence.
        if (inLeft == nullptr) std::memset(scratchLeft, 0, sizeof scratchLeft);
        if (inRight == nullptr) std::memset(scratchRight, 0, sizeof scratchRight);
        processCore(*instance, inLeft, inRight, scratchLeft, scratchRight, n, transport);
        if (outputs == nullptr) continue;
        float* outLeft = outputs[0];
        float* outRight = outputs[1];
        for (std::int32_t k = 0; k < n; ++k) {
            if (outLeft != nullptr) outLeft[start + k] += scratchLeft[k];
            if (outRight != nullptr) outRight[start + k] += scratchRight[k];
        }
    }
}

}  // namespace orlavex
