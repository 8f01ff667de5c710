// The plug-in's state as hosts save it: the user's settings as one small,
// versioned chunk (effGetChunk / effSetChunk), so that a restore gives the
// saved state whatever order the host would otherwise set the parameters in.
//
// Version 2, 28 bytes, little-endian:
//   0  "Orlv"                      4  version (uint16, 2)
//   6  chunk size (uint16, 28)     8  platform (int32, 0..16)
//  12  Target (float32, LUFS)     16  TP Ceiling (float32, dBTP)
//  20  Pause (0 or 1)             21  Host Updates (0..2)
//  22  Transport (0..2)           23  a zero byte
//  24  FNV-1a of bytes 0..23 (uint32)
// Version 1 is the same with byte 22 zero: it restores with Transport at
// Free, as the plug-in had no Transport then.
#pragma once

#include <cstdint>

namespace orlavex {

inline constexpr int32_t kStateChunkSize = 28;
inline constexpr uint16_t kStateChunkVersion = 2;
inline constexpr uint16_t kOldestStateChunkVersion = 1;

struct SavedControls {
    int32_t platform;
    float target;
    float ceiling;
    bool paused;
    int32_t hostUpdates;
    int32_t transport;
};

// [any] Writes the chunk of `saved` into `out`.
void encodeStateChunk(const SavedControls& saved, uint8_t (&out)[kStateChunkSize]);

// [any] Reads a chunk the host hands back. Returns false, leaving `saved`
// untouched, for a null pointer, a size other than the chunk's, another
// magic or a version it does not know, a checksum that does not match (a garbled chunk) and for
// values outside the controls' ranges.
bool decodeStateChunk(const void* data, int64_t size, SavedControls& saved);

}  // namespace orlavex
