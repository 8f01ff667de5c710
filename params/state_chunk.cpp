/*
 * Packs the saved controls into a fixed-size block of bytes and unpacks them again. Encoding
 * writes the header and fields first and seals them with a checksum. Decoding works through the
 * same offsets, refusing the block at the first mismatch, and hands values over only when all of
 * them pass. Both directions must change together, since the offsets are written out in each.
 */
#include "state_chunk.h"

#include <cmath>
#include <cstring>

#include "param_table.h"
#include "platform_presets.h"

namespace orlavex {

namespace {

constexpr uint8_t kMagic[4] = {'O', 'r', 'l', 'v'};
// The checksum covers bytes 0 to 23, everything before itself.
constexpr int32_t kChecksumAt = 24;

// FNV-1a, 32 bits (Fowler, Noll, Vo; IETF draft-eastlake-fnv): its offset
// basis and prime. Every step is a bijection of the running hash, so any
// change of a single byte changes the result.
constexpr uint32_t kFnvOffsetBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

uint32_t fnv1a(const uint8_t* bytes, int32_t count) {
    uint32_t h = kFnvOffsetBasis;
    for (int32_t i = 0; i < count; ++i) {
        h ^= bytes[i];
        h *= kFnvPrime;
    }
    return h;
}

// Shifts put the low byte first on any processor: 0x0102 is stored as 02 01.
void put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* at, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t get16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint32_t get32(const uint8_t* at) {
    uint32_t v = 0;
    for (int32_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return v;
}

// Copies the bit pattern, so a float comes back exactly as saved; a pointer cast would break the
// aliasing rules.
uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float floatOf(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Both bounds are allowed; NaN and infinities are refused.
bool inRange(float v, int32_t index) {
    return std::isfinite(v) && v >= paramSpec(index).min && v <= paramSpec(index).max;
}

}  // namespace

void encodeStateChunk(const SavedControls& saved, uint8_t (&out)[kStateChunkSize]) {
    // Clears byte 23 too, which no field fills and decoding requires to be zero.
    std::memset(out, 0, sizeof out);
    std::memcpy(out, kMagic, sizeof kMagic);
    put16(out + 4, kStateChunkVersion);
    put16(out + 6, static_cast<uint16_t>(kStateChunkSize));
    put32(out + 8, static_cast<uint32_t>(saved.platform));
    put32(out + 12, bitsOf(saved.target));
    put32(out + 16, bitsOf(saved.ceiling));
    out[20] = saved.paused ? 1 : 0;
    out[21] = static_cast<uint8_t>(saved.hostUpdates);
    out[22] = static_cast<uint8_t>(saved.transport);
    // Has to come last: a field written after it would make the checksum fail on decoding.
    put32(out + kChecksumAt, fnv1a(out, kChecksumAt));
}

bool decodeStateChunk(const void* data, int64_t size, SavedControls& saved) {
    // The exact size is settled before any byte is read, so the fixed offsets below stay inside
    // the block.
    if (data == nullptr || size != kStateChunkSize) return false;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    if (std::memcmp(in, kMagic, sizeof kMagic) != 0) return false;
    const uint16_t version = get16(in + 4);
    if (version < kOldestStateChunkVersion || version > kStateChunkVersion) return false;
    if (get16(in + 6) != kStateChunkSize) return false;
    if (get32(in + kChecksumAt) != fnv1a(in, kChecksumAt)) return false;
    // Version 1 had no Transport: its byte 22 is zero like the padding.
    if ((version == 1 && in[22] != 0) || in[23] != 0) return false;

    // Decoded into a local, so a refused chunk leaves the caller's `saved` untouched.
    SavedControls s{};
    s.platform = static_cast<int32_t>(get32(in + 8));
    s.target = floatOf(get32(in + 12));
    s.ceiling = floatOf(get32(in + 16));
    s.hostUpdates = in[21];
    s.transport = in[22];
    // A matching checksum doesn't prove the values usable, so each is checked against its range. A
    // stored platform of 0xFFFFFFFF turns into -1, which isPlatformIndex refuses.
    if (!isPlatformIndex(s.platform) || !inRange(s.target, ParamTarget) ||
        !inRange(s.ceiling, ParamCeiling) || in[20] > 1 ||
        s.hostUpdates >= listItemCount(paramSpec(ParamHostUpdates)) ||
        s.transport >= listItemCount(paramSpec(ParamTransport))) {
        return false;
    }
    s.paused = in[20] == 1;
    saved = s;
    return true;
}

}  // namespace orlavex
