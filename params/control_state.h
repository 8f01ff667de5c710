// The controls saved and restored as one unit through the state chunk.
#pragma once

#include "../include/aeffect.h"
#include "host_link.h"
#include "param_state.h"

namespace orlavex {

// [control, any number of threads] effGetChunk: writes the chunk of the
// current controls into the calling thread's chunk slot, hands its address
// to the host through `ptr` (a pointer to a pointer) and returns its size;
// 0, with nothing written, for a null `ptr`. The bytes stay as handed out
// until the same thread's next call or effClose, whatever other threads
// save meanwhile (up to kStateChunkSlots threads).
VstIntPtr getStateChunk(ParamState& params, void* ptr);

// [control] effSetChunk: restores Platform, Target, TP Ceiling, Pause, Host
// Updates and Transport from a chunk of `size` bytes and returns 1,
// announcing those of them whose value changed (nothing when none did); into
// an instance the host has not yet driven (hostHasDriven) it only asks the
// host to read the values again. A chunk that does not decode changes
// nothing and returns 0.
VstIntPtr setStateChunk(ParamState& params, HostLink host, const void* data, VstIntPtr size);

}  // namespace orlavex
