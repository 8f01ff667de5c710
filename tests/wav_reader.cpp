/*
 * Finds the EBU test set, parses its table of expected readings and decodes its WAV files into one
 * float vector per channel. Paths are all built by ebuFile, so the environment override applies to
 * the table and the audio alike. readWav loads the whole file into memory and walks its RIFF
 * chunks: the fmt chunk sets the sample layout, and the first data chunk is decoded with it and
 * ends the walk.
 */
#include "wav_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace testhost {

namespace {

std::uint32_t le32(const unsigned char* p) {
    // Each byte is widened before its shift, so a high top byte never lands in the sign bit of an
    // int. Bytes 44 AC 00 00 (hex) give 0xAC44, or 44100.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

namespace {

std::string ebuTestSetDir() {
    const char* env = std::getenv("ORLAVEX_EBU_TEST_SET");
    // A variable that is set but empty counts as unset.
    return (env != nullptr && *env != '\0') ? env : EBU_TEST_SET_DIR;
}

}  // namespace

bool ebuTestSetAvailable() {
    const bool available = std::ifstream(ebuFile("cases.tsv")).good();
    if (!available && EBU_TEST_SET_REQUIRED) {
        ADD_FAILURE() << "EBU loudness test set required but not found at " << ebuTestSetDir();
    }
    return available;
}

std::string ebuFile(const std::string& name) {
    return ebuTestSetDir() + "/" + name;
}

std::vector<ExpectedReading> readExpectedReadings() {
    std::ifstream in(ebuFile("cases.tsv"));
    if (!in) throw std::runtime_error("cannot open " + ebuFile("cases.tsv"));
    std::vector<ExpectedReading> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ExpectedReading r;
        std::string expected, below, above;
        // A row with fewer than five tab-separated fields, such as a blank line, is skipped;
        // std::stod throws on a field that doesn't start with a number.
        if (!std::getline(fields, r.file, '\t') || !std::getline(fields, r.reading, '\t') ||
            !std::getline(fields, expected, '\t') || !std::getline(fields, below, '\t') ||
            !std::getline(fields, above, '\t')) {
            continue;
        }
        r.expected = std::stod(expected);
        r.below = std::stod(below);
        r.above = std::stod(above);
        rows.push_back(r);
    }
    return rows;
}

WavData readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        throw std::runtime_error("not a WAV file: " + path);
    }
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::size_t pos = 12;
    WavData wav;
    // Each chunk starts with a four-byte id and a four-byte size; fewer than 8 bytes left ends the
    // search.
    while (pos + 8 <= bytes.size()) {
        const std::uint32_t size = le32(&bytes[pos + 4]);
        const unsigned char* body = &bytes[pos + 8];
        const std::size_t available = bytes.size() - (pos + 8);
        if (std::memcmp(&bytes[pos], "fmt ", 4) == 0 && size >= 16) {
            format = le16(body);
            channels = le16(body + 2);
            rate = le32(body + 4);
            bits = le16(body + 14);
            // 0xFFFE marks the extensible format, where the real format code is the first two
            // bytes of the sub-format GUID, at offset 24 of the chunk.
            if (format == 0xFFFE && size >= 26) format = le16(body + 24);
        } else if (std::memcmp(&bytes[pos], "data", 4) == 0) {
            if (channels == 0 || bits == 0) throw std::runtime_error("data before fmt: " + path);
            const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
            // A data size larger than the file is cut to the bytes present, and an incomplete last
            // frame is dropped: 100 bytes of 24-bit stereo, at 6 bytes a frame, give 16 frames.
            const std::size_t frames = std::min<std::size_t>(size, available) / frameBytes;
            wav.sampleRate = rate;
            wav.channels.assign(channels, std::vector<float>(frames));
            for (std::size_t f = 0; f < frames; ++f) {
                for (std::size_t c = 0; c < channels; ++c) {
                    const unsigned char* s = body + f * frameBytes + c * (bits / 8);
                    float v = 0;
                    if (format == 3 && bits == 32) {
                        std::uint32_t u = le32(s);
                        std::memcpy(&v, &u, 4);
                    } else if (bits == 16) {
                        // Full scale is 2^15, so -32768 becomes -1.0 and 16384 becomes 0.5.
                        v = static_cast<float>(static_cast<std::int16_t>(le16(s)) / 32768.0);
                    } else if (bits == 24) {
                        // The three bytes go into the top of the word so that the sign bit falls
                        // in place, and the shift back down by 8 extends it: FF FF FF becomes
                        // 0xFFFFFF00, which is -256, then -1.
                        std::int32_t i =
                            static_cast<std::int32_t>((static_cast<std::uint32_t>(s[0]) << 8) |
                                                      (static_cast<std::uint32_t>(s[1]) << 16) |
                                                      (static_cast<std::uint32_t>(s[2]) << 24));
                        v = static_cast<float>((i >> 8) / 8388608.0);
                    } else if (bits == 32) {
                        // The division is done in double, so the value is rounded only once, on
                        // the cast to float.
                        v = static_cast<float>(static_cast<std::int32_t>(le32(s)) / 2147483648.0);
                    } else {
                        throw std::runtime_error("unsupported sample format: " + path);
                    }
                    wav.channels[c][f] = v;
                }
            }
            return wav;
        }
        // Chunks are padded to an even length and the size leaves the pad byte out: a size of 5
        // moves on by 8 + 5 + 1 = 14 bytes.
        pos += 8 + size + (size & 1u);
    }
    throw std::runtime_error("no data chunk: " + path);
}

}  // namespace testhost
