// orlavex-scan as a delivery gate: every sample of a file counted, every
// failure said (truncated and unreadable files, write errors), names in any
// bytes written validly, platforms kept when Target or TP Ceiling move,
// readings beyond the outputs' ranges, truthful final status and reasons.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef ORLAVEX_HAVE_EBUR128
#include <ebur128.h>
#endif

#include "orlavex_params.h"
#include "scan_fixture.h"
#include "vst_host.h"

namespace {

namespace fs = std::filesystem;
using namespace scantest;
using testhost::Instance;
using namespace orlavex;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<float> tone(double amplitude, int rate, double seconds) {
    return testhost::sine(997.0, amplitude, rate, seconds);
}

// Integrated loudness and range of a stereo signal: libebur128 where it is
// installed for this target (the integrated loudness from the block
// energies, the range from its histogram of 0.1 LU bins, as the plug-in
// keeps them), else the plug-in through the test host.
std::pair<double, double> referenceLoudness(const Channels& c, int rate) {
#ifdef ORLAVEX_HAVE_EBUR128
    std::vector<float> interleaved(c[0].size() * 2);
    for (std::size_t i = 0; i < c[0].size(); ++i) {
        interleaved[2 * i] = c[0][i];
        interleaved[2 * i + 1] = c[1][i];
    }
    double values[2] = {0.0, 0.0};
    for (const int mode : {int{EBUR128_MODE_I}, EBUR128_MODE_LRA | EBUR128_MODE_HISTOGRAM}) {
        ebur128_state* st = ebur128_init(2, static_cast<unsigned long>(rate), mode);
        ebur128_add_frames_float(st, interleaved.data(), c[0].size());
        if (mode == EBUR128_MODE_I) {
            ebur128_loudness_global(st, &values[0]);
        } else {
            ebur128_loudness_range(st, &values[1]);
        }
        ebur128_destroy(&st);
    }
    return {values[0], values[1]};
#else
    Instance plugin;
    plugin.setSampleRate(static_cast<float>(rate));
    plugin.feed(c[0], c[1], 4096);
    return {plugin.plain(orlavex::ParamIntegrated), plugin.plain(orlavex::ParamRange)};
#endif
}

// A peak in the last frames is read, in every output mode, and the
// loudness still leaves out the trailing partial block as libebur128 does.
TEST_F(ScanTool, PeakInTheLastFramesIsCounted) {
    const float peak = 0.95f;
    const double peakDb = 20.0 * std::log10(peak);
    for (const int rate : {44100, 48000}) {
        for (const std::size_t lastFrames : {1u, 5u, 50u, 4799u}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, last " << lastFrames << " frames");
            // Loudness that moves, so that the range is not trivial; the
            // file ends between two 100 ms blocks.
            std::vector<float> left = tone(0.1, rate, 6.0);
            const std::vector<float> louder = tone(0.3, rate, 4.0);
            left.insert(left.end(), louder.begin(), louder.end());
            left.resize(left.size() + 4799, 0.05f);
            left[left.size() - lastFrames] = peak;
            const fs::path path = file("end.wav");
            writeSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, {left, left});
            const auto [integrated, range] = referenceLoudness(readSound(path), rate);

            const ToolRun json = scan("--json --check " + path.string());
            EXPECT_EQ(json.status, 1) << json.out << json.err;  // over Spotify's ceiling
            EXPECT_GE(*jsonNumber(json.out, "true_peak"), peakDb - 0.01);
            EXPECT_NEAR(*jsonNumber(json.out, "sample_peak"), peakDb, 1e-3);
            EXPECT_NEAR(*jsonNumber(json.out, "integrated"), integrated, 0.01);
            EXPECT_NEAR(*jsonNumber(json.out, "loudness_range"), range, 0.01);
            const ToolRun text = scan("--check " + path.string());
            EXPECT_NE(text.out.find("Peaks over ceiling by"), std::string::npos) << text.out;
            EXPECT_NE(text.out.find("[FAIL] over the ceiling by"), std::string::npos) << text.out;
        }
    }
}

