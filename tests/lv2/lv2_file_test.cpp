// lv2file (Debian's lv2file, a host on lilv and libsndfile) applies the
// plug-in, with one of its presets, to a 32-bit float WAV file: the output
// file holds exactly the input's samples.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lv2_host.h"
#include "test_signals.h"
#include "wav_reader.h"

namespace {

namespace fs = std::filesystem;

#ifdef ORLAVEX_LV2FILE
void put32(std::ofstream& f, uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    f.write(reinterpret_cast<const char*>(b), 4);
}

void put16(std::ofstream& f, uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    f.write(reinterpret_cast<const char*>(b), 2);
}

// A stereo IEEE-float WAV file (format 3), samples interleaved.
void writeFloatWav(const fs::path& path, const std::vector<float>& l, const std::vector<float>& r,
                   uint32_t rate) {
    std::ofstream f(path, std::ios::binary);
    const uint32_t bytes = static_cast<uint32_t>(l.size() * 2 * sizeof(float));
    f.write("RIFF", 4);
    put32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 3);
    put16(f, 2);
    put32(f, rate);
    put32(f, rate * 8);
    put16(f, 8);
    put16(f, 32);
    f.write("data", 4);
    put32(f, bytes);
    for (std::size_t i = 0; i < l.size(); ++i) {
        f.write(reinterpret_cast<const char*>(&l[i]), 4);
        f.write(reinterpret_cast<const char*>(&r[i]), 4);
    }
}

TEST(Lv2File, Lv2fileOutputEqualsInput) {
    const fs::path dir =
        fs::temp_directory_path() / ("orlavex-lv2file-" + std::to_string(getpid()));
    fs::create_directories(dir / "lv2");
    fs::create_directory_symlink(fs::absolute(lv2host::bundlePath()), dir / "lv2" / "orlavex.lv2");
    std::vector<float> left = testsignals::sine(997.0, 0.7, 48000.0, 2.0);
    std::vector<float> right = testsignals::sine(50.0, 1.4, 48000.0, 2.0);  // over full scale
    // A denormal. (A -0.0 comes out of lv2file as +0.0 whatever the plug-in
    // does; the lilv host's pass-through test covers it bit for bit.)
    left[1000] = 1e-40f;
    writeFloatWav(dir / "in.wav", left, right, 48000);
    const std::string command =
        "LV2_PATH='" + (dir / "lv2").string() +
        "' " ORLAVEX_LV2FILE " --ignore-clipping -P 'Broadcast EBU R128' -i '" +
        (dir / "in.wav").string() + "' -o '" + (dir / "out.wav").string() + "' " +
        lv2host::kPluginUri + " >'" + (dir / "log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream log(dir / "log");
    const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    ASSERT_EQ(status, 0) << said;
    const testhost::WavData out = testhost::readWav((dir / "out.wav").string());
    fs::remove_all(dir);
    ASSERT_EQ(out.channels.size(), 2u) << said;
    ASSERT_EQ(out.channels[0].size(), left.size()) << said;
    EXPECT_EQ(std::memcmp(out.channels[0].data(), left.data(), left.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(out.channels[1].data(), right.data(), right.size() * sizeof(float)), 0);
}
#else
TEST(Lv2File, Lv2fileOutputEqualsInput) {
    GTEST_SKIP() << "lv2file is not installed, or this build is not one it can load";
}
#endif

}  // namespace
