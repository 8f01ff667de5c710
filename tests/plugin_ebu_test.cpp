// EBU Tech 3341 loudness readings through the host: the files of the EBU
// loudness test set with their expected readings from cases.tsv, and the
// tone sequences of cases 3, 4, 5 and 9 synthesised here. Each is measured
// from a fresh instance in host blocks of 512 frames and of 441 frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "vst_host.h"
#include "wav_reader.h"

using testhost::Instance;

namespace {

constexpr std::int32_t kHostBlocks[] = {512, 441};

using testhost::ExpectedReading;

// Output parameter of each loudness reading (all with the range -70..5 LUFS).
const std::map<std::string, std::int32_t> kReadingParam = {
    {"momentary_end", 7},  {"short_term_end", 8},  {"integrated", 9},
    {"momentary_max", 12}, {"short_term_max", 13},
};

float loudness(Instance& host, std::int32_t index) {
    return host.plain(index);
}

// The readings that depend on loudness alone: every row but the true peaks,
// with the table's own tolerances. The tone bursts of case 13 start every
// 20 ms, between the 100 ms steps of the meter's blocks.
TEST(Ebu3341, TestSetFilesThroughTheHost) {
    if (!testhost::ebuTestSetAvailable()) GTEST_SKIP() << "EBU loudness test set not found";
    std::map<std::string, std::vector<ExpectedReading>> byFile;
    for (const ExpectedReading& r : testhost::readExpectedReadings()) {
        if (kReadingParam.count(r.reading) != 0) byFile[r.file].push_back(r);
    }
    // Cases 1, 2, 10 (20 files), 12, 13 (20 files) and the three tones.
    ASSERT_EQ(byFile.size(), 46u);
    for (const auto& [file, rows] : byFile) {
        const testhost::WavData wav = testhost::readWav(testhost::ebuFile(file));
        ASSERT_EQ(wav.channels.size(), 2u) << file;
        for (std::int32_t blockSize : kHostBlocks) {
            Instance host;
            host.setSampleRate(static_cast<float>(wav.sampleRate));
            host.feed(wav.channels[0], wav.channels[1], blockSize);
            for (std::size_t k = 0; k < rows.size(); ++k) {
                const ExpectedReading& r = rows[k];
                const double v = loudness(host, kReadingParam.at(r.reading));
                EXPECT_GE(v, r.expected - r.below) << file << " " << r.reading << " " << blockSize;
                EXPECT_LE(v, r.expected + r.above) << file << " " << r.reading << " " << blockSize;
            }
        }
    }
}

// One stretch of a stereo 1 kHz sine at a peak level in dBFS; by the
// calibration of BS.1770 such a sine reads its dBFS level in LUFS.
struct Segment {
    double dbfs;
    double seconds;
};

constexpr double kRate = 48000.0;        // rate of the EBU test signals
constexpr double kToneHz = 1000.0;       // EBU Tech 3341 test tone
constexpr double kAbsoluteGate = -70.0;  // BS.1770-4 absolute gate, LUFS
constexpr double kRelativeGate = -10.0;  // BS.1770-4 relative gate, LU

// A continuous sine whose amplitude changes at the segment boundaries.
std::vector<float> toneSequence(const std::vector<Segment>& segments) {
    std::vector<float> out;
    std::size_t n = 0;
    for (const Segment& s : segments) {
        const double amplitude = std::pow(10.0, s.dbfs / 20.0);
        const std::size_t frames = static_cast<std::size_t>(std::llround(s.seconds * kRate));
        for (std::size_t i = 0; i < frames; ++i, ++n) {
            out.push_back(static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * kToneHz *
                                                                  static_cast<double>(n) / kRate)));
        }
    }
    return out;
}

// Gated integrated loudness of constant-level segments, from their levels
// and durations: the absolute gate, then the relative gate 10 LU below the
// mean of what passed it (BS.1770-4).
double gatedLoudness(const std::vector<Segment>& segments) {
    const auto mean = [&](double gate) {
        double power = 0.0, time = 0.0;
        for (const Segment& s : segments) {
            if (s.dbfs <= gate) continue;
            power += s.seconds * std::pow(10.0, s.dbfs / 10.0);
            time += s.seconds;
        }
        return 10.0 * std::log10(power / time);
    };
    return mean(mean(kAbsoluteGate) + kRelativeGate);
}

struct SequenceCase {
    const char* name;
    std::vector<Segment> segments;
};

// EBU Tech 3341 cases 3, 4 and 5: integrated -23.0 +-0.1 LUFS.
TEST(Ebu3341, SynthesisedIntegratedCases) {
    const SequenceCase cases[] = {
        {"case 3", {{-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}}},
        {"case 4", {{-72.0, 10.0}, {-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}, {-72.0, 10.0}}},
        {"case 5", {{-26.0, 20.0}, {-20.0, 20.1}, {-26.0, 20.0}}},
    };
    for (const SequenceCase& c : cases) {
        const double expected = gatedLoudness(c.segments);
        EXPECT_NEAR(expected, -23.0, 0.1) << c.name;
        const std::vector<float> tone = toneSequence(c.segments);
        for (std::int32_t blockSize : kHostBlocks) {
            Instance host;
            host.setSampleRate(static_cast<float>(kRate));
            host.feed(tone, tone, blockSize);
            EXPECT_NEAR(loudness(host, 9), expected, 0.1) << c.name << " " << blockSize;
        }
    }
}

// EBU Tech 3341 case 9: 1.34 s at -20 dBFS and 1.66 s at -30 dBFS, five
// times. Every 3 s window holds one of each: (1.34 * 0.01 + 1.66 * 0.001) / 3
// = 0.00502, so the short-term loudness stays at -22.99 LUFS after 3 s.
TEST(Ebu3341, SynthesisedShortTermCase9) {
    std::vector<Segment> segments;
    for (int i = 0; i < 5; ++i) {
        segments.push_back({-20.0, 1.34});
        segments.push_back({-30.0, 1.66});
    }
    const double expected =
        10.0 * std::log10((1.34 * std::pow(10.0, -2.0) + 1.66 * std::pow(10.0, -3.0)) / 3.0);
    const std::vector<float> tone = toneSequence(segments);
    const std::size_t settled = static_cast<std::size_t>(3.0 * kRate);
    for (std::int32_t blockSize : kHostBlocks) {
        Instance host;
        host.setSampleRate(static_cast<float>(kRate));
        double low = 1e9, high = -1e9;
        std::vector<float> l(static_cast<std::size_t>(blockSize)), r(l.size()), ol(l.size()),
            orr(l.size());
        for (std::size_t start = 0; start < tone.size(); start += l.size()) {
            const std::size_t n = std::min(l.size(), tone.size() - start);
            std::copy_n(tone.begin() + static_cast<std::ptrdiff_t>(start), n, l.begin());
            std::copy_n(tone.begin() + static_cast<std::ptrdiff_t>(start), n, r.begin());
            host.processReplacing(l.data(), r.data(), ol.data(), orr.data(),
                                  static_cast<std::int32_t>(n));
            if (start + n < settled) continue;
            const double v = loudness(host, 8);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        EXPECT_NEAR(low, expected, 0.1) << blockSize;
        EXPECT_NEAR(high, expected, 0.1) << blockSize;
        EXPECT_NEAR(expected, -23.0, 0.1);
    }
}

}  // namespace
