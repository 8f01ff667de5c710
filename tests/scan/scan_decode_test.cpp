// The scan's own conversion of raw PCM and float data against libsndfile's
// float decoding of the same files, and the decoding thread's chunks against
// the same chunks read in order on one thread.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "chunk_decode.h"

namespace {

using scan::Chunk;
using scan::kChunkFrames;
using scan::MonoMode;
using scan::SampleLayout;

std::filesystem::path tempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("orlavex-scan-decode-" + std::to_string(getpid()) + "-" + name);
}

// Samples that reach every corner of each format: both full-scale ends, the
// smallest steps, zero, and noise over the whole range. For float data also
// NaN, the infinities, -0, a subnormal and values far beyond full scale.
std::vector<std::int32_t> intSamples(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::int32_t> s(count);
    for (std::int32_t& v : s) v = static_cast<std::int32_t>(random());
    const std::int32_t corners[] = {std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max(),
                                    0,
                                    -1,
                                    1,
                                    1 << 8,
                                    -(1 << 8),
                                    1 << 16,
                                    -(1 << 16),
                                    0x7fffff00,
                                    -0x7fffff00};
    for (std::size_t i = 0; i < std::size(corners) && i < count; ++i) s[i * 7 % count] = corners[i];
    return s;
}

std::vector<float> floatSamples(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> level(-1.2f, 1.2f);
    std::vector<float> s(count);
    for (float& v : s) v = level(random);
    const float corners[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             -0.0f,
                             std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::max(),
                             -3.0e30f,
                             1.0f,
                             -1.0f};
    // Past the first SIMD block and in the last frames, where the tail of
    // a chunk is converted one frame at a time.
    for (std::size_t i = 0; i < std::size(corners) && i < count; ++i) {
        s[(i * 11 + 9) % count] = corners[i];
    }
    if (count > 2) s[count - 2] = std::numeric_limits<float>::quiet_NaN();
    return s;
}

struct Case {
    const char* name;
    int format;
    int channels;
    std::size_t frames;
    SampleLayout layout;  // how the scan reads it
};

