// The orlavex-scan tests' fixture: a temporary folder per test, the tool
// run as a user runs it, sound files written and read with libsndfile, and
// the few JSON look-ups the tests need.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "vst_host.h"

namespace scantest {

namespace fs = std::filesystem;

// JSON numbers carry three decimals; the plug-in's readings are floats.
inline constexpr double kJsonTolerance = 2e-3;

struct ToolRun {
    std::string out;
    std::string err;
    int status = -1;
};

inline std::string slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ScanTool : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("orlavex-scan-test-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (std::getenv("ORLAVEX_KEEP_TEST_FILES") == nullptr) fs::remove_all(dir_);
    }

    fs::path file(const std::string& name) const { return dir_ / name; }

    // Runs the tool against the plug-in under test; stdout and stderr apart
    // (stdout left to the arguments' own redirection without `captureOut`).
    // ORLAVEX_SCAN in the environment names another build of the tool.
    // `pipeFrom`: a shell command whose output is piped into the tool.
    ToolRun scan(const std::string& arguments, bool captureOut = true,
                 const std::string& pipeFrom = "") const {
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        const std::string command = (pipeFrom.empty() ? "" : pipeFrom + " | ") + "'" + tool() +
                                    "' --plugin '" + testhost::pluginPath() + "' " + arguments +
                                    (captureOut ? " >'" + out.string() + "'" : "") + " 2>'" +
                                    err.string() + "'";
        const int raw = std::system(command.c_str());
        ToolRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = slurp(out);
        run.err = slurp(err);
        return run;
    }

    // The tool under test; ORLAVEX_SCAN names another build of it.
    static std::string tool() {
        const char* other = std::getenv("ORLAVEX_SCAN");
        return other != nullptr ? other : ORLAVEX_SCAN_PATH;
    }

    fs::path dir_;
};

// True when a command-line program is installed.
inline bool installed(const std::string& program) {
    return std::system(("command -v '" + program + "' >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; true when it succeeds.
inline bool shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// A stereo (or mono) signal as channels.
using Channels = std::vector<std::vector<float>>;

inline void writeSound(const fs::path& path, int format, int rate, const Channels& channels) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(channels.size());
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    const std::size_t frames = channels[0].size();
    std::vector<float> interleaved(frames * channels.size());
    for (std::size_t i = 0; i < frames; ++i) {
        for (std::size_t c = 0; c < channels.size(); ++c) {
            interleaved[i * channels.size() + c] = channels[c][i];
        }
    }
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(f);
}

// What the file holds after quantisation, as the tool will decode it.
inline Channels readSound(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr);
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, interleaved.data(), info.frames);
    sf_close(f);
    Channels channels(static_cast<std::size_t>(info.channels),
                      std::vector<float>(static_cast<std::size_t>(info.frames)));
    for (std::size_t i = 0; i < channels[0].size(); ++i) {
        for (std::size_t c = 0; c < channels.size(); ++c) {
            channels[c][i] = interleaved[i * channels.size() + c];
        }
    }
    return channels;
}

inline std::optional<double> jsonNumber(const std::string& json, const std::string& key,
                                        std::size_t from = 0) {
    const std::string needle = "\"" + key + "\":";
    const std::size_t at = json.find(needle, from);
    EXPECT_NE(at, std::string::npos) << key << " missing in " << json;
    if (at == std::string::npos) return std::nullopt;
    const char* value = json.c_str() + at + needle.size();
    if (std::string(value, 4) == "null") return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(value, &end);
    EXPECT_NE(end, value) << key << " is not a number in " << json;
    return number;
}

inline std::string jsonText(const std::string& json, const std::string& key) {
    const std::string needle = "\"" + key + "\":\"";
    const std::size_t at = json.find(needle);
    if (at == std::string::npos) return "<missing>";
    const std::size_t begin = at + needle.size();
    return json.substr(begin, json.find('"', begin) - begin);
}

}  // namespace scantest
