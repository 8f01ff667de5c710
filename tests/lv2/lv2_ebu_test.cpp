// The EBU loudness test set through the LV2 edition: every row of cases.tsv
// (loudness and true peak), read from the output ports after the file ran
// through a fresh instance in host blocks of 512 and of 441 frames.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "lv2_host.h"
#include "test_signals.h"
#include "wav_reader.h"

namespace {

const std::map<std::string, std::string> kReadingPort = {
    {"momentary_end", "momentary"},       {"short_term_end", "short_term"},
    {"integrated", "integrated"},         {"momentary_max", "momentary_max"},
    {"short_term_max", "short_term_max"}, {"true_peak", "true_peak"},
};

TEST(Lv2Ebu, EveryCaseOfTheTestSetFromTheOutputPorts) {
    if (!testhost::ebuTestSetAvailable()) GTEST_SKIP() << "EBU loudness test set not found";
    std::map<std::string, std::vector<testhost::ExpectedReading>> byFile;
    for (const testhost::ExpectedReading& r : testhost::readExpectedReadings()) {
        ASSERT_EQ(kReadingPort.count(r.reading), 1u) << r.reading;
        byFile[r.file].push_back(r);
    }
    ASSERT_EQ(byFile.size(), 55u);
    for (const auto& [file, rows] : byFile) {
        const testhost::WavData wav = testhost::readWav(testhost::ebuFile(file));
        ASSERT_EQ(wav.channels.size(), 2u) << file;
        for (uint32_t block : {512u, 441u}) {
            lv2host::Instance plugin(wav.sampleRate);
            ASSERT_TRUE(plugin.ok()) << file;
            plugin.feed(wav.channels[0], wav.channels[1], block);
            for (const testhost::ExpectedReading& r : rows) {
                const double v = plugin.get(kReadingPort.at(r.reading));
                EXPECT_GE(v, r.expected - r.below) << file << " " << r.reading << " " << block;
                EXPECT_LE(v, r.expected + r.above) << file << " " << r.reading << " " << block;
            }
        }
    }
}

// EBU Tech 3341 case 9: 1.34 s at -20 dBFS and 1.66 s at -30 dBFS, five
// times. Every 3 s window holds one of each, so the short-term loudness ends
// at 10 log10((1.34 * 0.01 + 1.66 * 0.001) / 3) = -22.99 LUFS, while the
// momentary loudness of the last 400 ms reads the -30 dBFS stretch.
TEST(Lv2Ebu, ShortTermOfCase9) {
    std::vector<float> tone;
    for (int i = 0; i < 5; ++i) {
        for (const auto& [dbfs, seconds] : {std::pair{-20.0, 1.34}, std::pair{-30.0, 1.66}}) {
            const std::vector<float> part = testsignals::sine(
                1000.0, std::pow(10.0, dbfs / 20.0), 48000.0, seconds,
                2.0 * std::numbers::pi * 1000.0 * static_cast<double>(tone.size()) / 48000.0);
            tone.insert(tone.end(), part.begin(), part.end());
        }
    }
    lv2host::Instance plugin(48000.0);
    plugin.feed(tone, tone);
    EXPECT_NEAR(plugin.get("short_term"), -22.99, 0.1);
    EXPECT_NEAR(plugin.get("momentary"), -30.0, 0.1);
}

}  // namespace
