// The Transport control: what the host's transport means for one audio
// callback. The host is asked with audioMasterGetTime at most once per
// callback, and only while Transport is not Free.
#pragma once

#include <cstdint>

#include "plugin_instance.h"
#include "transport_state.h"

namespace orlavex {

// [any] The mode a plain value of Transport stands for (a whole item number;
// anything else counts as Free).
inline TransportMode transportModeOf(float plain) {
    if (plain >= 1.5f && plain < 2.5f) return TransportMode::WhilePlaying;
    if (plain >= 0.5f && plain < 1.5f) return TransportMode::ResetOnPlay;
    return TransportMode::Free;
}

// [audio, holding the measurement] Asks the host for its play state and decides (`mode` is not
// Free). A host that answers 0 has no transport: the mode then behaves as Free, and Status says so
// once for this choice of mode.
TransportCall askTransport(PluginInstance& instance, TransportMode mode);

// [audio, holding the measurement] The decision for one audio callback of
// `frames` frames. While
// Transport is Free the host is not asked and what was seen is forgotten, so
// that the first answer after Free only tells where the transport stands.
inline TransportCall followTransport(PluginInstance& instance, int32_t frames) {
    countNoticeFrames(instance.report, frames);
    const TransportMode mode = transportModeOf(instance.params.plainValues[ParamTransport].load());
    if (mode != TransportMode::Free) return askTransport(instance, mode);
    instance.transport.known = false;
    instance.transport.noticeGiven = false;
    return {};
}

}  // namespace orlavex
