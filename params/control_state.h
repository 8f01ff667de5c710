// The controls saved and restored as one unit through the state chunk.
#pragma once

#include "../include/aeffect.h"
#include "host_link.h"
#include "param_state.h"

namespace orlavex {

// [control] effGetChunk: writes the chunk of the current controls into the
// parameter state's chunk buffer, hands its address to the host through
// `ptr` (a pointer to a pointer) and returns its size; 0, with nothing
// written, for a null `ptr`. The buffer stays valid until the next call or
// effClose.
VstIntPtr getStateChunk(ParamState& params, void* ptr);

// [control] effSetChunk: restores Platform, Target, TP Ceiling, Pause, Host
// Updates and Transport from a chunk of `size` bytes and returns 1, announcing the
// controls when any of them changed. A chunk that does not decode changes
// nothing and returns 0.
VstIntPtr setStateChunk(ParamState& params, HostLink host, const void* data, VstIntPtr size);

}  // namespace orlavex
