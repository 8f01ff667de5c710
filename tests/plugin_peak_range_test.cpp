// True Peak and Range as the host reads them through getParameter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vst_host.h"
#include "wav_reader.h"

using testhost::Instance;

namespace {

std::vector<testhost::ExpectedReading> rowsReading(const std::string& reading) {
    std::vector<testhost::ExpectedReading> rows;
    for (const auto& r : testhost::readExpectedReadings()) {
        if (r.reading == reading) rows.push_back(r);
    }
    return rows;
}

// EBU Tech 3341 cases 15 to 23: the highest true peak since the reset.
TEST(PluginTruePeak, EbuTech3341CasesThroughTheHost) {
    if (!testhost::ebuTestSetAvailable()) GTEST_SKIP() << "EBU loudness test set not found";
    const std::vector<testhost::ExpectedReading> rows = rowsReading("true_peak");
    ASSERT_EQ(rows.size(), 9u);
    for (const testhost::ExpectedReading& row : rows) {
        const testhost::WavData wav = testhost::readWav(testhost::ebuFile(row.file));
        ASSERT_EQ(wav.channels.size(), 2u) << row.file;
        Instance host;
        host.setSampleRate(static_cast<float>(wav.sampleRate));
        host.feed(wav.channels[0], wav.channels[1], 512);
        const double dbtp = host.plain(orlavex::ParamTruePeak);
        EXPECT_GE(dbtp, row.expected - row.below) << row.file;
        EXPECT_LE(dbtp, row.expected + row.above) << row.file;
    }
}

// EBU Tech 3342 case 1: 20 s of 1 kHz at -20 dBFS, then 20 s at -30 dBFS per
// channel, in phase; the loudness range is 10 LU within the EBU's +/-1 LU.
TEST(PluginRange, Tech3342CaseOneThroughTheHost) {
    Instance host;
    host.setSampleRate(48000.0f);
    const auto loud = testhost::sine(1000.0, std::pow(10.0, -20.0 / 20.0), 48000.0, 20.0);
    const auto quiet = testhost::sine(1000.0, std::pow(10.0, -30.0 / 20.0), 48000.0, 20.0);
    const auto signal = testhost::concat(loud, quiet);
    host.feed(signal, signal, 512);
    EXPECT_NEAR(host.plain(orlavex::ParamRange), 10.0f, 1.0f);
}

// Reset while a programme runs: the true peak from then on is that of the
// signal from then on. A steady 100 Hz sine at -1.5 dBTP reads -1.5 again
// wherever the reset falls (without the samples before as context a reset
// at the wrong frame read -0.5, over a -1 ceiling), and silence after a
// reset reads as silence.
TEST(PluginTruePeak, AResetKeepsTheSignalBeforeAsContext) {
    const double rate = 48000.0;
    const std::vector<float> x = testhost::sine(100.0, std::pow(10.0, -1.5 / 20.0), rate, 1.5);
    for (std::size_t at : {24000u, 24011u, 24120u, 24237u, 24359u, 24470u}) {
        Instance host;
        host.setSampleRate(static_cast<float>(rate));
        host.feed(std::vector<float>(x.begin(), x.begin() + static_cast<long>(at)),
                  std::vector<float>(x.begin(), x.begin() + static_cast<long>(at)));
        const float before = host.plain(orlavex::ParamTruePeak);
        EXPECT_NEAR(before, -1.5f, 0.05f);
        host.set(orlavex::ParamReset, 1.0f);
        host.feed(std::vector<float>(x.begin() + static_cast<long>(at), x.end()),
                  std::vector<float>(x.begin() + static_cast<long>(at), x.end()));
        EXPECT_NEAR(host.plain(orlavex::ParamTruePeak), before, 0.01f) << "reset at " << at;
        host.set(orlavex::ParamReset, 1.0f);
        const std::vector<float> quiet(4800, 0.0f);
        host.feed(quiet, quiet);
        EXPECT_EQ(host.display(orlavex::ParamTruePeak), "-inf dBTP") << "reset at " << at;
    }
}

}  // namespace