// Truncated files, short reads and files that cannot be read: exit 2, one
// line naming the file and the problem in plain words, and a JSON line in
// its place. Many at once in parallel, each file keeps its own text.
TEST_F(ScanTool, BrokenFilesAreErrorsWithTheirOwnTexts) {
    const int rate = 48000;
    const std::vector<float> s = tone(0.2, rate, 10.0);
    struct Broken {
        const char* name;
        int format;   // 0: not written with libsndfile
        double keep;  // fraction of the file's bytes kept
        const char* error;
    };
    const Broken cases[] = {
        {"cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.83,
         "truncated: header says 10.0 s, 8.3 s read"},
        {"cut.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 0.5,
         "truncated: header says 10.0 s, 5.0 s read"},
        {"cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.4, "truncated: header says 10.0 s, "},
        {"zero-rate.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0, "damaged or unsupported"},
        {"empty.wav", 0, 0.0, "empty file"},
        {"text.wav", 0, 1.0, "not an audio file libsndfile can read (unknown format)"},
        {"folder", 0, 1.0, "is a folder (-r scans folders)"},
        {"missing.wav", 0, 1.0, "No such file or directory"},
    };
    std::string files;
    for (const Broken& c : cases) {
        const fs::path path = file(c.name);
        if (c.format != 0) {
            writeSound(path, c.format, rate, {s, s});
            fs::resize_file(path, static_cast<std::uintmax_t>(
                                      static_cast<double>(fs::file_size(path)) * c.keep));
        }
        files += " " + path.string();
    }
    {
        // A WAV header whose sample rate is 0 Hz (bytes 24 to 27).
        std::fstream f(file("zero-rate.wav"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(24);
        f.write("\0\0\0\0", 4);
    }
    std::ofstream(file("empty.wav")).close();
    std::ofstream(file("text.wav")) << "This is a text, no audio at all.\n";
    fs::create_directory(file("folder"));
    writeSound(file("good.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, {s, s});

    const ToolRun run = scan("--json --check -j 8" + files + " " + file("good.wav").string());
    EXPECT_EQ(run.status, 2);
    const std::vector<std::string> err = lines(run.err), out = lines(run.out);
    ASSERT_EQ(err.size(), std::size(cases)) << run.err;
    ASSERT_EQ(out.size(), std::size(cases) + 1) << run.out;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string prefix = "orlavex-scan: " + file(cases[i].name).string() + ": ";
        EXPECT_EQ(err[i].rfind(prefix + cases[i].error, 0), 0u) << err[i];
        for (const char* raw : {"No Error", "Error :", "error :", "Internal", "SF_INFO"}) {
            EXPECT_EQ(err[i].find(raw), std::string::npos) << err[i];
        }
        EXPECT_EQ(out[i].rfind("{\"file\":\"" + file(cases[i].name).string() + "\",\"error\":\"" +
                                   cases[i].error,
                               0),
                  0u)
            << out[i];
    }
    EXPECT_NE(out.back().find("\"integrated\":"), std::string::npos);
    // A truncated file never passes: without --check it is an error too.
    EXPECT_EQ(scan(file("cut.wav").string()).status, 2);
}

// A report that cannot be written is a failure: standard output, the plot
// and the series file.
TEST_F(ScanTool, WriteErrorsFailTheRun) {
    const int rate = 44100;
    const std::vector<float> s = tone(0.2, rate, 4.0);
    writeSound(file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, {s, s});
    const std::string a = file("a.wav").string();
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {a + " >/dev/full", "standard output: write error: No space left on device"},
        {"--json " + a + " >/dev/full", "standard output: write error"},
        {"--csv " + a + " >/dev/full", "standard output: write error"},
        {"--plot /dev/full " + a + " >/dev/null", "/dev/full: cannot write the plot: No space"},
        {"--series /dev/full " + a + " >/dev/null", "/dev/full: cannot write the series"},
        {"--plot " + file("no-such-folder/p.svg").string() + " " + a + " >/dev/null",
         "cannot write the plot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = scan(c.arguments, false);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

bool validUtf8(const std::string& s) {
    const std::string command = "iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "w");
    std::fwrite(s.data(), 1, s.size(), pipe);
    return pclose(pipe) == 0;
}

// A file name in any bytes: JSON and CSV stay valid UTF-8 (U+FFFD in place
// of each stray byte) and the SVG well-formed XML.
TEST_F(ScanTool, NamesInAnyBytesAreWrittenValidly) {
    const int rate = 48000;
    const std::vector<float> s = tone(0.2, rate, 4.0);
    const std::string name = "take\xff\xfe \xc3\x28 <&> \"q\" \x01.wav";
    writeSound(file(name), SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, {s, s});
    const std::string path = "'" + file(name).string() + "'";
    const ToolRun json = scan("--json " + path);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_FALSE(validUtf8(name));
    EXPECT_TRUE(validUtf8(json.out)) << json.out;
    EXPECT_NE(json.out.find("take\xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd( <&> \\\"q\\\" \\u0001.wav"),
              std::string::npos)
        << json.out;
    const ToolRun csv = scan("--csv " + path);
    EXPECT_TRUE(validUtf8(csv.out)) << csv.out;

    ASSERT_EQ(scan("--plot " + file("p.svg").string() + " " + path).status, 0);
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xmllint (libxml2-utils) not installed";
    }
    const std::string lint = "xmllint --noout '" + file("p.svg").string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(lint.c_str()), 0) << slurp(file("p.svg"));
}

// -t and -c move Target and TP Ceiling on the platform named, as the
// plug-in does when a user moves them; Custom only when asked for.
TEST_F(ScanTool, MovedTargetKeepsThePlatform) {
    const int rate = 48000;
    const std::vector<float> s = tone(std::pow(10.0, -19.0 / 20.0), rate, 5.0);
    writeSound(file("t.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, {s, s});
    const Channels c = readSound(file("t.wav"));
    const struct {
        const char* platform;
        int program;
        const char* options;
        float target;
        float ceiling;
    } cases[] = {
        {"apple-podcasts", 11, "-t -19", -19.0f, -1.0f},
        {"apple-music", 3, "-t -19 -c -2", -19.0f, -2.0f},
        {"youtube", 4, "-c -3", -14.0f, -3.0f},
        {"custom", 16, "-t -19", -19.0f, -1.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.platform);
        Instance plugin;
        plugin.setSampleRate(rate);
        plugin.feed(c[0], c[1], 4096);
        char name[64] = {};
        plugin.dispatch(effGetProgramNameIndexed, k.program, 0, name);
        plugin.dispatch(effSetProgram, 0, k.program);
        plugin.set(ParamTarget, normalizedFromPlain(ParamTarget, k.target));
        plugin.set(ParamCeiling, normalizedFromPlain(ParamCeiling, k.ceiling));
        plugin.emptyCallback();
        const ToolRun run = scan(std::string("--json -p ") + k.platform + " " + k.options + " " +
                                 file("t.wav").string());
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(jsonText(run.out, "platform"), name);
        EXPECT_NEAR(*jsonNumber(run.out, "target"), k.target, 1e-3);
        EXPECT_NEAR(*jsonNumber(run.out, "ceiling"), k.ceiling, 1e-3);
        EXPECT_EQ(jsonText(run.out, "status"), plugin.display(ParamStatus));
        EXPECT_EQ(jsonText(run.out, "tp_status"), plugin.display(ParamTpStatus));
    }
}

// A master louder than the outputs' ranges is reported as the display text
// shows it, not at the end of the range.
TEST_F(ScanTool, ReadingsBeyondTheRangesAreNotClipped) {
    const int rate = 48000;
    // Float samples may exceed full scale: about +6.2 LUFS.
    const std::vector<float> s = tone(std::pow(10.0, 6.2 / 20.0), rate, 5.0);
    writeSound(file("hot.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, {s, s});
    Instance plugin;
    plugin.setSampleRate(rate);
    const Channels c = readSound(file("hot.wav"));
    plugin.feed(c[0], c[1], 4096);
    const ToolRun run = scan("--json " + file("hot.wav").string());
    ASSERT_EQ(run.status, 0) << run.err;
    for (const auto& [key, index] : {std::pair<const char*, int>{"integrated", ParamIntegrated},
                                     {"momentary_max", ParamMomentaryMax},
                                     {"short_term_max", ParamShortTermMax}}) {
        SCOPED_TRACE(key);
        const double shown = std::stod(plugin.display(index));
        EXPECT_GT(shown, 6.0);
        EXPECT_NEAR(*jsonNumber(run.out, key), shown, 1e-3);
    }
    EXPECT_NEAR(*jsonNumber(run.out, "gain_to_target"),
                -14.0 - std::stod(plugin.display(ParamIntegrated)), 0.06);
}

// Platform lists: --check passes when every platform named passes; with
// every platform it is refused. A finished scan's status says what is true
// and [FAIL] names its reason.
TEST_F(ScanTool, PlatformListsAndTruthfulVerdicts) {
    const int rate = 48000;
    const std::vector<float> on = tone(std::pow(10.0, -14.0 / 20.0), rate, 5.0);
    writeSound(file("on.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, {on, on});
    const std::vector<float> quiet(static_cast<std::size_t>(rate) * 10, 0.0f);
    writeSound(file("silent.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, {quiet, quiet});
    const std::vector<float> shortTone = tone(0.2, rate, 2.999);
    writeSound(file("short.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, {shortTone, shortTone});
    const std::string on1 = file("on.wav").string();
    const struct {
        std::string arguments;
        int status;
        std::vector<const char*> texts;
    } cases[] = {
        {"--check -p spotify,youtube " + on1, 0, {"Spotify (", "YouTube / YT Music ("}},
        {"--strict -p spotify,apple-music,youtube " + on1,
         1,
         {"Apple Music (target -16.0 LUFS, ceiling -1.0 dBTP) [FAIL] off target by 2.0 LU",
          "    Turned down 2.0 dB"}},
        {"--check -p 0,spotify " + on1, 0, {"Spotify ("}},
        {"--check -p all " + on1, 2, {}},
        {"--check -p spotify,all " + on1, 2, {}},
        {"--check " + file("silent.wav").string(),
         1,
         {"[FAIL] silent: nothing measured", "    Silent: nothing measured"}},
        {"--check " + file("short.wav").string(),
         1,
         {"[FAIL] too short (under 3 s)", "    Too short to judge (under 3 s)"}},
        {"--strict -t -20 " + on1, 1, {"[FAIL] off target by 6.0 LU"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = scan(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        for (const char* text : c.texts)
            EXPECT_NE(run.out.find(text), std::string::npos) << run.out;
        if (c.status == 2) {
            EXPECT_NE(run.err.find("--check with --platform all"), std::string::npos) << run.err;
        }
    }
    const ToolRun three = scan("--json --strict -p spotify,apple-music,youtube " + on1);
    EXPECT_EQ(std::count(three.out.begin(), three.out.end(), '{'), 4);  // a file, 3 verdicts
    EXPECT_NE(three.out.find("\"reasons\":[\"off target by 2.0 LU\"]"), std::string::npos);
    EXPECT_NE(scan("--json " + file("silent.wav").string()).out.find("Silent: nothing measured"),
              std::string::npos);
}

// Fields of one CSV row (RFC 4180 quoting).
std::vector<std::string> csvFields(const std::string& row) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// What users of such tools expect: standard input, -q, CSV, the series,
// PLR and sample peak, an album, folders.
TEST_F(ScanTool, InputsAndOutputsUsersExpect) {
    const int rate = 48000;
    std::vector<float> a = tone(0.1, rate, 4.0);
    a[static_cast<std::size_t>(rate) * 2 + 1234] = 0.5f;  // a peak in the block from 2.0 s
    const std::vector<float> b = tone(0.3, rate, 5.05);
    fs::create_directories(file("d/sub"));
    fs::create_directories(file("d/empty"));
    fs::create_directories(file("nothing"));
    writeSound(file("d/sub/a.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, {a, a});
    writeSound(file("d/b.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24, rate, {b, b});
    std::ofstream(file("d/notes.txt")) << "not audio\n";
    const std::string fa = file("d/sub/a.wav").string(), fb = file("d/b.flac").string();

    // Standard input reads as the file does.
    const ToolRun named = scan("--json " + fa);
    const ToolRun piped = scan("--json - <" + fa);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out.substr(piped.out.find(",\"sample_rate\"")),
              named.out.substr(named.out.find(",\"sample_rate\"")));
    EXPECT_EQ(piped.out.rfind("{\"file\":\"-\",", 0), 0u) << piped.out;
    // FLAC needs a file it can seek in, which a pipe is not.
    const fs::path fifo = file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(
        std::system(("timeout 30 cat '" + fb + "' >'" + fifo.string() + "' 2>/dev/null &").c_str()),
        0);
    const ToolRun flacPipe = scan("- <" + fifo.string());
    EXPECT_EQ(flacPipe.status, 2);
    EXPECT_NE(flacPipe.err.find("-: cannot be read from a pipe"), std::string::npos)
        << flacPipe.err;

    // PLR is the true peak minus the integrated loudness; the sample peak
    // is the largest sample.
    const double integrated = *jsonNumber(named.out, "integrated");
    const double truePeak = *jsonNumber(named.out, "true_peak");
    EXPECT_NEAR(*jsonNumber(named.out, "plr"), truePeak - integrated, 2e-3);
    EXPECT_NEAR(*jsonNumber(named.out, "sample_peak"), 20.0 * std::log10(0.5), 1e-3);
    const ToolRun text = scan(fa);
    char plr[64];
    std::snprintf(plr, sizeof plr, "  PLR                    %6.1f LU\n", truePeak - integrated);
    EXPECT_NE(text.out.find(plr), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  Sample peak              -6.0 dBFS\n"), std::string::npos);

    // -q: nothing but errors; the exit status tells.
    const ToolRun quiet = scan("-q --check -t -10 " + fa + " " + file("gone.wav").string());
    EXPECT_EQ(quiet.status, 2);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(lines(quiet.err).size(), 1u) << quiet.err;
    EXPECT_EQ(scan("-q --check -t -10 " + fa).status, 1);

    // Folders with -r: their audio files in path order; a folder without
    // audio files is an error, and so is a folder without -r.
    const ToolRun folder =
        scan("--csv -r -p spotify,youtube " + file("d").string() + " " + file("nothing").string());
    EXPECT_EQ(folder.status, 2);
    const std::vector<std::string> rows = lines(folder.out);
    ASSERT_EQ(rows.size(), 4u) << folder.out;
    const std::vector<std::string> header = csvFields(rows[0]);
    for (const std::string& row : rows) EXPECT_EQ(csvFields(row).size(), header.size()) << row;
    auto column = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                        header.begin());
    };
    ASSERT_LT(column("youtube-yt-music_pass"), header.size()) << rows[0];
    EXPECT_EQ(csvFields(rows[1])[column("file")], fb);
    EXPECT_EQ(csvFields(rows[2])[column("file")], fa);
    EXPECT_EQ(csvFields(rows[3])[column("file")], file("nothing").string());
    EXPECT_EQ(csvFields(rows[3])[column("error")], "no audio files in this folder");
    EXPECT_NEAR(std::stod(csvFields(rows[2])[column("plr")]), truePeak - integrated, 2e-3);
    EXPECT_EQ(csvFields(rows[2])[column("spotify_status")],
              "Turned up " + text.out.substr(text.out.find("Turned up ") + 10, 3) + " dB");
    EXPECT_NE(scan(file("d").string()).err.find("d: is a folder (-r scans folders)"),
              std::string::npos);

    // The series: one row per 100 ms, the last one for the shorter last
    // block; the true peak of each block alone.
    ASSERT_EQ(scan("--series " + file("s.csv").string() + " " + fb + " " + fa).status, 0);
    const std::vector<std::string> series = lines(slurp(file("s-1.csv")));
    ASSERT_EQ(series.size(), 1u + 51u);
    EXPECT_EQ(series[0], "time,momentary,short_term,true_peak");
    EXPECT_EQ(csvFields(series.back())[0], "5.05");
    const std::vector<std::string> other = lines(slurp(file("s-2.csv")));
    ASSERT_EQ(other.size(), 1u + 40u);
    EXPECT_NEAR(std::stod(csvFields(other[21])[3]), 20.0 * std::log10(0.5), 0.3) << other[21];
    EXPECT_LT(std::stod(csvFields(other[20])[3]), -19.0) << other[20];
    EXPECT_EQ(csvFields(other[3])[1], "");  // no momentary loudness before 400 ms
    EXPECT_NE(csvFields(other[4])[1], "");

    // The album: the files one after the other as one programme.
    Instance plugin;
    plugin.setSampleRate(rate);
    const Channels ca = readSound(fa), cb = readSound(fb);
    plugin.feed(testhost::concat(ca[0], cb[0]), testhost::concat(ca[1], cb[1]), 4096);
    const ToolRun album = scan("--json --album " + fa + " " + fb);
    ASSERT_EQ(album.status, 0) << album.err;
    const std::vector<std::string> reports = lines(album.out);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2].rfind("{\"album\":[\"" + fa + "\",\"" + fb + "\"],", 0), 0u) << reports[2];
    EXPECT_NEAR(*jsonNumber(reports[2], "integrated"), plugin.plain(orlavex::ParamIntegrated),
                kJsonTolerance);
    EXPECT_NEAR(*jsonNumber(reports[2], "duration"), 9.05, 1e-3);
    // The album reads each file once, so standard input can be one of them:
    // the same readings as from the file.
    const ToolRun fromInput = scan("--json --album " + fa + " - <'" + fb + "'");
    ASSERT_EQ(fromInput.status, 0) << fromInput.err;
    const std::vector<std::string> fromInputReports = lines(fromInput.out);
    ASSERT_EQ(fromInputReports.size(), 3u);
    const std::string albumList = "{\"album\":[\"" + fa + "\",\"" + fb + "\"],";
    const std::string inputList = "{\"album\":[\"" + fa + "\",\"-\"],";
    ASSERT_EQ(fromInputReports[2].rfind(inputList, 0), 0u) << fromInputReports[2];
    EXPECT_EQ(fromInputReports[2].substr(inputList.size()), reports[2].substr(albumList.size()));
    EXPECT_NE(scan("--album " + fa + " " + fb).out.find("Album of 2 files, in this order:\n"),
              std::string::npos);
}

// A sine's PLR is 0 LU within rounding, on either side: the report shows
// "0.0", never "-0.0", in any line.
TEST_F(ScanTool, NoNegativeZeroInTheReport) {
    const int rate = 48000;
    const std::vector<float> sine = testhost::sine(1000.0, std::pow(10.0, -18.0 / 20.0), rate, 6.0);
    writeSound(file("sine.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, {sine, sine});
    const ToolRun text = scan(file("sine.wav").string());
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("  PLR                       0.0 LU\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("-0.0"), std::string::npos) << text.out;
}

}  // namespace
