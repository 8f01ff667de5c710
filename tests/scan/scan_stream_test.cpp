// orlavex-scan and the containers it reads: a file cut short is an error in
// every container (read from the container's own length fields, or from
// the end of a stream that has none), a stream whose header marks its
// length as unknown is read to its end, and what cannot be read from a pipe
// is told for what it is. Files are made with libsndfile, and with ffmpeg
// and sox where a peer writes the container or the stream.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "scan_fixture.h"
#include "vst_host.h"

namespace {

namespace fs = std::filesystem;
using namespace scantest;

constexpr int kRate = 48000;
constexpr double kSeconds = 10.0;

// 10 s of a 997 Hz tone at -14 dBFS (about -14 LUFS: on Spotify's target).
std::vector<float> tone() {
    return testhost::sine(997.0, std::pow(10.0, -14.0 / 20.0), kRate, kSeconds);
}

void cut(const fs::path& path, double keep) {
    fs::resize_file(path,
                    static_cast<std::uintmax_t>(static_cast<double>(fs::file_size(path)) * keep));
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// A file made by libsndfile (format) or by a shell command from a WAV of
// the tone (`make` with {in} and {out}), whole and cut at 83 %: the whole
// one passes the gate, the cut one is an error that says why.
TEST_F(ScanTool, CutFilesAreErrorsInEveryContainer) {
    const fs::path wav = file("tone.wav");
    const std::vector<float> s = tone();
    writeSound(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, {s, s});
    const struct {
        const char* name;
        int format;        // written by libsndfile, or 0
        const char* make;  // else made by this command
        const char* tool;
        const char* error;
    } cases[] = {
        {"sndfile.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, nullptr, nullptr,
         "truncated: header says 10.0 s, 8.3 s read"},
        {"ffmpeg.rf64", 0, "ffmpeg -v error -y -i {in} -f wav -rf64 always {out}", "ffmpeg",
         "truncated: header says 10.0 s, 8.3 s read"},
        {"sndfile.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_24, nullptr, nullptr,
         "truncated: header says 10.0 s, 8.3 s read"},
        {"ffmpeg.w64", 0, "ffmpeg -v error -y -i {in} -f w64 {out}", "ffmpeg",
         "truncated: header says 10.0 s, 8.3 s read"},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, nullptr, nullptr,
         "truncated: the Ogg stream stops before its last page, "},
        {"opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, nullptr, nullptr,
         "truncated: the Ogg stream stops before its last page, "},
        // FLAC written to a pipe has no length in its STREAMINFO.
        {"piped.flac", 0, "ffmpeg -v error -i {in} -f flac - | cat > {out}", "ffmpeg",
         "truncated: the FLAC stream stops inside a frame, "},
        // libsndfile itself refuses a CAF whose data chunk overruns the file.
        {"caf.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, nullptr, nullptr, "damaged: "},
        {"au.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, nullptr, nullptr,
         "truncated: header says 10.0 s, 8.3 s read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tool != nullptr && !installed(c.tool)) {
            ADD_FAILURE() << c.tool << " is not installed (./scripts/install-deps)";
            continue;
        }
        const fs::path whole = file(std::string("whole-") + c.name);
        const fs::path cutFile = file(std::string("cut-") + c.name);
        if (c.format != 0) {
            writeSound(whole, c.format, kRate, {s, s});
        } else {
            std::string command = c.make;
            command.replace(command.find("{in}"), 4, quoted(wav));
            command.replace(command.find("{out}"), 5, quoted(whole));
            ASSERT_TRUE(shell(command)) << command;
        }
        fs::copy_file(whole, cutFile);
        cut(cutFile, 0.83);

        const ToolRun good = scan("--json --check " + quoted(whole));
        EXPECT_EQ(good.status, 0) << good.out << good.err;
        EXPECT_NEAR(jsonNumber(good.out, "duration").value_or(0.0), kSeconds, 0.03) << good.out;

        const ToolRun bad = scan("--json --check " + quoted(cutFile));
        EXPECT_EQ(bad.status, 2) << bad.out;
        EXPECT_NE(bad.err.find(cutFile.string() + ": " + c.error), std::string::npos) << bad.err;
        EXPECT_EQ(jsonText(bad.out, "error").rfind(c.error, 0), 0u) << bad.out;
    }
}

// Streams written to a pipe before their length was known carry a marker
// (all ones in WAV, AU and Wave64 sizes, zeros from ffmpeg's AIFF, sox's
// 0x7f000000 in AIFF): read to the end, they measure as the file does. A
// stream whose header gives a real length and then stops is still cut.
TEST_F(ScanTool, StreamsOfUnknownLengthAreReadToTheirEnd) {
    if (!installed("ffmpeg") || !installed("sox")) {
        GTEST_SKIP() << "needs ffmpeg and sox (./scripts/install-deps)";
    }
    const fs::path wav = file("tone.wav");
    const std::vector<float> s = tone();
    writeSound(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, {s, s});
    const ToolRun named = scan("--json " + quoted(wav));
    ASSERT_EQ(named.status, 0) << named.err;
    const std::string readings = named.out.substr(named.out.find(",\"sample_rate\""));
    const std::string in = quoted(wav);
    for (const std::string& producer :
         {"ffmpeg -v error -i " + in + " -f wav -", "ffmpeg -v error -i " + in + " -f au -",
          "ffmpeg -v error -i " + in + " -f w64 -", "ffmpeg -v error -i " + in + " -f aiff -",
          "sox " + in + " -t aiff -", "sox " + in + " -t au -", "cat " + in}) {
        SCOPED_TRACE(producer);
        const ToolRun piped = scan("--json --check -", true, producer);
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.err, "");
        ASSERT_NE(piped.out.find(",\"sample_rate\""), std::string::npos) << piped.out;
        EXPECT_EQ(piped.out.substr(piped.out.find(",\"sample_rate\"")), readings);
        // The same stream saved to a file keeps its markers.
        ASSERT_TRUE(shell(producer + " >" + quoted(file("saved"))));
        const ToolRun saved = scan("--json --check " + quoted(file("saved")));
        EXPECT_EQ(saved.status, 0) << saved.err;
        ASSERT_NE(saved.out.find(",\"sample_rate\""), std::string::npos) << saved.out;
        EXPECT_EQ(saved.out.substr(saved.out.find(",\"sample_rate\"")), readings);
    }
    // A real length that the stream does not hold.
    const std::string bytes = std::to_string(fs::file_size(wav) * 83 / 100);
    const ToolRun cutPipe = scan("-", true, "head -c " + bytes + " " + in);
    EXPECT_EQ(cutPipe.status, 2);
    EXPECT_NE(cutPipe.err.find("-: truncated: header says 10.0 s, 8.3 s read"), std::string::npos)
        << cutPipe.err;
    // A stream cut short in a container that has no length: the end tells.
    const ToolRun cutOgg =
        scan("-", true, "ffmpeg -v quiet -i " + in + " -c:a libvorbis -f ogg - | head -c 20000");
    EXPECT_EQ(cutOgg.status, 2);
    EXPECT_NE(cutOgg.err.find("-: truncated: the Ogg stream stops before its last page"),
              std::string::npos)
        << cutOgg.err;
}

// What a pipe cannot give is named for what it is: nothing at all, bytes
// with no audio header, a container that needs a file, an RF64 stream
// without its sizes.
TEST_F(ScanTool, PipesThatCannotBeMeasuredSayWhy) {
    const fs::path flac = file("tone.flac");
    const std::vector<float> s = tone();
    writeSound(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kRate, {s, s});
    const struct {
        std::string producer;
        const char* error;
    } cases[] = {
        {"true", "-: empty input: nothing came through the pipe"},
        {"head -c 96000 /dev/zero",
         "-: no audio header in the stream (raw samples or not audio; pipe WAV, AIFF or AU)"},
        {"cat " + quoted(flac),
         "-: cannot be read from a pipe (FLAC needs a file that can be read out of order"},
        {"ffmpeg -v quiet -i " + quoted(flac) + " -f wav -rf64 always -",
         "-: cannot be read from a pipe: its RF64 header gives no length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.producer);
        if (c.producer.rfind("ffmpeg", 0) == 0 && !installed("ffmpeg")) continue;
        const ToolRun run = scan("--json -", true, c.producer);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        if (std::string(c.error).find("out of order") == std::string::npos) {
            EXPECT_EQ(run.err.find("out of order"), std::string::npos) << run.err;
        }
    }
}

// A decoder's notes on standard error (mpg123's "Xing stream size off" for
// an MP3 with bytes after its stream) are not the tool's: the file measures
// whole and standard error stays empty.
TEST_F(ScanTool, DecoderNotesStayOffStandardError) {
    if (!installed("ffmpeg")) GTEST_SKIP() << "needs ffmpeg (./scripts/install-deps)";
    SF_FORMAT_INFO mpeg{};
    mpeg.format = SF_FORMAT_MPEG;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &mpeg, sizeof mpeg) != 0) {
        GTEST_SKIP() << "this libsndfile reads no MP3";
    }
    const fs::path wav = file("tone.wav");
    const std::vector<float> s = tone();
    writeSound(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, {s, s});
    const fs::path mp3 = file("padded.mp3");
    ASSERT_TRUE(shell("ffmpeg -v error -i " + quoted(wav) + " -c:a libmp3lame " + quoted(mp3) +
                      " && head -c 100000 /dev/zero >>" + quoted(mp3)));
    const ToolRun run = scan("--json " + quoted(mp3));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NEAR(jsonNumber(run.out, "duration").value_or(0.0), kSeconds, 0.05) << run.out;
}

}  // namespace
