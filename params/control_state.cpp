#include "control_state.h"

#include <cstddef>
#include <iterator>

#include "param_table.h"
#include "param_values.h"
#include "platform_presets.h"
#include "state_chunk.h"

namespace orlavex {

namespace {

// The controls the chunk holds.
constexpr int32_t kSavedIndices[] = {ParamPlatform, ParamTarget,      ParamCeiling,
                                     ParamPause,    ParamHostUpdates, ParamTransport};

}  // namespace

VstIntPtr getStateChunk(ParamState& params, void* ptr) {
    if (ptr == nullptr) return 0;
    SavedControls saved{};
    saved.platform = params.platformIndex.load(std::memory_order_relaxed);
    saved.target = params.plainValues[ParamTarget].load();
    saved.ceiling = params.plainValues[ParamCeiling].load();
    saved.paused = params.plainValues[ParamPause].load() >= kOnFrom;
    saved.hostUpdates = static_cast<int32_t>(params.plainValues[ParamHostUpdates].load());
    saved.transport = static_cast<int32_t>(params.plainValues[ParamTransport].load());
    uint8_t chunk[kStateChunkSize];
    encodeStateChunk(saved, chunk);
    for (int32_t i = 0; i < kStateChunkSize; ++i) {
        params.stateChunk[i].store(chunk[i], std::memory_order_relaxed);
    }
    // One byte each, lock-free: the same representation as plain bytes.
    *static_cast<void**>(ptr) = static_cast<void*>(params.stateChunk);
    return kStateChunkSize;
}

VstIntPtr setStateChunk(ParamState& params, HostLink host, const void* data, VstIntPtr size) {
    SavedControls saved{};
    if (!decodeStateChunk(data, static_cast<int64_t>(size), saved)) return 0;
    float before[std::size(kSavedIndices)];
    for (std::size_t i = 0; i < std::size(kSavedIndices); ++i) {
        before[i] = params.normValues[kSavedIndices[i]].load();
    }
    // The platform first: it brings its own target and ceiling, which the
    // saved ones then replace.
    selectPlatform(params, saved.platform);
    storePlainValue(params, ParamTarget, saved.target);
    storePlainValue(params, ParamCeiling, saved.ceiling);
    storePlainValue(params, ParamPause, saved.paused ? 1.0f : 0.0f);
    storePlainValue(params, ParamHostUpdates, static_cast<float>(saved.hostUpdates));
    storePlainValue(params, ParamTransport, static_cast<float>(saved.transport));
    for (std::size_t i = 0; i < std::size(kSavedIndices); ++i) {
        if (params.normValues[kSavedIndices[i]].load() != before[i]) {
            announceControls(params, host);
            break;
        }
    }
    return 1;
}

}  // namespace orlavex
