#include "audio_callbacks.h"

#include <atomic>
#include <cstring>

#include "../report/publish_meters.h"
#include "host_transport.h"
#include "plugin_instance.h"

namespace orlavex {

namespace {

constexpr std::int32_t kAccumulateChunk = 256;

// A request a control thread stored: taken (exchanged with 0) only when
// pending, so the locked exchange is paid only then; a request that arrives
// after the load is taken by the next call.
bool takeRequest(std::atomic<uint32_t>& request) {
    return request.load() != 0 && request.exchange(0) != 0;
}

// A control thread asked for attention: carries out a pending rate change,
// reads Transport and Pause again, takes the requests for the next block and
// has the publishing read the controls it watches. Out of line: the callback
// nobody asked anything of pays one load and a branch.
__attribute__((noinline)) void takeAttention(PluginInstance& instance) {
    ParamState& params = instance.params;
    if (params.audioAttention.exchange(0, std::memory_order_acquire) == 0) return;
    applyPendingRate(instance);
    MeterBlockControls& controls = instance.controlsInForce;
    controls.transport = transportModeOf(params.plainValues[ParamTransport].load());
    controls.paused = switchOn(params.plainValues[ParamPause].load());
    controls.resetRequested = takeRequest(params.resetRequested);
    controls.endOfStream = takeRequest(params.endOfStreamRequested);
    instance.report.controlsUnread = true;
}

// A callback that finds the measurement held: the audio only passes
// through. Out of line, so that the common call shares nothing with it.
__attribute__((noinline)) void passAudioOnly(const float* inLeft, const float* inRight,
                                             float* outLeft, float* outRight, std::int32_t frames) {
    passMeterAudio(inLeft, outLeft, frames);
    passMeterAudio(inRight, outRight, frames);
}

// The publishing pass a callback owes (publishingDue), out of line.
__attribute__((noinline)) void publishAfterBlock(PluginInstance& instance,
                                                 const MeterBlockResult& block) {
    publishMetersDue(instance.report, instance.params, hostLinkOf(instance), *instance.engine,
                     block);
}

// The body of both callbacks. Inline into processReplacing, so that its
// common call (nothing asked, no block closed) runs in the entry's own frame;
// process() reaches it through processCore, once per chunk.
__attribute__((always_inline)) inline void runCallback(PluginInstance& instance,
                                                       const float* inLeft, const float* inRight,
                                                       float* outLeft, float* outRight,
                                                       std::int32_t frames,
                                                       CallbackTransport& transport) {
    if (!holdMeasurement(instance, HolderAudio)) {
        // A sample-rate change on a control thread holds the measurement
        // (and resets it anyway): the audio only passes through. What was
        // asked stays asked for the next callback.
        passAudioOnly(inLeft, inRight, outLeft, outRight, frames);
        return;
    }
    if (instance.params.audioAttention.load(std::memory_order_relaxed) != 0) [[unlikely]] {
        takeAttention(instance);
    }
    MeterBlockControls& controls = instance.controlsInForce;
    controls.callbackFrames = transport.frames;
    // Once per host callback, by its first chunk that holds the measurement.
    if (!transport.asked) {
        transport.asked = true;
        controls.host = controls.transport == TransportMode::Free ? HostTransport::NotAsked
                                                                  : askHostTransport(instance);
    } else {
        controls.host = HostTransport::LaterChunk;
    }
    const MeterBlockResult block =
        processMeterBlock(*instance.engine, inLeft, inRight, frames, controls);
    // The requests were for this block alone.
    controls.resetRequested = false;
    controls.endOfStream = false;
    if (block.reset) resetReportOf(instance);
    // The end of a stream publishes whatever happens.
    if (block.endOfStream) requestFullPass(instance.report);

    passMeterAudio(inLeft, outLeft, frames);
    passMeterAudio(inRight, outRight, frames);

    if (publishingDue(instance.report, block)) [[unlikely]]
        publishAfterBlock(instance, block);
    announceOnceASecond(instance.report, instance.params, hostLinkOf(instance), frames,
                        *instance.engine);
    releaseMeasurement(instance);
}

}  // namespace

void processCore(PluginInstance& instance, const float* inLeft, const float* inRight,
                 float* outLeft, float* outRight, std::int32_t frames,
                 CallbackTransport& transport) {
    runCallback(instance, inLeft, inRight, outLeft, outRight, frames, transport);
}

void publishMeters(PluginInstance& instance, MeterBlockResult block) {
    publishMeters(instance.report, instance.params, hostLinkOf(instance), *instance.engine, block);
}

void processReplacing(AEffect* effect, float** inputs, float** outputs, std::int32_t sampleFrames) {
    PluginInstance* instance = instanceOf(effect);
    if (instance == nullptr) return;
    const float* inLeft = inputs != nullptr ? inputs[0] : nullptr;
    const float* inRight = inputs != nullptr ? inputs[1] : nullptr;
    float* outLeft = outputs != nullptr ? outputs[0] : nullptr;
    float* outRight = outputs != nullptr ? outputs[1] : nullptr;
    CallbackTransport transport{sampleFrames, false};
    runCallback(*instance, inLeft, inRight, outLeft, outRight, sampleFrames, transport);
}

void process(AEffect* effect, float** inputs, float** outputs, std::int32_t sampleFrames) {
    PluginInstance* instance = instanceOf(effect);
    if (instance == nullptr || sampleFrames < 1) return;
    float scratchLeft[kAccumulateChunk];
    float scratchRight[kAccumulateChunk];
    // One question to the host for the whole callback; a start resets in the
    // first chunk.
    CallbackTransport transport{sampleFrames, false};
    // 64-bit position: a frame count near INT32_MAX must not overflow it.
    for (std::int64_t start = 0; start < sampleFrames; start += kAccumulateChunk) {
        const std::int32_t n = static_cast<std::int32_t>(
            (sampleFrames - start < kAccumulateChunk) ? sampleFrames - start : kAccumulateChunk);
        const float* inLeft =
            (inputs != nullptr && inputs[0] != nullptr) ? inputs[0] + start : nullptr;
        const float* inRight =
            (inputs != nullptr && inputs[1] != nullptr) ? inputs[1] + start : nullptr;
        // Without input the chunk still runs (reset, publishing) and adds
        // silence: the pass-through writes it into the scratch.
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
