// The parameter state of an instance: every parameter's value in both forms,
// the selected platform and the requests of a control (Reset) and of the
// host (end of stream). Owned by
// params/; report/ writes the outputs into the same arrays.
#pragma once

#include <atomic>
#include <cstdint>

#include "param_table.h"
#include "state_chunk.h"

namespace orlavex {

// At most this many threads announce the controls of one instance at once.
inline constexpr int32_t kAnnouncerSlots = 4;

// This many threads keep their saved chunk whole until their own next save;
// a thread beyond them takes over the slots in turn.
inline constexpr int32_t kStateChunkSlots = 8;

struct StateChunkSlot {
    // The thread the slot belongs to (thisThread), 0 while free. Claimed by
    // compare-and-swap.
    std::atomic<uintptr_t> owner;
    // Written by the owner only; one byte each, lock-free, so the host reads
    // them as plain bytes.
    std::atomic<uint8_t> bytes[kStateChunkSize];
};

struct ParamState {
    // Controls (0..6, Host Updates, Transport) are written by the control
    // thread, outputs (7..80, PLR, PSR, Block TP) by the audio thread and by the
    // measurement reset; both threads read. Whole-word, sequentially
    // consistent.
    std::atomic<float> plainValues[kParamCount];
    std::atomic<float> normValues[kParamCount];
    // Written: control threads (selectPlatform). Read: audio thread, without
    // ordering against other fields (relaxed).
    std::atomic<int32_t> platformIndex;
    // The threads announcing the controls right now (thread ids, 0 = free):
    // a call from a thread listed here comes from inside that thread's own
    // announcement (a host calling back from audioMasterAutomate). Claimed
    // and cleared by compare-and-swap, so several control threads can
    // announce and press at once. [any]
    std::atomic<uintptr_t> announcers[kAnnouncerSlots];
    // Stored by the control thread (the Reset button), consumed by the audio
    // thread with an exchange.
    std::atomic<uint32_t> resetRequested;
    // The last value the host sent to each trigger (Prev Platform, Next
    // Platform, Reset), which tells a new press from a slider drag that goes
    // on, and whether the host has since been told the trigger is back at 0.
    // Control threads; each a whole word, relaxed: a press races a press.
    std::atomic<float> triggerHostValue[3];
    std::atomic<bool> triggerToldReleased[3];
    // The chunks effGetChunk hands to the host, one slot per asking thread:
    // a thread's chunk is rewritten only by that thread's next call, so
    // another thread saving meanwhile cannot mix two states into the bytes
    // the host is still copying. [control, any number of threads]
    StateChunkSlot chunkSlots[kStateChunkSlots];
    // Counts the slots taken over when every slot had another owner. [control]
    std::atomic<uint32_t> chunkTakeovers;
    // Set once the host has driven the instance: set a control, chosen a
    // program, restored a chunk or switched the plug-in on. Until then the
    // host is setting up a saved session. Control threads, relaxed.
    std::atomic<bool> hostHasDriven;
    // End of stream: stored [control] by the dispatcher when the host stops
    // processing (effStopProcess, or effMainsChanged switching off),
    // consumed [audio] with an exchange by the next callback, which then
    // reads the true peak's look-ahead against silence and publishes once.
    std::atomic<uint32_t> endOfStreamRequested;
    // Non-zero: since the audio callback last looked, a control thread
    // stored something it must look at (a control's value, the platform, a
    // request above or a pending sample rate). Raised with a release store
    // after what it stands for is stored; the callback loads it once
    // (relaxed) and only when it is set takes it with an exchange (acquire)
    // and reads the controls and the requests again, so that a callback
    // nobody asked anything of reads one word. [any]
    std::atomic<uint32_t> audioAttention;
};

// [any] Asks the next audio callback to look at the controls and the
// requests again: after a store it is to see.
inline void raiseAudioAttention(ParamState& params) {
    params.audioAttention.store(1, std::memory_order_release);
}

static_assert(std::atomic<float>::is_always_lock_free);
static_assert(std::atomic<int32_t>::is_always_lock_free);
static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(std::atomic<uintptr_t>::is_always_lock_free);
static_assert(sizeof(std::atomic<float>) == 4);
static_assert(std::atomic<uint8_t>::is_always_lock_free && sizeof(std::atomic<uint8_t>) == 1);
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace orlavex
