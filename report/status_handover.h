// Hand-over of a status line from its writer to its readers: two slots, a
// front index that names the readable one, and a version per slot that is
// odd while the writer rewrites the slot (a sequence lock per slot).
//
// One writer at a time: the holder of the measurement (the publishing pass
// [audio], or the measurement reset wherever it runs), which the holder
// already serialises. The writer rewrites the back slot (version odd, the
// bytes, version even) and then makes it the front one.
//
// Readers [any, any number at once] write nothing shared: a reader copies
// the front slot and keeps the copy only if the slot's version was even
// before and unchanged after the copy, so a reader overtaken by writers
// copies again instead of showing a mixture of two lines. It never waits.
//
// Every byte is an atomic, so the hand-over is free of data races.
#pragma once

#include <atomic>
#include <cstdint>

namespace orlavex {

inline constexpr int32_t kStatusTextSize = 40;  // 39 characters and a NUL

struct StatusTextBuffers {
    std::atomic<char> bytes[2][kStatusTextSize];
    std::atomic<uint32_t> version[2];
};

namespace handover {

inline constexpr int kReadAttempts = 8;

struct NoHook {
    void operator()(int32_t, int32_t) const {}
};

inline int32_t frontSlot(const std::atomic<int32_t>& front) {
    return front.load() & 1;
}

// Writes `text` (cut to 39 characters) into the back slot and makes it the
// front one. `afterByte(slot, i)` runs after byte i is stored (tests use it
// to interleave a reader). The one writer: see above.
template <class Hook>
void writeLine(StatusTextBuffers& buffers, std::atomic<int32_t>& front, const char* text,
               Hook&& afterByte) {
    const int32_t slot = 1 - frontSlot(front);
    std::atomic<uint32_t>& version = buffers.version[slot];
    const uint32_t v = version.load(std::memory_order_relaxed);
    version.store(v + 1, std::memory_order_relaxed);
    // Release stores of the bytes: a reader that sees a new byte also sees
    // the odd version, and so the slot changed, when it checks the version
    // again.
    std::atomic<char>* dest = buffers.bytes[slot];
    int32_t i = 0;
    for (; i < kStatusTextSize - 1 && text[i] != '\0'; ++i) {
        dest[i].store(text[i], std::memory_order_release);
        afterByte(slot, i);
    }
    dest[i].store('\0', std::memory_order_release);
    afterByte(slot, i);
    version.store(v + 2, std::memory_order_release);
    front.store(slot);
}

enum class CopyResult { Whole, Held, Overtaken };

// Copies slot `slot` into `out`; `afterByte(slot, i)` runs after byte i is
// loaded (tests use it to let a writer overtake the reader).
template <class Hook>
CopyResult copySlot(const StatusTextBuffers& buffers, int32_t slot, char (&out)[kStatusTextSize],
                    Hook&& afterByte) {
    const uint32_t before = buffers.version[slot].load(std::memory_order_acquire);
    if ((before & 1u) != 0) return CopyResult::Held;
    const std::atomic<char>* line = buffers.bytes[slot];
    int32_t i = 0;
    // Acquire loads of the bytes keep the second version load after them.
    for (; i < kStatusTextSize - 1; ++i) {
        const char c = line[i].load(std::memory_order_acquire);
        afterByte(slot, i);
        if (c == '\0') break;
        out[i] = c;
    }
    out[i] = '\0';
    const uint32_t after = buffers.version[slot].load(std::memory_order_relaxed);
    return after == before ? CopyResult::Whole : CopyResult::Overtaken;
}

// Copies the current line into `out`. When the writer holds the slot the
// reader found in front (it moved on meanwhile), the other one is taken
// instead; when the writer overtakes the copy, it starts again from the
// front index, at most kReadAttempts times, so a reader never waits on the
// audio thread. False, with `out` empty, only if every attempt was
// overtaken (a rewrite per attempt: the writer rewrites a line at most once
// per audio callback).
template <class Hook>
bool readLine(const StatusTextBuffers& buffers, const std::atomic<int32_t>& front,
              char (&out)[kStatusTextSize], Hook&& afterByte) {
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const int32_t f = frontSlot(front);
        const CopyResult r = copySlot(buffers, f, out, afterByte);
        if (r == CopyResult::Whole) return true;
        if (r == CopyResult::Held && copySlot(buffers, 1 - f, out, afterByte) == CopyResult::Whole)
            return true;
    }
    out[0] = '\0';
    return false;
}

}  // namespace handover

// [holder of the measurement] Writer side: see handover::writeLine.
void swapInStatusLine(StatusTextBuffers& buffers, std::atomic<int32_t>& front, const char* text);

// [holder of the measurement] Writer side: true when the current line reads `text`.
bool frontStatusEquals(const StatusTextBuffers& buffers, const std::atomic<int32_t>& front,
                       const char* text);

// [any] Reader side: see handover::readLine.
bool readStatusLine(const StatusTextBuffers& buffers, const std::atomic<int32_t>& front,
                    char (&out)[kStatusTextSize]);

}  // namespace orlavex
