// What the plug-in keeps of the host's transport, and what it decides from
// it for one audio callback (transport_follow.h).
#pragma once

#include <cstdint>

namespace orlavex {

// The audio callback that holds the measurement.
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

// One host callback's dealings with the transport: the first of its chunks
// that holds the measurement asks, the later ones keep the answer (and only
// the first carries out a restart).
struct CallbackTransport {
    int32_t frames;  // the host callback's frame count
    bool asked;
    TransportCall call;
};

}  // namespace orlavex