void writeFile(const std::filesystem::path& path, const Case& c) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = c.channels;
    info.format = c.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const std::size_t samples = c.frames * static_cast<std::size_t>(c.channels);
    const sf_count_t frames = static_cast<sf_count_t>(c.frames);
    if ((c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {
        // Written as they are, NaN and infinities included.
        const std::vector<float> s = floatSamples(samples, static_cast<unsigned>(c.frames));
        EXPECT_EQ(sf_writef_float(file, s.data(), frames), frames);
    } else {
        const std::vector<std::int32_t> s = intSamples(samples, static_cast<unsigned>(c.frames));
        EXPECT_EQ(sf_writef_int(file, s.data(), frames), frames);
    }
    sf_close(file);
}

struct Opened {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    explicit Opened(const std::filesystem::path& path) {
        file = sf_open(path.c_str(), SFM_READ, &info);
    }
    ~Opened() {
        if (file != nullptr) sf_close(file);
    }
};

// The next chunk as libsndfile decodes it, split one sample at a time: the
// reference for both of the tool's ways of reading.
void referenceChunk(SNDFILE* file, int channels, MonoMode mono, Chunk& chunk) {
    std::vector<float> in(kChunkFrames * static_cast<std::size_t>(channels));
    const sf_count_t got = sf_readf_float(file, in.data(), static_cast<sf_count_t>(kChunkFrames));
    chunk.frames = got > 0 ? static_cast<std::size_t>(got) : 0;
    chunk.left.assign(chunk.frames, 0.0f);
    chunk.right.assign(chunk.frames, 0.0f);
    chunk.peak = 0.0f;
    chunk.nonFinite = 0;
    for (std::size_t i = 0; i < chunk.frames; ++i) {
        chunk.left[i] = in[i * static_cast<std::size_t>(channels)];
        chunk.right[i] = channels == 2 ? in[2 * i + 1] : mono == MonoMode::Dual ? in[i] : 0.0f;
    }
    for (std::size_t s = 0; s < chunk.frames * static_cast<std::size_t>(channels); ++s) {
        if (!std::isfinite(in[s])) {
            if (chunk.nonFinite++ == 0) chunk.firstNonFiniteFrame = s / channels;
        } else {
            chunk.peak = std::max(chunk.peak, std::fabs(in[s]));
        }
    }
}

void expectSameChunk(const Chunk& mine, const Chunk& theirs, std::size_t index) {
    SCOPED_TRACE("chunk " + std::to_string(index));
    ASSERT_EQ(mine.frames, theirs.frames);
    // Bit for bit, NaN payloads included.
    EXPECT_EQ(std::memcmp(mine.left.data(), theirs.left.data(), mine.frames * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(mine.right.data(), theirs.right.data(), mine.frames * sizeof(float)), 0);
    EXPECT_EQ(mine.peak, theirs.peak);
    EXPECT_EQ(mine.nonFinite, theirs.nonFinite);
    if (theirs.nonFinite > 0) {
        EXPECT_EQ(mine.firstNonFiniteFrame, theirs.firstNonFiniteFrame);
    }
}

// Across a chunk's edge, a few frames (fewer than one SIMD block), and
// lengths that leave each possible tail.
const Case kCases[] = {
    {"wav16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kChunkFrames + 3, SampleLayout::Int16},
    {"wav24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 2 * kChunkFrames + 1, SampleLayout::Int24},
    {"wav24short", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 3, SampleLayout::Int24},
    {"wav32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2, kChunkFrames + 2, SampleLayout::Int32},
    {"wavfloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kChunkFrames + 5, SampleLayout::Float32},
    {"wav16mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1001, SampleLayout::Int16},
    {"wav24mono", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, kChunkFrames + 7, SampleLayout::Int24},
    {"wavfloatmono", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 4099, SampleLayout::Float32},
    {"wavex24", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2, 5000, SampleLayout::Int24},
    {"rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 2, 5001, SampleLayout::Int24},
    {"w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2, 5002, SampleLayout::Int16},
    {"aiff-le", SF_FORMAT_AIFF | SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE, 2, 5003, SampleLayout::Int24},
    {"caf-le", SF_FORMAT_CAF | SF_FORMAT_PCM_32 | SF_ENDIAN_LITTLE, 2, 5004, SampleLayout::Int32},
    {"au-le", SF_FORMAT_AU | SF_FORMAT_FLOAT | SF_ENDIAN_LITTLE, 2, 5008, SampleLayout::Float32},
    // Byte-swapped or compressed data is libsndfile's to decode.
    {"aiff-be", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, 5005, SampleLayout::Decoded},
    {"wav8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 5006, SampleLayout::Decoded},
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 5007, SampleLayout::Decoded},
};

TEST(ScanDecode, RawConversionEqualsLibsndfileBitForBit) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = tempFile(std::string(c.name));
        writeFile(path, c);
        for (const MonoMode mono : {MonoMode::Dual, MonoMode::Left}) {
            for (const bool allowRaw : {true, false}) {
                SCOPED_TRACE(allowRaw ? "raw where it can" : "libsndfile's decoding");
                Opened mine(path);
                Opened reference(path);
                ASSERT_NE(mine.file, nullptr);
                ASSERT_NE(reference.file, nullptr);
                scan::ChunkReader reader(mine.file, mine.info, mono, allowRaw);
                EXPECT_EQ(reader.layout(), allowRaw ? c.layout : SampleLayout::Decoded);
                std::size_t total = 0;
                Chunk got, expected;
                for (std::size_t index = 0;; ++index) {
                    reader.read(got);
                    referenceChunk(reference.file, c.channels, mono, expected);
                    expectSameChunk(got, expected, index);
                    total += got.frames;
                    if (got.frames == 0 || ::testing::Test::HasFailure()) break;
                }
                EXPECT_EQ(total, c.frames);
            }
        }
        std::filesystem::remove(path);
    }
}

// The decoding thread hands over the same chunks in the same order to each
// taker, whether the takers keep up or one is slow enough for the decoder
// to fill every chunk and sleep, and when one leaves in the middle of the
// file; and it stops when its owner goes in the middle of a file.
TEST(ScanDecode, DecodingThreadHandsEveryTakerEveryChunkInOrder) {
    const Case c{"ahead", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 19 * kChunkFrames + 9,
                 SampleLayout::Int24};
    const std::filesystem::path path = tempFile(c.name);
    writeFile(path, c);
    std::vector<Chunk> expected;
    {
        Opened file(path);
        scan::ChunkReader reader(file.file, file.info, MonoMode::Dual);
        do {
            expected.emplace_back();
            reader.read(expected.back());
        } while (expected.back().frames > 0);
    }
    const struct {
        int takers;
        int slowMs[2];          // each taker's pause per chunk
        std::size_t leaves[2];  // chunks after which a taker leaves
    } cases[] = {
        {1, {0, 0}, {99, 99}}, {1, {1, 0}, {99, 99}}, {2, {0, 1}, {99, 99}},
        {2, {1, 0}, {99, 99}}, {2, {0, 0}, {3, 99}},  {2, {1, 0}, {99, 2}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.takers) + " takers, pauses " + std::to_string(k.slowMs[0]) +
                     " and " + std::to_string(k.slowMs[1]) + " ms");
        Opened file(path);
        scan::AheadDecoder decoder(file.file, file.info, MonoMode::Dual, k.takers);
        std::size_t got[2] = {0, 0};
        auto take = [&](int t) {
            for (std::size_t index = 0;; ++index) {
                if (index == k.leaves[t]) {
                    decoder.leave(t);
                    return;
                }
                const Chunk& chunk = decoder.next(t);
                expectSameChunk(chunk, expected[index], index);
                if (chunk.frames == 0) return;
                got[t] += chunk.frames;
                std::this_thread::sleep_for(std::chrono::milliseconds(k.slowMs[t]));
                decoder.release(t);
            }
        };
        std::thread second;
        if (k.takers == 2) second = std::thread(take, 1);
        take(0);
        if (second.joinable()) second.join();
        decoder.join();
        for (int t = 0; t < k.takers; ++t) {
            EXPECT_EQ(got[t],
                      k.leaves[t] < expected.size() ? k.leaves[t] * kChunkFrames : c.frames);
        }
        EXPECT_EQ(decoder.framesDecoded(), static_cast<std::int64_t>(c.frames));
    }
    for (const int taken : {0, 1, 12}) {
        Opened early(path);
        scan::AheadDecoder decoder(early.file, early.info, MonoMode::Dual);
        for (int i = 0; i < taken; ++i) {
            EXPECT_EQ(decoder.next().frames, kChunkFrames);
            decoder.release();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }  // each decoder stops here, asleep or decoding
    std::filesystem::remove(path);
}

}  // namespace
