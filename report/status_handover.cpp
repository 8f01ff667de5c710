#include "status_handover.h"

namespace orlavex {

namespace {

constexpr int kReadAttempts = 8;

int32_t frontIndex(const std::atomic<int32_t>& front) {
    return front.load() & 1;
}

}  // namespace

void swapInStatusLine(StatusTextBuffers& buffers, std::atomic<int32_t>& front, const char* text) {
    const int32_t back = 1 - frontIndex(front);
    std::atomic<uint32_t>& version = buffers.version[back];
    const uint32_t v = version.load(std::memory_order_relaxed);
    version.store(v + 1, std::memory_order_relaxed);
    // Release stores of the bytes: a reader that sees any new byte also sees
    // the odd version stored before it.
    std::atomic<char>* dest = buffers.bytes[back];
    int32_t i = 0;
    for (; i < kStatusTextSize - 1 && text[i] != '\0'; ++i) {
        dest[i].store(text[i], std::memory_order_release);
    }
    dest[i].store('\0', std::memory_order_release);
    version.store(v + 2, std::memory_order_release);
    front.store(back);
}

bool frontStatusEquals(const StatusTextBuffers& buffers, const std::atomic<int32_t>& front,
                       const char* text) {
    const std::atomic<char>* line = buffers.bytes[frontIndex(front)];
    for (int32_t i = 0; i < kStatusTextSize; ++i) {
        const char c = line[i].load(std::memory_order_relaxed);
        if (c != text[i]) return false;
        if (c == '\0') return true;
    }
    return true;
}

bool readStatusLine(const StatusTextBuffers& buffers, const std::atomic<int32_t>& front,
                    char (&out)[kStatusTextSize]) {
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const int32_t f = frontIndex(front);
        const uint32_t before = buffers.version[f].load(std::memory_order_acquire);
        if (before & 1u) continue;
        // Acquire loads of the bytes keep the second version load after them.
        const std::atomic<char>* line = buffers.bytes[f];
        int32_t i = 0;
        for (; i < kStatusTextSize - 1; ++i) {
            const char c = line[i].load(std::memory_order_acquire);
            if (c == '\0') break;
            out[i] = c;
        }
        out[i] = '\0';
        if (buffers.version[f].load(std::memory_order_relaxed) == before) return true;
    }
    return false;
}

}  // namespace orlavex
