// orlavex-scan as a user runs it: generated WAV and FLAC files (44.1 and
// 48 kHz, mono and stereo, louder and quieter than the target), a 5.1 file,
// a corrupt file and a missing path. The JSON readings are compared with the
// readings of the same signal driven through the plug-in by the test host.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "scan_fixture.h"
#include "vst_host.h"
#include "wav_reader.h"

namespace {

namespace fs = std::filesystem;
using namespace scantest;
using testhost::Instance;

// A 997 Hz programme whose level moves by 6 dB every second around `level`
// (dBFS peak of each channel), so that range and maxima are not trivial.
std::vector<float> programme(double level, int rate, double seconds) {
    std::vector<float> out(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Even seconds are 3 dB above the level and odd ones 3 dB below: a level of -9 alternates
        // between -6 and -12 dBFS, starting with the louder.
        const double step = (static_cast<int>(t) % 2 == 0) ? 3.0 : -3.0;
        out[i] = static_cast<float>(std::pow(10.0, (level + step) / 20.0) *
                                    std::sin(2.0 * M_PI * 997.0 * t));
    }
    return out;
}

// The readings of a signal measured through the test host, with the
// Spotify verdict after a program change and an empty callback.
struct Reference {
    // measure() fills these by position, so the order here and in its return list must change
    // together; seven floats in the wrong order would still compile.
    float integrated, range, truePeak, momentaryMax, shortTermMax, gain, plr;
    std::string status, tpStatus;
};

// Drives the whole signal through a fresh plug-in instance and reads its parameters back, which
// gives the scan tests a reference that does not pass through the tool. Expects one or two
// channels.
Reference measure(const Channels& channels, int rate, bool monoLeftOnly = false) {
    Instance plugin;
    plugin.setSampleRate(static_cast<float>(rate));
    const std::vector<float>& left = channels[0];
    // A mono signal is copied to the right side by default, as dual mono. With monoLeftOnly the
    // right side is silent instead, to match the tool's option --mono left.
    const std::vector<float> right = channels.size() == 2 ? channels[1]
                                     : monoLeftOnly       ? std::vector<float>(left.size(), 0.0f)
                                                          : left;
    plugin.feed(left, right, 4096);
    // Program 0 is Spotify, the platform that the tool judges by when none is named. It is chosen
    // after the signal has been fed, and the empty callback comes before the parameters are read.
    plugin.dispatch(effSetProgram, 0, 0);
    plugin.emptyCallback();
    return {plugin.plain(orlavex::ParamIntegrated),   plugin.plain(orlavex::ParamRange),
            plugin.plain(orlavex::ParamTruePeak),     plugin.plain(orlavex::ParamMomentaryMax),
            plugin.plain(orlavex::ParamShortTermMax), plugin.plain(orlavex::ParamGainToTarget),
            plugin.plain(orlavex::ParamPlr),          plugin.display(orlavex::ParamStatus),
            plugin.display(orlavex::ParamTpStatus)};
}

struct FileCase {
    const char* name;
    int format;
    int rate;
    int channels;
    double level;             // dBFS peak of the programme, about its loudness in LUFS
    const char* spotifyWord;  // start of the Spotify status line
};

// The levels stay well away from Spotify's -14 LUFS on either side, so the first words of the
// verdict are not in doubt. The formats mix 16-bit, 24-bit and float samples.
const FileCase kFileCases[] = {
    {"loud.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, -9.0, "Turned down"},
    {"quiet.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, -22.0, "Turned up"},
    {"mono-loud.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, -10.0, "Turned down"},
    {"quiet.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, -20.0, "Turned up"},
    {"loud.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2, -8.0, "Turned down"},
    {"mono-quiet.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100, 1, -24.0, "Turned up"},
};

TEST_F(ScanTool, JsonReadingsAreThePluginsReadings) {
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> signal = programme(c.level, c.rate, 6.0);
        Channels channels{signal};
        // The right channel is 1 dB lower than the left, so the two sides are not interchangeable
        // copies.
        if (c.channels == 2) channels.push_back(programme(c.level - 1.0, c.rate, 6.0));
        writeSound(file(c.name), c.format, c.rate, channels);
        // The reference is measured from the file read back, not from the generated signal, so
        // rounding to 16 or 24 bits affects both sides of the comparison alike.
        const Reference want = measure(readSound(file(c.name)), c.rate);

        const ToolRun run = scan("--json " + file(c.name).string());
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string& json = run.out;
        // JSON has no infinity, so a reading without a value must not be printed as one. The
        // search covers the whole line, so a file name in the table must not contain these letters
        // either.
        EXPECT_EQ(json.find("inf"), std::string::npos);
        // A missing key gives an empty optional, which compares unequal to the number and fails
        // the check.
        EXPECT_EQ(jsonNumber(json, "sample_rate"), c.rate);
        EXPECT_EQ(jsonNumber(json, "channels"), c.channels);
        EXPECT_NEAR(*jsonNumber(json, "duration"), 6.0, 1e-3);
        EXPECT_NEAR(*jsonNumber(json, "integrated"), want.integrated, kJsonTolerance);
        EXPECT_NEAR(*jsonNumber(json, "loudness_range"), want.range, kJsonTolerance);
        EXPECT_NEAR(*jsonNumber(json, "true_peak"), want.truePeak, kJsonTolerance);
        EXPECT_NEAR(*jsonNumber(json, "plr"), want.plr, kJsonTolerance);
        EXPECT_NEAR(*jsonNumber(json, "momentary_max"), want.momentaryMax, kJsonTolerance);
        EXPECT_NEAR(*jsonNumber(json, "short_term_max"), want.shortTermMax, kJsonTolerance);
        EXPECT_NEAR(*jsonNumber(json, "gain_to_target"), want.gain, kJsonTolerance);
        EXPECT_EQ(jsonText(json, "status"), want.status);
        EXPECT_EQ(jsonText(json, "tp_status"), want.tpStatus);
        // Searching backwards from position 0 can match only at the start, so this tests how the
        // status begins.
        EXPECT_EQ(want.status.rfind(c.spotifyWord, 0), 0u) << want.status;
        // Dual mono: both channels carry the signal, so a mono file is as
        // loud as a stereo file with the same signal on both channels.
        if (c.channels == 1) {
            // Equal seconds at +3 and -3 dB average to about 1.25 times the power, so the loudness
            // lies nearly 1 dB above the level. A larger step in programme() would leave this
            // tolerance.
            EXPECT_NEAR(want.integrated, c.level, 1.0);
        }
    }
}

TEST_F(ScanTool, TextShowsReadingsAndEveryPlatformsVerdict) {
    const int rate = 48000;
    const Channels channels{programme(-12.0, rate, 5.0), programme(-12.0, rate, 5.0)};
    writeSound(file("p.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, rate, channels);
    const Reference want = measure(readSound(file("p.wav")), rate);

    const ToolRun run = scan("--platform all " + file("p.wav").string());
    ASSERT_EQ(run.status, 0) << run.err;
    char integrated[64];
    // The label, its padding and the unit are matched as one string. A reading of -11.04 is
    // formatted as " -11.0", six characters wide with its sign.
    std::snprintf(integrated, sizeof integrated, "Integrated loudness    %+6.1f LUFS",
                  want.integrated);
    EXPECT_NE(run.out.find(integrated), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Duration               0:00:05.0 (48000 Hz, stereo)"),
              std::string::npos)
        << run.out;
    // Every program of the plug-in, with the status lines it shows for it.
    Instance plugin;
    plugin.setSampleRate(rate);
    // The signal is fed once. The loop then only changes the program, so each verdict is drawn
    // from the same measurement, as it is in the tool's single run for all platforms.
    plugin.feed(readSound(file("p.wav"))[0], readSound(file("p.wav"))[1], 4096);
    for (int p = 0; p < orlavex::kPlatformCount; ++p) {
        char name[64] = {};
        plugin.dispatch(effGetProgramNameIndexed, p, 0, name);
        if (p == 16) plugin.dispatch(effSetProgram, 0, 0);  // Custom starts from Spotify
        plugin.dispatch(effSetProgram, 0, p);
        plugin.emptyCallback();
        // The two spaces before the name and the bracket after it hold it at both ends, so a name
        // that is part of a longer one does not match there.
        const std::string block = std::string("  ") + name + " (target ";
        const std::size_t at = run.out.find(block);
        ASSERT_NE(at, std::string::npos) << name;
        // For the last platform there is no next heading. The length then becomes huge and substr
        // stops at the end of the output.
        const std::size_t next = run.out.find(" (target ", at + block.size());
        const std::string verdict = run.out.substr(at, next - at);
        // The line breaks and the indent make the status match as a whole line, not as part of a
        // longer one.
        EXPECT_NE(verdict.find("\n    " + plugin.display(18) + "\n"), std::string::npos) << verdict;
        EXPECT_NE(verdict.find("\n    " + plugin.display(19) + "\n"), std::string::npos) << verdict;
    }
}

TEST_F(ScanTool, CheckExitsWithOneOffTargetOrOverTheCeiling) {
    const int rate = 48000;
    // Spotify: target -14 LUFS within 0.5 LU, ceiling -1 dBTP. A steady 997 Hz
    // sine's loudness is about its peak level in dBFS.
    auto sine = [&](double level) {
        // Turns decibels into an amplitude: -20 dB gives 0.1. The same signal goes to both
        // channels of each file, which brings its loudness near the peak level.
        std::vector<float> s = testhost::sine(997.0, std::pow(10.0, level / 20.0), rate, 5.0);
        return s;
    };
    std::vector<float> clicked = sine(-14.0);
    // Replaces one sample at each full second after the start. 0.99 is about -0.09 dBFS, over the
    // -1 dBTP ceiling, while such short clicks hardly move the loudness: the same signal passes
    // with a ceiling of 0.
    for (std::size_t i = rate; i < clicked.size(); i += rate) clicked[i] = 0.99f;
    // --check: delivered as intended (Spotify turns a master up or down to
    // its target); --strict: within tolerance of the target as well.
    const struct {
        const char* name;
        std::vector<float> signal;
        const char* options;
        // The exit status expected with --check; the next field is the one with --strict. Where
        // they differ, as for louder.wav with 0 and 1, the file is off target but the platform's
        // gain can bring it there. short.wav peaks at about -14 dBFS and still fails both, so its
        // level is not the cause.
        int status;
        int strictStatus;
    } cases[] = {
        {"on-target.wav", sine(-14.0), "", 0, 0},
        {"louder.wav", sine(-10.0), "", 0, 1},
        {"quieter.wav", sine(-20.0), "", 0, 1},
        {"over.wav", clicked, "", 1, 1},
        {"custom.wav", sine(-20.0), "--target -20", 0, 0},
        {"over-custom.wav", clicked, "--target -14 --ceiling 0", 0, 0},
        {"custom-ceiling.wav", sine(-20.0), "--target -20 --ceiling -6", 0, 0},
        {"custom-louder.wav", sine(-14.0), "--target -20", 0, 1},
        {"short.wav", testhost::sine(997.0, 0.2, rate, 2.0), "", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSound(file(c.name), SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, {c.signal, c.signal});
        // Both modes run on the same file, so a difference in status comes from the mode alone.
        for (const bool strict : {false, true}) {
            const ToolRun run = scan(std::string(strict ? "--strict " : "--check ") + c.options +
                                     " " + file(c.name).string());
            const int status = strict ? c.strictStatus : c.status;
            EXPECT_EQ(run.status, status) << (strict ? "strict " : "") << run.out << run.err;
            // The mark in the text and the exit status must agree: the mark appears when the
            // status is 1 and is absent when it is 0.
            EXPECT_EQ(run.out.find("[FAIL]") != std::string::npos, status == 1) << run.out;
        }
    }
    // The plug-in takes a target off its 0.5 LU steps as the nearest step,
    // and judges against that, on the platform chosen (Spotify by default).
    const ToolRun snapped = scan("--target -20.2 " + file("custom.wav").string());
    // The steps around -20.2 are -20.0 and -20.5, at distances of 0.2 and 0.3, so -20.0 is taken.
    // The heading on standard output shows the value in use, and standard error tells the user of
    // the change.
    EXPECT_NE(snapped.out.find("Spotify (target -20.0 LUFS, ceiling -1.0 dBTP)"), std::string::npos)
        << snapped.out;
    EXPECT_NE(snapped.err.find("--target -20.2 is taken as -20.0 LUFS"), std::string::npos)
        << snapped.err;
    // Several files: one failure fails the run.
    const ToolRun both =
        scan("--check " + file("on-target.wav").string() + " " + file("over.wav").string());
    // Uses two files left by the loop above: the first passes by itself, the second does not.
    EXPECT_EQ(both.status, 1);
}

TEST_F(ScanTool, BadFilesAreNamedAndTheOthersStillScanned) {
    const int rate = 48000;
    const std::vector<float> tone = programme(-18.0, rate, 4.0);
    writeSound(file("good.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, {tone, tone});
    // Six copies of the tone make a valid file that is refused for its channel count alone.
    writeSound(file("surround.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, Channels(6, tone));
    std::ofstream(file("corrupt.wav")) << "RIFF\x10\x00\x00\x00WAVEjunk-that-is-no-audio";
    const ToolRun run =
        scan("--json " + file("surround.wav").string() + " " + file("good.wav").string() + " " +
             file("corrupt.wav").string() + " " + file("missing.flac").string());
    // The good file does not soften the status: 2 stands for trouble with a file, apart from the 1
    // of a failed check.
    EXPECT_EQ(run.status, 2);
    // One JSON line per file in the order given, the bad ones with their
    // error; one line per bad file on stderr.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4) << run.out;
    // The name must be followed at once by its sample rate, which shows that this line carries
    // readings and not an error. Its position then serves to check the order of the lines.
    const std::size_t good = run.out.find("good.wav\",\"sample_rate\"");
    EXPECT_NE(good, std::string::npos) << run.out;
    // A missing line would give npos, the largest position, so this also fails when the surround
    // file is not reported.
    EXPECT_LT(run.out.find("surround.wav\",\"error\":\"6 channels"), good);
    EXPECT_GT(run.out.find("corrupt.wav\",\"error\":"), good);
    EXPECT_NE(run.out.find("missing.flac\",\"error\":\"No such file or directory\"}"),
              std::string::npos);
    // Three lines for three bad files, so the good one adds nothing to standard error.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 3) << run.err;
    EXPECT_NE(run.err.find(file("surround.wav").string() +
                           ": 6 channels; only mono and stereo files can be measured"),
              std::string::npos)
        << run.err;
    // Just the name and the separator are fixed here, since the reason for a damaged file may come
    // from the decoder in its own words.
    EXPECT_NE(run.err.find(file("corrupt.wav").string() + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(file("missing.flac").string() + ": No such file or directory"),
              std::string::npos)
        << run.err;
    // --check does not hide a bad file: trouble wins over a failed check.
    EXPECT_EQ(
        scan("--check " + file("missing.flac").string() + " " + file("good.wav").string()).status,
        2);
}

TEST_F(ScanTool, MissingReadingsAreNullInJson) {
    const int rate = 44100;
    // Four seconds of zeros, long enough that the missing readings come from the silence and not
    // from a file that is too short.
    const std::vector<float> quiet(static_cast<std::size_t>(rate) * 4, 0.0f);
    writeSound(file("silence.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, {quiet, quiet});
    const ToolRun run = scan("--json " + file("silence.wav").string());
    // Without --check a silent file is a result, not an error.
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* key : {"integrated", "loudness_range", "true_peak", "plr", "momentary_max",
                            "short_term_max", "gain_to_target", "tp_headroom"}) {
        EXPECT_EQ(jsonNumber(run.out, key), std::nullopt) << key;
    }
    EXPECT_EQ(jsonText(run.out, "status"), "Silent: nothing measured");
    EXPECT_EQ(jsonText(run.out, "tp_status"), "True peak --");
}

TEST_F(ScanTool, MonoLeftMeasuresTheLeftChannelOnly) {
    const int rate = 48000;
    writeSound(file("mono.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate,
               {programme(-16.0, rate, 5.0)});
    const Channels channels = readSound(file("mono.wav"));
    const ToolRun dual = scan("--json " + file("mono.wav").string());
    const ToolRun left = scan("--json --mono left " + file("mono.wav").string());
    ASSERT_EQ(left.status, 0) << left.err;
    // The flag makes measure() feed silence on the right, the same arrangement that the option
    // asks of the tool.
    EXPECT_NEAR(*jsonNumber(left.out, "integrated"), measure(channels, rate, true).integrated,
                kJsonTolerance);
    // One channel instead of two: 10 log10(2) = 3.01 dB less power.
    EXPECT_NEAR(*jsonNumber(dual.out, "integrated") - *jsonNumber(left.out, "integrated"), 3.01,
                0.01);
}

TEST_F(ScanTool, ParallelJobsKeepTheOrderGiven) {
    const int rate = 44100;
    std::string files;
    // Lengths fall from 8 s to 3 s while levels rise from -30 to -15 dBFS. Each file thus has
    // readings of its own, and a line with another file's readings would show in the comparison
    // with the serial run.
    for (int i = 0; i < 6; ++i) {
        // Longer files first, so that later ones finish earlier.
        const std::vector<float> s = programme(-30.0 + 3 * i, rate, 8.0 - i);
        const fs::path path = file("f" + std::to_string(i) + ".flac");
        writeSound(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, rate, {s, s});
        files += " " + path.string();
    }
    const ToolRun serial = scan("--json" + files);
    // Six files for four jobs, so some files have to wait until a job is free.
    const ToolRun parallel = scan("--json -j 4" + files);
    ASSERT_EQ(parallel.status, 0) << parallel.err;
    EXPECT_EQ(parallel.out, serial.out);
    std::size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        // The search goes on from the last name found, so a name that comes too early in the
        // output is not found and the test stops there.
        const std::size_t found = parallel.out.find("f" + std::to_string(i) + ".flac", at);
        ASSERT_NE(found, std::string::npos) << i;
        at = found;
    }
}

TEST_F(ScanTool, PlotDrawsBothCurvesTheLinesAndTheOvers) {
    const int rate = 48000;
    std::vector<float> s = programme(-16.0, rate, 6.0);
    // The sample lies at 192100 / 48000, just after 4.0 s, in a second where the programme peaks
    // at -13 dBFS. Full scale there is the one place above the ceiling.
    s[static_cast<std::size_t>(rate) * 4 + 100] = 1.0f;  // an over at 4.0 s
    writeSound(file("p.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, {s, s});
    const ToolRun run = scan("--plot " + file("p.svg").string() + " " + file("p.wav").string());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = slurp(file("p.svg"));
    // The file begins with the svg element itself, with no XML declaration before it.
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    for (const char* text : {"Loudness (LUFS)", "Time (s)", "Momentary", "Short-term",
                             "Target -14.0 LUFS", "Integrated ", "True peak over -1.0 dBTP"}) {
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    }
    // Two curves of one point per 100 ms block: momentary from the first
    // blocks on, short-term from 3 s on; one over band around 4.0 s.
    std::vector<std::size_t> points;
    // The search text is 9 characters long, so at + 9 is the first character of the path data and
    // the next quote ends it. The path starts with a move and draws a line to each further point,
    // so the points are the count of L plus one.
    for (std::size_t at = svg.find("<path d=\""); at != std::string::npos;
         at = svg.find("<path d=\"", at + 1)) {
        const std::string d = svg.substr(at, svg.find('"', at + 9) - at);
        points.push_back(static_cast<std::size_t>(std::count(d.begin(), d.end(), 'L')) + 1);
    }
    // Asserted, not just expected, because both entries are read below: momentary first, then
    // short-term.
    ASSERT_EQ(points.size(), 2u);
    // Six seconds hold 60 blocks of 100 ms, and a 400 ms window is first full at the fourth, which
    // leaves 57 points. The bounds allow for a few more or fewer at the start.
    EXPECT_GE(points[0], 56u);
    EXPECT_LE(points[0], 60u);
    // One point each at 3.0, 3.1 and so on up to 6.0 s makes 31.
    EXPECT_EQ(points[1], 31u);
    std::size_t bands = 0;
    // A band is known by its opacity alone, so another element drawn with the same value would be
    // counted too.
    for (std::size_t at = svg.find("fill-opacity=\"0.15\""); at != std::string::npos;
         at = svg.find("fill-opacity=\"0.15\"", at + 1)) {
        ++bands;
    }
    EXPECT_EQ(bands, 1u);
}

TEST_F(ScanTool, EbuFilesReadRight) {
    if (!testhost::ebuTestSetAvailable()) GTEST_SKIP() << "EBU loudness test set not found";
    const struct {
        const char* file;
        double integrated;
    } cases[] = {
        {"1kHz_Sine_-20_LUFS-16bit.wav", -20.0},
        {"1kHz_Sine_-26_LUFS-16bit.wav", -26.0},
        {"1kHz_Sine_-40_LUFS-16bit.wav", -40.0},
        {"seq-3341-1-16bit.wav", -23.0},
    };
    // The names are quoted for the shell, and all files go through one run.
    std::string files;
    for (const auto& c : cases) files += " '" + testhost::ebuFile(c.file) + "'";
    const ToolRun run = scan("--json" + files);
    ASSERT_EQ(run.status, 0) << run.err;
    std::size_t at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Moves on to this file's name, so that the reading is looked up from there and not taken
        // from an earlier line. The output must keep the order of the table.
        at = run.out.find(c.file, at);
        ASSERT_NE(at, std::string::npos);
        // EBU Tech 3341: +-0.1 LU.
        EXPECT_NEAR(*jsonNumber(run.out, "integrated", at), c.integrated, 0.1);
    }
}

TEST_F(ScanTool, CommandLineMistakesAndThePluginOfTheOtherWordSize) {
    // The inputs named here are not created by this test. The message expected is the one about
    // the command line, so such a mistake has to be reported ahead of a missing file.
    const struct {
        const char* arguments;
        int status;
        const char* message;
    } cases[] = {
        {"--help", 0, ""},
        {"--platform list", 0, ""},
        {"--bogus x.wav", 2, "unknown option '--bogus'"},
        {"--platform nowhere x.wav", 2, "--platform: 'nowhere' names no platform"},
        {"--platform apple x.wav", 2, "is ambiguous"},
        {"--target -40 x.wav", 2, "outside -30 to -5 LUFS"},
        {"-j 0 x.wav", 2, "-j: expected a number of jobs"},
        {"", 2, "no input file"},
        {"- -", 2, "'-' (standard input) can be read only once"},
        {"--album - a.wav -", 2, "'-' (standard input) can be read only once"},
        {"--json --csv a.wav", 2, "--json and --csv: choose one"},
        {"-p spotify, a.wav", 2, "--platform: empty platform name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = scan(c.arguments);
        EXPECT_EQ(run.status, c.status);
        // An empty message is found in any string, so the first two cases check the status alone;
        // the text of --help is checked after the loop.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_NE(scan("--help").out.find("Usage: orlavex-scan [OPTION]... FILE..."),
              std::string::npos);

    // An ELF file of the other class is refused with the reason, not a raw
    // loader message.
    const bool is64 = sizeof(void*) == 8;
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // of ELF is one. The class byte after it is 1 for 32-bit and 2 for 64-bit, so a 64-bit build
    // writes 1. The stream is a temporary, so the file is closed before the command below reads
    // it.
    std::ofstream(file("other.so"), std::ios::binary)
        << std::string(
               "\x7f"
               "ELF")
        << static_cast<char>(is64 ? 1 : 2) << std::string(60, '\0');
    // The command is put together here so that --plugin can name the made-up file; standard error
    // goes to a file to be read afterwards.
    const std::string command = std::string("'") + ORLAVEX_SCAN_PATH + "' --plugin '" +
                                file("other.so").string() + "' x.wav 2>'" +
                                file("err.txt").string() + "'";
    // system() returns a wait status, in which an exit code of 2 is not the plain number 2, so the
    // code is taken out first.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
    EXPECT_NE(slurp(file("err.txt"))
                  .find(file("other.so").string() +
                        (is64 ? ": 32-bit plug-in; use the 32-bit orlavex-scan"
                              : ": 64-bit plug-in; use the 64-bit orlavex-scan")),
              std::string::npos)
        << slurp(file("err.txt"));
}

TEST_F(ScanTool, ExampleProgrammeScansOnEveryPlatform) {
    const ToolRun run = scan("--json --platform all '" + std::string(EXAMPLE_PROGRAMME) + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    std::size_t verdicts = 0;
    // Counts the key, not the platform names, by starting again one character after each match.
    for (std::size_t at = run.out.find("\"platform\":"); at != std::string::npos;
         at = run.out.find("\"platform\":", at + 1)) {
        ++verdicts;
    }
    // One verdict for each program from 0 to 16, the last being Custom. The number is written out,
    // so a platform added to the plug-in has to be counted here too.
    EXPECT_EQ(verdicts, 17u);
    EXPECT_TRUE(jsonNumber(run.out, "integrated").has_value());
}

}  // namespace
