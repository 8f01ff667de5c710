// The host's side of an instance, as the modules that call the host need it:
// the AEffect the host holds and the host's callback (may be null). Taken
// from the instance at the moment of the call; both are written at creation
// only.
#pragma once

#include "../include/aeffect.h"

namespace orlavex {

struct HostLink {
    AEffect* effect;
    audioMasterCallback hostCallback;  // null: nothing is sent
};

}  // namespace orlavex
