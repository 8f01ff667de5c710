// The host's transport as a VST 2 host tells it: audioMasterGetTime.
#pragma once

#include "../engine/meter_engine.h"
#include "plugin_instance.h"

namespace orlavex {

// [audio] Asks the host once for its play state. A host without a callback,
// or one that answers 0, has no transport.
HostTransport askHostTransport(const PluginInstance& instance);

}  // namespace orlavex
