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

// The decision for one audio callback. Whole words, not bytes: the pair
// comes back in one register and is tested at once, with no partial
// register or byte store on the callback's path.
struct TransportCall {
    int32_t restart;  // non-zero: the transport started, reset before measuring
    int32_t hold;     // non-zero: While playing, and the transport stands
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
