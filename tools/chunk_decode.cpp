#include "chunk_decode.h"

#include <emmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace scan {

namespace {

// libsndfile's float decoding of integer PCM: the sample over 2^(bits - 1)
// (its default normalisation). 24-bit samples are taken into the top three
// bytes of 32 bits, so they share the 32-bit scale. Both products are exact
// for 16 and 24 bits; 32-bit samples round once, on the conversion to float,
// as libsndfile's do.
constexpr float kScale16 = 1.0f / 32768.0f;
constexpr float kScale32 = 1.0f / 2147483648.0f;

template <SampleLayout L>
constexpr std::size_t kBytes = L == SampleLayout::Int16   ? 2
                               : L == SampleLayout::Int24 ? 3
                                                          : 4;

// One sample at `p` as a float.
template <SampleLayout L>
float sampleAt(const unsigned char* p) {
    if constexpr (L == SampleLayout::Int16) {
        std::int16_t s;
        std::memcpy(&s, p, sizeof s);
        return static_cast<float>(s) * kScale16;
    } else if constexpr (L == SampleLayout::Int24) {
        const std::uint32_t top = static_cast<std::uint32_t>(p[0]) << 8 |
                                  static_cast<std::uint32_t>(p[1]) << 16 |
                                  static_cast<std::uint32_t>(p[2]) << 24;
        return static_cast<float>(static_cast<std::int32_t>(top)) * kScale32;
    } else if constexpr (L == SampleLayout::Int32) {
        std::int32_t s;
        std::memcpy(&s, p, sizeof s);
        return static_cast<float>(s) * kScale32;
    } else {
        float s;
        std::memcpy(&s, p, sizeof s);
        return s;
    }
}

// Four consecutive samples at `p` (SSE2, both builds). Int24 reads 16
// bytes for the 12 it uses.
template <SampleLayout L>
__m128 fourAt(const unsigned char* p) {
    const __m128i* at = reinterpret_cast<const __m128i*>(p);
    if constexpr (L == SampleLayout::Int16) {
        // Each sample into the top half of 32 bits: the 32-bit scale.
        const __m128i top = _mm_unpacklo_epi16(_mm_setzero_si128(), _mm_loadl_epi64(at));
        return _mm_mul_ps(_mm_cvtepi32_ps(top), _mm_set1_ps(kScale32));
    } else if constexpr (L == SampleLayout::Int24) {
        const __m128i v = _mm_loadu_si128(at);
        const __m128i s01 = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
        const __m128i s23 = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
        const __m128i top = _mm_slli_epi32(_mm_unpacklo_epi64(s01, s23), 8);
        return _mm_mul_ps(_mm_cvtepi32_ps(top), _mm_set1_ps(kScale32));
    } else if constexpr (L == SampleLayout::Int32) {
        return _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(at)), _mm_set1_ps(kScale32));
    } else {
        return _mm_loadu_ps(reinterpret_cast<const float*>(p));
    }
}

// The largest finite magnitude and the count of non-finite samples, four
// lanes at a time, branch-free. Non-finite samples are counted apart (the
// plug-in measures them as 0); integer samples are always finite.
template <SampleLayout L>
struct Tally {
    __m128 peak = _mm_setzero_ps();
    __m128i nonFinite = _mm_setzero_si128();

    void add(__m128 x) {
        const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
        if constexpr (L == SampleLayout::Float32) {
            // Not <= the largest float: infinite or NaN; counted as -1 each.
            const __m128 bad =
                _mm_cmpnle_ps(magnitude, _mm_set1_ps(std::numeric_limits<float>::max()));
            peak = _mm_max_ps(peak, _mm_andnot_ps(bad, magnitude));
            nonFinite = _mm_sub_epi32(nonFinite, _mm_castps_si128(bad));
        } else {
            peak = _mm_max_ps(peak, magnitude);
        }
    }
    void add(float x) { add(_mm_set_ss(x)); }

    float largest() const {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, peak);
        return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    }
    std::size_t count() const {
        alignas(16) std::int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), nonFinite);
        return static_cast<std::size_t>(lanes[0]) + static_cast<std::size_t>(lanes[1]) +
               static_cast<std::size_t>(lanes[2]) + static_cast<std::size_t>(lanes[3]);
    }
};

