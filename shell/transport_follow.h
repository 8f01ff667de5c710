// The Transport control: what the host's transport means for one audio
// callback. The host is asked with audioMasterGetTime at most once per
// callback, and only while Transport is not Free.
#pragma once

#include <cstdint>

namespace orlavex {

struct PluginInstance;

// What the plug-in has seen of the host's transport. Audio thread only.
struct TransportState {
    bool known;    // `playing` holds the previous callback's answer
    bool playing;  // the transport played at the previous callback
    // "Host has no transport" was shown for the current choice of mode.
    bool noticeGiven;
};

// The decision for one audio callback.
struct TransportCall {
    bool restart;  // the transport started: reset before measuring
    bool hold;     // While playing, and the transport stands: measure nothing
};

// [audio] Asks the host (unless Transport is Free) and decides, once per
// audio callback of `frames` frames. A host that answers 0 has no
// transport: every mode then behaves as Free, and Status says so once.
TransportCall followTransport(PluginInstance& instance, int32_t frames);

}  // namespace orlavex
