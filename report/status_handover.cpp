/*
 * Binds the hand-over templates to a hook that does nothing, giving the writer and the readers
 * plain functions to call.
 */
#include "status_handover.h"

#include <cstring>

namespace orlavex {

void swapInStatusLine(StatusTextBuffers& buffers, std::atomic<int32_t>& front, const char* text) {
    handover::writeLine(buffers, front, text, handover::NoHook{});
}

bool frontStatusEquals(const StatusTextBuffers& buffers, const std::atomic<int32_t>& front,
                       const char* text) {
    char current[kStatusTextSize];
    // A failed read counts as different, so publishText writes the line again.
    if (!readStatusLine(buffers, front, current)) return false;
    return std::strncmp(current, text, kStatusTextSize) == 0;
}

bool readStatusLine(const StatusTextBuffers& buffers, const std::atomic<int32_t>& front,
                    char (&out)[kStatusTextSize]) {
    return handover::readLine(buffers, front, out, handover::NoHook{});
}

}  // namespace orlavex
