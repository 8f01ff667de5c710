// The EBU loudness test set through the LV2 edition: every row of cases.tsv
// (loudness and true peak), read from the output ports after the file ran
// through a fresh instance in host blocks of 512 and of 441 frames.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lv2_host.h"
#include "wav_reader.h"

namespace {

const std::map<std::string, std::string> kReadingPort = {
    {"momentary_end", "momentary"},         {"short_term_end", "short_term"},
    {"integrated", "integrated"},           {"momentary_max", "momentary_max"},
    {"short_term_max", "short_term_max"},   {"true_peak", "true_peak"},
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

}  // namespace
