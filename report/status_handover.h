// Hand-over of a status line from the audio thread to the control thread:
// two buffers, a front index that names the readable one, and a version per
// buffer (odd while it is being rewritten) so that a reader overtaken by two
// changes notices and copies again instead of showing a mixture of lines.
// Every byte is an atomic, so the hand-over is free of data races.
#pragma once

#include <atomic>
#include <cstdint>

namespace orlavex {

inline constexpr int32_t kStatusTextSize = 40;  // 39 characters and a NUL

struct StatusTextBuffers {
    // Written: audio thread (and the measurement reset). Read: control thread.
    std::atomic<char> bytes[2][kStatusTextSize];
    std::atomic<uint32_t> version[2];
};

// [audio] Writer side (also the measurement reset, wherever it runs: creation,
// or setSampleRate on the control thread, never during audio). Rewrites the buffer
// that is not the front one with `text` (cut to 39 characters) and then makes
// it the front one.
void swapInStatusLine(StatusTextBuffers& buffers, std::atomic<int32_t>& front, const char* text);

// [audio] Writer side: true when the front buffer already holds `text`.
bool frontStatusEquals(const StatusTextBuffers& buffers, const std::atomic<int32_t>& front,
                       const char* text);

// [control] Reader side. Copies the current line into `out`; never
// waits. Returns false, leaving `out` unspecified, only when the writer kept
// overtaking the copy on every one of a few bounded attempts.
bool readStatusLine(const StatusTextBuffers& buffers, const std::atomic<int32_t>& front,
                    char (&out)[kStatusTextSize]);

}  // namespace orlavex