template <SampleLayout L>
void convert(const unsigned char* raw, int channels, MonoMode mono, std::size_t frames,
             Chunk& chunk) {
    constexpr std::size_t bytes = kBytes<L>;
    float* left = chunk.left.data();
    float* right = chunk.right.data();
    Tally<L> tally;
    std::size_t i = 0;
    if (channels == 2) {
        for (; i + 4 <= frames; i += 4) {
            const unsigned char* p = raw + i * 2 * bytes;
            const __m128 a = fourAt<L>(p);              // L0 R0 L1 R1
            const __m128 b = fourAt<L>(p + 4 * bytes);  // L2 R2 L3 R3
            tally.add(a);
            tally.add(b);
            _mm_storeu_ps(left + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm_storeu_ps(right + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        }
        for (; i < frames; ++i) {
            left[i] = sampleAt<L>(raw + i * 2 * bytes);
            right[i] = sampleAt<L>(raw + i * 2 * bytes + bytes);
            tally.add(left[i]);
            tally.add(right[i]);
        }
    } else {
        const bool dual = mono == MonoMode::Dual;
        for (; i + 4 <= frames; i += 4) {
            const __m128 a = fourAt<L>(raw + i * bytes);
            tally.add(a);
            _mm_storeu_ps(left + i, a);
            _mm_storeu_ps(right + i, dual ? a : _mm_setzero_ps());
        }
        for (; i < frames; ++i) {
            left[i] = sampleAt<L>(raw + i * bytes);
            right[i] = dual ? left[i] : 0.0f;
            tally.add(left[i]);
        }
    }
    chunk.frames = frames;
    chunk.peak = tally.largest();
    chunk.nonFinite = tally.count();
    chunk.firstNonFiniteFrame = 0;
    if (chunk.nonFinite > 0) {
        // The rare chunk that has any: where the first one is.
        std::size_t s = 0;
        while (std::fabs(sampleAt<L>(raw + s * bytes)) <= std::numeric_limits<float>::max()) ++s;
        chunk.firstNonFiniteFrame = s / static_cast<std::size_t>(channels);
    }
}

}  // namespace

SampleLayout rawLayoutOf(const SF_INFO& info, bool needsSwap) {
    switch (info.format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64:
        case SF_FORMAT_W64:
        case SF_FORMAT_AIFF:
        case SF_FORMAT_CAF:
        case SF_FORMAT_AU:
            break;
        default:
            return SampleLayout::Decoded;
    }
    if (needsSwap || info.channels < 1 || info.channels > 2) return SampleLayout::Decoded;
    switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_16:
            return SampleLayout::Int16;
        case SF_FORMAT_PCM_24:
            return SampleLayout::Int24;
        case SF_FORMAT_PCM_32:
            return SampleLayout::Int32;
        case SF_FORMAT_FLOAT:
            return SampleLayout::Float32;
        default:
            return SampleLayout::Decoded;
    }
}

std::size_t bytesPerSample(SampleLayout layout) {
    switch (layout) {
        case SampleLayout::Int16:
            return 2;
        case SampleLayout::Int24:
            return 3;
        case SampleLayout::Int32:
        case SampleLayout::Float32:
            return 4;
        case SampleLayout::Decoded:
            break;
    }
    return 0;
}

void convertFrames(const unsigned char* raw, SampleLayout layout, int channels, MonoMode mono,
                   std::size_t frames, Chunk& chunk) {
    switch (layout) {
        case SampleLayout::Int16:
            return convert<SampleLayout::Int16>(raw, channels, mono, frames, chunk);
        case SampleLayout::Int24:
            return convert<SampleLayout::Int24>(raw, channels, mono, frames, chunk);
        case SampleLayout::Int32:
            return convert<SampleLayout::Int32>(raw, channels, mono, frames, chunk);
        case SampleLayout::Float32:
        case SampleLayout::Decoded:
            return convert<SampleLayout::Float32>(raw, channels, mono, frames, chunk);
    }
}

