// Decoding of an opened sound file into chunks of two channels, the form
// the plug-in measures, with the tool's own sample peak and non-finite count;
// and a decoding thread that keeps several chunks ahead of the measuring.
#pragma once

#include <sndfile.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "scan_options.h"

namespace scan {

// Frames per chunk: large reads keep decoding cheap, and one chunk is one
// callback of the plug-in.
inline constexpr std::size_t kChunkFrames = std::size_t{1} << 16;

// An allocator that leaves new elements uninitialised. A chunk's channels
// are written by the decoding thread before anything reads them: allocated
// this way, their pages are first touched there, and not zeroed on the
// thread that measures (eight chunks are 4 MiB).
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using ChannelBuffer = std::vector<float, UninitialisedAllocator<float>>;

// One decoded chunk, split into the two channels the plug-in takes.
struct Chunk {
    ChannelBuffer left;
    ChannelBuffer right;
    std::size_t frames = 0;
    float peak = 0.0f;  // largest magnitude of the chunk's finite samples
    std::size_t nonFinite = 0;
    std::size_t firstNonFiniteFrame = 0;  // within the chunk
};

// How the samples of a file's data are laid out where the tool converts them
// itself (interleaved, the host's byte order); Decoded: libsndfile decodes.
enum class SampleLayout { Decoded, Int16, Int24, Int32, Float32 };

// The layout the tool reads `info`'s data in: plain PCM or float in a
// container that holds nothing else in its audio data, and no byte swap
// (`needsSwap`, as libsndfile says of the raw data); else Decoded.
SampleLayout rawLayoutOf(const SF_INFO& info, bool needsSwap);

// Bytes of one sample of `layout` (0 for Decoded).
std::size_t bytesPerSample(SampleLayout layout);

// Converts `frames` frames of `channels` (1 or 2) interleaved samples in
// `layout` (not Decoded) at `raw` into `chunk`, as libsndfile's float
// decoding gives them (integers scaled by 1 / 2^(bits - 1)). `raw` must have
// kRawPadding readable bytes after the frames. A mono file becomes dual mono,
// or left-only with silence on the right.
void convertFrames(const unsigned char* raw, SampleLayout layout, int channels, MonoMode mono,
                   std::size_t frames, Chunk& chunk);
inline constexpr std::size_t kRawPadding = 16;

// Reads chunks from an opened file: the raw data converted by the tool
// where rawLayoutOf allows it, else libsndfile's float decoding.
class ChunkReader {
  public:
    // `allowRaw` false: always libsndfile's decoding (for comparisons).
    ChunkReader(SNDFILE* file, const SF_INFO& info, MonoMode mono, bool allowRaw = true);

    // Decodes the next chunk; 0 frames at the end of the file (or on an
    // error, which sf_error tells afterwards).
    void read(Chunk& chunk);
    SampleLayout layout() const { return layout_; }

  private:
    SNDFILE* file_;
    int channels_;
    MonoMode mono_;
    SampleLayout layout_;
    std::vector<unsigned char> raw_;  // the data as the file holds it
    std::vector<float> floats_;       // or as libsndfile decodes it
};

// Waits until `word` differs from `old`: first spinning for up to a
// millisecond (a chunk takes about as long, so a partner that is on its way
// is met without a sleep and a wake-up), then blocking.
std::uint32_t waitForChange(const std::atomic<std::uint32_t>& word, std::uint32_t old);

// Decodes a file on a thread of its own, up to kAheadChunks chunks ahead of
// its takers (one, or two on threads of their own: a file and its album),
// who each take every chunk in order: next() waits for a chunk (the decoder
// is normally ahead, so it does not wait), release() gives it back. A chunk
// is decoded again once every taker has given it back; the takers never
// wait for each other, only for the decoder. The decoder sleeps while the
// slowest taker has every chunk still to measure and is woken once half of
// them are free again, so a taker makes at most one wake-up call per
// kAheadChunks / 2 chunks.
class AheadDecoder {
  public:
    static constexpr int kMaxTakers = 2;
    // The owner's thread, as are join(), framesDecoded() and the destructor
    // (which stops the decoding in the middle of the file if need be). The
    // file is the decoding thread's until join().
    AheadDecoder(SNDFILE* file, const SF_INFO& info, MonoMode mono, int takers = 1,
                 bool allowRaw = true);
    ~AheadDecoder();
    AheadDecoder(const AheadDecoder&) = delete;
    AheadDecoder& operator=(const AheadDecoder&) = delete;

    // The taker's next chunk (0 frames: the end), valid until its release().
    // Each taker calls these from one thread of its own.
    const Chunk& next(int taker = 0);
    // Done with the chunk next() returned.
    void release(int taker = 0);
    // The taker takes no more chunks: the decoder no longer waits for it
    // (the taker's thread).
    void leave(int taker);
    // Waits until the decoding thread has stopped touching the file (after
    // every taker has had the end or left, the file is the caller's again).
    void join();
    // Frames decoded, once join() has returned.
    std::int64_t framesDecoded() const { return frames_; }

  private:
    static constexpr std::uint32_t kAheadChunks = 8;
    void run();
    // The active taker with the most chunks outstanding at `decoded`, and its
    // count released; false when no taker is left.
    bool slowest(std::uint32_t decoded, int& taker, std::uint32_t& released) const;

    ChunkReader reader_;  // the decoding thread's
    Chunk chunks_[kAheadChunks];
    const int takers_;
    std::atomic<std::uint32_t> decoded_{0};  // chunks decoded (decoding thread writes)
    // Chunks each taker has given back, and whether it still takes (its
    // own thread writes).
    std::atomic<std::uint32_t> released_[kMaxTakers]{};
    std::atomic<bool> active_[kMaxTakers]{};
    std::uint32_t taken_[kMaxTakers]{};  // chunks each taker has had (its own thread)
    std::atomic<bool> stop_{false};
    std::int64_t frames_ = 0;  // the decoding thread's until join()
    std::thread worker_;
};

}  // namespace scan
