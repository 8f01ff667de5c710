// orlavex-scan's verdicts as a delivery gate: what each kind of platform
// does with a master (measure only, turn up and down, turn down only, play
// as is), the strict reading under --strict, non-finite samples named in
// every format, the end-of-file step counted, texts that show what they
// mean, and a series and plot whose true peaks are the file's.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "scan_fixture.h"
#include "vst_host.h"

namespace {

namespace fs = std::filesystem;
using namespace scantest;

constexpr int kRate = 48000;

double amplitude(double db) {
    return std::pow(10.0, db / 20.0);
}

// A 997 Hz tone at `loudness` dBFS (its loudness in LUFS within a few
// hundredths) with one sample at `peak` dBFS every half second: the true
// peak is about that sample.
std::vector<float> master(double loudness, double peak, double seconds = 8.0) {
    std::vector<float> s = testhost::sine(997.0, amplitude(loudness), kRate, seconds);
    for (std::size_t i = kRate / 4; i < s.size(); i += kRate / 2) {
        s[i] = static_cast<float>(amplitude(peak));
    }
    return s;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The manual's example: a -14 LUFS, -1.5 dBTP master is deliverable to
// Spotify, Apple Music and YouTube at once; only --strict asks it to be
// within 0.5 LU of Apple Music's -16 as well.
TEST_F(ScanTool, TheManualsExampleGatePassesARealMaster) {
    const std::vector<float> s = master(-14.0, -1.5);
    writeSound(file("master.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, {s, s});
    const std::string path = quoted(file("master.wav"));
    const ToolRun json = scan("--json -p spotify,apple-music,youtube " + path);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NEAR(*jsonNumber(json.out, "integrated"), -14.0, 0.1);
    EXPECT_NEAR(*jsonNumber(json.out, "true_peak"), -1.5, 0.2);

    const ToolRun gate = scan("-p spotify,apple-music,youtube --check -q " + path);
    EXPECT_EQ(gate.status, 0) << gate.err;
    const ToolRun text = scan("-p spotify,apple-music,youtube --check " + path);
    EXPECT_EQ(text.out.find("[FAIL]"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Turned down 2.0 dB"), std::string::npos) << text.out;

    const ToolRun strict = scan("-p spotify,apple-music,youtube --strict " + path);
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.out.find("Apple Music (target -16.0 LUFS, ceiling -1.0 dBTP) [FAIL] off "
                              "target by 2.0 LU"),
              std::string::npos)
        << strict.out;
    EXPECT_EQ(std::count(strict.out.begin(), strict.out.end(), '['), 1) << strict.out;
}

// Each normalisation mode: what passes and what fails, and the reason.
TEST_F(ScanTool, EachKindOfPlatformJudgesWhatItDoes) {
    const struct {
        const char* platform;
        double loudness;  // LUFS
        double peak;      // dBTP
        bool pass;
        const char* reason;
    } cases[] = {
        // Turned up and down: a quiet master is turned up, a loud one down;
        // the peaks must stay under the ceiling after the gain.
        {"spotify", -20.0, -8.0, true, ""},
        {"spotify", -20.0, -4.0, false,
         "turned up 6.0 dB, its true peak would be over the ceiling by 3.0 dB"},
        {"apple-music", -10.0, -3.0, true, ""},
        // A loud master on Spotify meets its own -2 dBTP ceiling.
        {"spotify", -10.0, -1.5, false, "over the loud-master ceiling of -2.0 dBTP by 0.5 dB"},
        {"spotify", -10.0, -2.5, true, ""},
        // Down only: louder is turned down, quieter stays quieter.
        {"youtube", -10.0, -3.0, true, ""},
        {"youtube", -20.0, -8.0, false, "plays 6.0 dB quieter than the target (not turned up)"},
        // Measured only: within the tolerance, or off target.
        {"broadcast-ebu-r128", -23.0, -8.0, true, ""},
        {"broadcast-ebu-r128", -14.0, -8.0, false, "off target by 9.0 LU"},
        // Played as is: only the ceiling.
        {"soundcloud", -20.0, -8.0, true, ""},
        {"soundcloud", -20.0, -0.5, false, "over the ceiling by 0.5 dB"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.platform << " " << c.loudness << " LUFS, " << c.peak << " dBTP");
        const fs::path path = file("m" + std::to_string(n++) + ".wav");
        const std::vector<float> s = master(c.loudness, c.peak);
        writeSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, {s, s});
        const ToolRun run =
            scan(std::string("--json --check -p ") + c.platform + " " + quoted(path));
        EXPECT_EQ(run.status, c.pass ? 0 : 1) << run.out;
        EXPECT_NEAR(*jsonNumber(run.out, "true_peak"), c.peak, 0.1);
        const std::string reasons = run.out.substr(run.out.find("\"reasons\":"));
        if (c.pass) {
            EXPECT_NE(reasons.find("\"reasons\":[]"), std::string::npos) << reasons;
        } else {
            EXPECT_NE(reasons.find(std::string("\"reasons\":[\"") + c.reason + "\"]"),
                      std::string::npos)
                << reasons;
        }
    }
}

// NaN and infinite samples are named, in every format, and fail the gate;
// the sample peak is that of the finite samples.
TEST_F(ScanTool, NonFiniteSamplesAreNamedAndFail) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> left = testhost::sine(997.0, amplitude(-14.0), kRate, 5.0);
    std::vector<float> right = left;
    left[kRate] = nan;  // at 1.000 s
    left[kRate * 5 / 2 + 7] = -inf;
    right[kRate * 5 / 2 + 7] = inf;
    writeSound(file("broken.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, {left, right});
    const std::vector<float> clean = testhost::sine(997.0, amplitude(-14.0), kRate, 5.0);
    std::vector<float> one = clean;
    one[kRate * 3 + 1] = nan;
    writeSound(file("one.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, {one, clean});
    const std::string broken = quoted(file("broken.wav"));
    const std::string reason = "3 non-finite samples (first at 0:00:01.000)";

    const ToolRun text = scan("--check -p spotify,broadcast-ebu-r128 " + broken);
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find("Spotify (target -14.0 LUFS, ceiling -1.0 dBTP) [FAIL] " + reason),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("[FAIL] " + reason + ", off target by 9.0 LU"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  Sample peak             -14.0 dBFS\n"), std::string::npos)
        << text.out;
    EXPECT_EQ(text.out.find("over the ceiling"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("inf dBFS"), std::string::npos) << text.out;

    const ToolRun json = scan("--json " + broken);
    EXPECT_EQ(json.status, 0);  // measured; only --check judges
    EXPECT_NEAR(*jsonNumber(json.out, "sample_peak"), -14.0, 0.01);
    EXPECT_EQ(*jsonNumber(json.out, "non_finite_samples"), 3.0);
    EXPECT_NE(json.out.find("\"pass\":false,\"reasons\":[\"" + reason + "\"]"), std::string::npos)
        << json.out;

    const ToolRun csv = scan("--csv " + broken);
    EXPECT_NE(csv.out.find("," + reason + "\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find(",non_finite_samples,spotify_platform,"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find(",3,Spotify,"), std::string::npos) << csv.out;

    const ToolRun single = scan("--json --check " + quoted(file("one.wav")));
    EXPECT_EQ(single.status, 1);
    EXPECT_NE(single.out.find("\"1 non-finite sample (first at 0:00:03.000)\""), std::string::npos)
        << single.out;
}

// A file that stops in the middle of a waveform ends on a step, which a
// player follows with silence: the true peak counts the overshoot of that
// step (the manual says why). The same tone ending at a zero crossing has
// none.
TEST_F(ScanTool, TheStepAtTheEndOfAFileIsCounted) {
    // 1 kHz at 48 kHz: 48 samples a period.
    const std::vector<float> whole = testhost::sine(1000.0, amplitude(-14.0), kRate, 5.0);
    std::vector<float> cutMidWave = whole;
    cutMidWave.resize(whole.size() - 36);  // ends a quarter period in: at the crest
    writeSound(file("zero.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, {whole, whole});
    writeSound(file("crest.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, {cutMidWave, cutMidWave});
    const double atZero = *jsonNumber(scan("--json " + quoted(file("zero.wav"))).out, "true_peak");
    const double atCrest =
        *jsonNumber(scan("--json " + quoted(file("crest.wav"))).out, "true_peak");
    EXPECT_NEAR(atZero, -14.0, 0.05);
    EXPECT_GT(atCrest, -13.5);
    EXPECT_LT(atCrest, -12.5);
}

// Texts that show what they mean.
TEST_F(ScanTool, TextsSayWhatTheyMean) {
    // -80 dBFS noise: not silent, and its sample peak is its own.
    std::vector<float> noise(static_cast<std::size_t>(kRate) * 5);
    unsigned state = 1;
    for (float& x : noise) {
        state = state * 1664525u + 1013904223u;
        x = static_cast<float>(amplitude(-80.0) *
                               (static_cast<double>(state) / 4294967296.0 * 2.0 - 1.0));
    }
    noise[1000] = static_cast<float>(amplitude(-80.0));
    writeSound(file("noise.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, {noise, noise});
    const ToolRun quiet = scan("--check " + quoted(file("noise.wav")));
    EXPECT_EQ(quiet.status, 1);
    EXPECT_NE(quiet.out.find("  Sample peak             -80.0 dBFS\n"), std::string::npos)
        << quiet.out;
    EXPECT_NE(quiet.out.find("    Too quiet to measure (below -70 LUFS)\n"), std::string::npos)
        << quiet.out;
    EXPECT_NE(quiet.out.find("[FAIL] too quiet: nothing reached the -70 LUFS gate"),
              std::string::npos)
        << quiet.out;
    EXPECT_EQ(quiet.out.find("Silent"), std::string::npos) << quiet.out;

    // Over the ceiling by less than a tenth: the hundredths show it.
    const std::vector<float> s = master(-14.0, -0.97);
    writeSound(file("near.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, {s, s});
    const ToolRun near = scan("--json --check " + quoted(file("near.wav")));
    EXPECT_EQ(near.status, 1);
    const double over = *jsonNumber(near.out, "true_peak") + 1.0;
    ASSERT_GT(over, 0.005);
    ASSERT_LT(over, 0.095);
    char expected[64];
    std::snprintf(expected, sizeof expected, "\"over the ceiling by %.2f dB\"", over);
    EXPECT_NE(near.out.find(expected), std::string::npos) << near.out;
}

// Fields of a series row.
std::vector<std::string> fields(const std::string& row) {
    std::vector<std::string> out(1);
    for (const char c : row) {
        if (c == ',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// The series' and the plot's true peaks come from the one measurement: no
// row above the file's true peak, the file's true peak in a row, and every
// over the verdict names in the series and drawn in the plot.
TEST_F(ScanTool, SeriesPeaksAreTheFilesOwn) {
    const int block = kRate / 10;
    // A steady 100 Hz sine at -1.5 dBTP: no over anywhere.
    const std::vector<float> steady = testhost::sine(100.0, amplitude(-1.5), kRate, 4.0);
    // Two samples at -1.9 dBFS on either side of a block boundary: the
    // peak between them is over -1 dBTP and belongs to neither block alone.
    std::vector<float> straddle = testhost::sine(997.0, amplitude(-20.0), kRate, 4.0);
    straddle[20 * block - 1] = straddle[20 * block] = static_cast<float>(amplitude(-1.9));
    // The same pair in the last frames of a file that ends on a block
    // boundary, and of one that ends inside a block.
    std::vector<float> atEnd = testhost::sine(997.0, amplitude(-20.0), kRate, 4.0);
    atEnd[atEnd.size() - 2] = atEnd[atEnd.size() - 1] = static_cast<float>(amplitude(-1.9));
    std::vector<float> inPart = atEnd;
    inPart.resize(inPart.size() + 1234, 0.0f);
    inPart[inPart.size() - 2] = inPart[inPart.size() - 1] = static_cast<float>(amplitude(-1.9));
    const struct {
        const char* name;
        const std::vector<float>& signal;
        bool over;
    } cases[] = {
        {"steady", steady, false},
        {"straddle", straddle, true},
        {"at-end", atEnd, true},
        {"in-part", inPart, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path wav = file(std::string(c.name) + ".wav");
        writeSound(wav, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, {c.signal, c.signal});
        const fs::path csv = file(std::string(c.name) + ".csv");
        const fs::path svg = file(std::string(c.name) + ".svg");
        // Apple Music: a -1 dBTP ceiling for masters of any loudness.
        const ToolRun run = scan("--json -p apple-music --series " + quoted(csv) + " --plot " +
                                 quoted(svg) + " " + quoted(wav));
        ASSERT_EQ(run.status, 0) << run.err;
        const double truePeak = *jsonNumber(run.out, "true_peak");
        EXPECT_EQ(run.out.find("\"tp_over\":true") != std::string::npos, c.over) << run.out;
        const std::vector<std::string> rows = linesOf(slurp(csv));
        ASSERT_GT(rows.size(), 40u);
        double largest = -1000.0;
        int overRows = 0;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const std::string peak = fields(rows[r]).at(3);
            if (peak.empty()) continue;
            const double value = std::stod(peak);
            EXPECT_LE(value, truePeak) << rows[r];
            largest = std::max(largest, value);
            if (value > -1.0) ++overRows;
        }
        EXPECT_EQ(largest, truePeak);
        EXPECT_EQ(overRows > 0, c.over);
        const std::string plot = slurp(svg);
        EXPECT_EQ(plot.find("fill=\"#e53935\" fill-opacity=\"0.15\"") != std::string::npos, c.over);
    }
}

}  // namespace
