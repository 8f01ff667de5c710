#include "control_state.h"

#include <cstddef>
#include <iterator>

#include "param_table.h"
#include "param_values.h"
#include "platform_presets.h"
#include "state_chunk.h"
#include "thread_id.h"

namespace orlavex {

namespace {

// The controls the chunk holds.
constexpr int32_t kSavedIndices[] = {ParamPlatform, ParamTarget,      ParamCeiling,
                                     ParamPause,    ParamHostUpdates, ParamTransport};

}  // namespace

namespace {

// The slot of the calling thread: the one it owns, else a free one, else,
// with every slot owned by another thread, the next one in turn.
StateChunkSlot& chunkSlotOf(ParamState& params, uintptr_t self) {
    for (StateChunkSlot& slot : params.chunkSlots) {
        if (slot.owner.load(std::memory_order_relaxed) == self) return slot;
    }
    for (StateChunkSlot& slot : params.chunkSlots) {
        uintptr_t expected = 0;
        if (slot.owner.compare_exchange_strong(expected, self, std::memory_order_relaxed)) {
            return slot;
        }
    }
    const uint32_t turn = params.chunkTakeovers.fetch_add(1, std::memory_order_relaxed);
    StateChunkSlot& slot = params.chunkSlots[turn % kStateChunkSlots];
    slot.owner.store(self, std::memory_order_relaxed);
    return slot;
}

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
    StateChunkSlot& slot = chunkSlotOf(params, thisThread());
    for (int32_t i = 0; i < kStateChunkSize; ++i) {
        slot.bytes[i].store(chunk[i], std::memory_order_relaxed);
    }
    // One byte each, lock-free: the same representation as plain bytes.
    *static_cast<void**>(ptr) = static_cast<void*>(slot.bytes);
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
    // A host takes each announcement as a user's edit. So the host is told
    // of what changed and only that, and a restore into an instance the host
    // has not yet driven (a saved session being set up: Qtractor restores
    // the chunk, then sets the values it saved) names nothing and only asks
    // the host to read the values again, so a reopened session stays
    // unmodified.
    int32_t changed[std::size(kSavedIndices)];
    int32_t changedCount = 0;
    for (std::size_t i = 0; i < std::size(kSavedIndices); ++i) {
        if (params.normValues[kSavedIndices[i]].load() != before[i]) {
            changed[changedCount++] = kSavedIndices[i];
        }
    }
    const bool settingUp = !params.hostHasDriven.exchange(true, std::memory_order_relaxed);
    if (changedCount == 0) return 1;
    if (settingUp) {
        askHostToReread(params, host);
    } else {
        announceParams(params, host, changed, changedCount);
    }
    return 1;
}

}  // namespace orlavex
