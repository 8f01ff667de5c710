// What a sound file's own header says about the length of its audio, read
// from the bytes themselves (WAV, RF64, Wave64, AIFF, AU, CAF, FLAC), and
// whether a stream that cannot say (Ogg, a FLAC stream of unknown length)
// ends whole. The tool holds this against what the decoder delivered, so a
// truncated file is told from a whole one without relying on a decoder's
// log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace scan {

enum class Container { Other, Wav, Rf64, Wave64, Aiff, Au, Caf, Flac, Ogg };

struct DeclaredLength {
    Container container = Container::Other;
    // The header marks the length as unknown (a stream written before its
    // length was known: all ones, zero, or a writer's placeholder), or the
    // container has no length field (Ogg): read to the end.
    bool unknown = false;
    std::uint64_t dataOffset = 0;            // first byte of the audio data in the file
    std::optional<std::uint64_t> dataBytes;  // declared bytes of audio data
    std::optional<std::int64_t> frames;      // declared frames, where the header counts them
    // FLAC: STREAMINFO's largest block size, the size that numbers the frames
    // of a fixed-blocksize stream.
    std::uint32_t flacBlockSize = 0;
};

// Reads the first `size` bytes of a file. `fromPipe`: the stream was
// written through a pipe, where writers put placeholders in the size fields
// (sox's 0x7f000000 in AIFF, zero) that in a file would be real sizes.
DeclaredLength declaredLength(const unsigned char* head, std::size_t size, bool fromPipe);

// Ogg: true when `tail` (the last bytes of the stream) ends with a complete
// page that ends its logical stream (end-of-stream flag set).
bool oggEndsWhole(const unsigned char* tail, std::size_t size);

// FLAC: true when `tail` holds the header of a frame that begins at sample
// `decodedFrames`, the point where decoding stopped: the stream ends inside
// that frame and its audio is lost.
bool flacEndsInsideFrame(const unsigned char* tail, std::size_t size, std::int64_t decodedFrames,
                         std::uint32_t blockSize);

// Room for a header and for a stream's last bytes.
inline constexpr std::size_t kHeadBytes = 64 * 1024;
inline constexpr std::size_t kTailBytes = 64 * 1024;

}  // namespace scan