ChunkReader::ChunkReader(SNDFILE* file, const SF_INFO& info, MonoMode mono, bool allowRaw)
    : file_(file), channels_(info.channels), mono_(mono), layout_(SampleLayout::Decoded) {
    if (allowRaw && channels_ >= 1 && channels_ <= 2) {
        const bool swap = sf_command(file_, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
        layout_ = rawLayoutOf(info, swap);
    }
    // Room for a chunk and the padding the conversion may read past its
    // last frame.
    const std::size_t samples = kChunkFrames * static_cast<std::size_t>(channels_);
    if (layout_ == SampleLayout::Decoded) {
        floats_.resize(samples + kRawPadding / sizeof(float));
    } else {
        raw_.resize(samples * bytesPerSample(layout_) + kRawPadding);
    }
}

void ChunkReader::read(Chunk& chunk) {
    if (chunk.left.size() < kChunkFrames) chunk.left.resize(kChunkFrames);
    if (chunk.right.size() < kChunkFrames) chunk.right.resize(kChunkFrames);
    const std::size_t channels = static_cast<std::size_t>(channels_);
    std::size_t frames = 0;
    if (layout_ == SampleLayout::Decoded) {
        const sf_count_t got =
            sf_readf_float(file_, floats_.data(), static_cast<sf_count_t>(kChunkFrames));
        frames = got > 0 ? static_cast<std::size_t>(got) : 0;
        convertFrames(reinterpret_cast<const unsigned char*>(floats_.data()), SampleLayout::Float32,
                      channels_, mono_, frames, chunk);
        return;
    }
    // The data as the file holds it (libsndfile still keeps to the audio
    // data, its length and its errors); only the conversion is the tool's.
    const std::size_t frameBytes = bytesPerSample(layout_) * channels;
    const sf_count_t got =
        sf_read_raw(file_, raw_.data(), static_cast<sf_count_t>(kChunkFrames * frameBytes));
    frames = got > 0 ? static_cast<std::size_t>(got) / frameBytes : 0;
    convertFrames(raw_.data(), layout_, channels_, mono_, frames, chunk);
}

std::uint32_t waitForChange(const std::atomic<std::uint32_t>& word, std::uint32_t old) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
    for (int spins = 0;; ++spins) {
        const std::uint32_t now = word.load(std::memory_order_acquire);
        if (now != old) return now;
        if ((spins & 63) == 63 && std::chrono::steady_clock::now() > until) break;
        _mm_pause();
    }
    word.wait(old, std::memory_order_acquire);
    return word.load(std::memory_order_acquire);
}

AheadDecoder::AheadDecoder(SNDFILE* file, const SF_INFO& info, MonoMode mono, int takers,
                           bool allowRaw)
    : reader_(file, info, mono, allowRaw), takers_(std::clamp(takers, 1, kMaxTakers)) {
    for (Chunk& chunk : chunks_) {
        chunk.left.resize(kChunkFrames);
        chunk.right.resize(kChunkFrames);
    }
    for (int t = 0; t < takers_; ++t) active_[t].store(true, std::memory_order_relaxed);
    worker_ = std::thread([this] { run(); });
}

AheadDecoder::~AheadDecoder() {
    stop_.store(true);
    // A change of each word the decoder may sleep on, then the wake-up.
    for (int t = 0; t < takers_; ++t) {
        released_[t].fetch_add(1);
        released_[t].notify_all();
    }
    join();
}

void AheadDecoder::join() {
    if (worker_.joinable()) worker_.join();
}

const Chunk& AheadDecoder::next(int taker) {
    const std::uint32_t taken = taken_[taker];
    std::uint32_t decoded = decoded_.load(std::memory_order_acquire);
    while (decoded == taken) decoded = waitForChange(decoded_, decoded);
    return chunks_[taken % kAheadChunks];
}

void AheadDecoder::release(int taker) {
    const std::uint32_t taken = ++taken_[taker];
    released_[taker].store(taken);
    // The decoder sleeps only with every chunk outstanding for the slowest
    // taker and waits for half of them: the wake-up call is made once, when
    // that half is free.
    if (decoded_.load() - taken == kAheadChunks / 2) released_[taker].notify_one();
}

void AheadDecoder::leave(int taker) {
    active_[taker].store(false);
    released_[taker].fetch_add(1);
    released_[taker].notify_all();
}

bool AheadDecoder::slowest(std::uint32_t decoded, int& taker, std::uint32_t& released) const {
    bool any = false;
    for (int t = 0; t < takers_; ++t) {
        // The count before the flag: a taker that leaves changes its count
        // after its flag, so a count read before the change goes with an
        // active taker.
        const std::uint32_t r = released_[t].load();
        if (!active_[t].load()) continue;
        if (!any || decoded - r > decoded - released) {
            taker = t;
            released = r;
        }
        any = true;
    }
    return any;
}

void AheadDecoder::run() {
    for (std::uint32_t n = 0;; ++n) {
        int taker = 0;
        std::uint32_t released = 0;
        if (!slowest(n, taker, released)) return;
        if (n - released == kAheadChunks) {
            while (n - released > kAheadChunks / 2) {
                if (stop_.load()) return;
                released_[taker].wait(released);
                if (!slowest(n, taker, released)) return;
            }
        }
        if (stop_.load()) return;
        Chunk& chunk = chunks_[n % kAheadChunks];
        reader_.read(chunk);
        frames_ += static_cast<std::int64_t>(chunk.frames);
        decoded_.store(n + 1, std::memory_order_release);
        decoded_.notify_all();
        if (chunk.frames == 0) return;
    }
}

}  // namespace scan
