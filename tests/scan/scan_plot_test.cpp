// The plot from seconds to hours: its axes and curves in the SVG, and the
// picture as headless Chromium renders it (not blank, curves in colour).
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>
#ifdef ORLAVEX_HAVE_ZLIB
#include <zlib.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "scan_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace scantest;

#ifdef ORLAVEX_HAVE_ZLIB
// The decoded screenshot, rows from the top down and pixels from left to right, with the alpha
// channel already dropped. A failed decode leaves width at 0, so the size check in the test
// reports it before any pixel is counted.
struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes per pixel
};

// PNG stores its numbers with the highest byte first: 00 00 04 10 reads as 1040. Each char passes
// through uint8_t first, because a signed char such as 0x89 would otherwise widen with ones and
// spoil the higher bytes. The caller makes sure that four bytes are there.
std::uint32_t bigEndian(const std::string& s, std::size_t at) {
    return (std::uint32_t(std::uint8_t(s[at])) << 24) |
           (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

// Decodes an 8-bit RGB or RGBA PNG without interlacing (what Chromium's
// screenshots are); an empty picture for anything else.
Picture decodePng(const std::string& png) {
    Picture p;
    if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return p;
    std::string data;
    int channels = 0;
    // A chunk is four bytes of length, four of type, the data and four of CRC, hence the 12 added
    // to length here and below. The CRC is stepped over, not compared.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = bigEndian(png, at);
        const std::string type = png.substr(at + 4, 4);
        if (at + 12 + length > png.size()) return {};
        if (type == "IHDR") {
            p.width = bigEndian(png, at + 8);
            p.height = bigEndian(png, at + 12);
            const int depth = std::uint8_t(png[at + 16]), colour = std::uint8_t(png[at + 17]);
            // Colour type 2 is RGB and 6 is RGBA. Palette, grey, 16-bit or interlaced pictures
            // would need other unpacking below, so they end here.
            if (depth != 8 || (colour != 2 && colour != 6) || png[at + 20] != 0) return {};
            channels = colour == 2 ? 3 : 4;
        } else if (type == "IDAT") {
            // The encoder may split its one zlib stream over several IDAT chunks at any byte, so
            // the pieces are joined before they are inflated.
            data += png.substr(at + 8, length);
        }
        at += 12 + length;
    }
    const std::size_t stride = std::size_t(p.width) * std::size_t(channels);
    // Each row is preceded by one byte that names its filter. A 1040 by 520 RGBA picture has a
    // stride of 4160 and inflates to 4161 * 520 = 2163720 bytes.
    std::vector<std::uint8_t> raw((stride + 1) * p.height);
    uLongf size = raw.size();
    // No channels means that no IHDR was seen. uncompress also fails when the stream holds more
    // than the header's size allows.
    if (channels == 0 || uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(data.data()),
                                    data.size()) != Z_OK) {
        return {};
    }
    // The row above the first one counts as zeros, so the filters that look upwards need no
    // special case.
    std::vector<std::uint8_t> previous(stride, 0), line(stride);
    p.rgb.reserve(std::size_t(p.width) * p.height * 3);
    for (std::uint32_t y = 0; y < p.height; ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        const std::uint8_t* in = &raw[y * (stride + 1) + 1];
        for (std::size_t i = 0; i < stride; ++i) {
            // The neighbours are a to the left, b above and c above left, each the same colour
            // component, which is why the step back is a whole pixel. Line must be filled from
            // left to right, since a is read from bytes already decoded.
            const int a = i >= std::size_t(channels) ? line[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= std::size_t(channels) ? previous[i - channels] : 0;
            int predictor = 0;
            if (filter == 1) predictor = a;
            if (filter == 2) predictor = b;
            if (filter == 3) predictor = (a + b) / 2;
            if (filter == 4) {
                // The Paeth filter takes the neighbour nearest to a + b - c, and ties go to a,
                // then b. With a = 10, b = 20, c = 12 the distances are 8, 2 and 6, so b is used.
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            }
            // The sum wraps modulo 256 as the format asks: 250 with a predictor of 10 gives 4.
            line[i] = std::uint8_t(in[i] + predictor);
        }
        for (std::uint32_t x = 0; x < p.width; ++x) {
            for (int k = 0; k < 3; ++k) p.rgb.push_back(line[x * std::size_t(channels) + k]);
        }
        previous = line;
    }
    return p;
}

#endif

std::string chromium() {
#ifndef ORLAVEX_HAVE_ZLIB
    return "";  // the screenshot could not be read
#endif
    for (const char* candidate : {"chromium", "chromium-browser", "google-chrome"}) {
        // The shell's own lookup is used, so the name is found on the PATH just as the later
        // screenshot command will find it.
        const std::string probe = std::string("command -v ") + candidate + " >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return candidate;
    }
    return "";
}

// Writes a mono programme of `seconds` at a low rate (the plot does not
// depend on it) in sections of different loudness, with a silent section in
// the middle; written a second at a time, so hours need little memory.
void writeSections(const fs::path& path, int rate, double seconds) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // ASSERT_NE returns from this function alone and compiles only in one that returns void.
    ASSERT_NE(f, nullptr);
    const double section = seconds / 12.0;
    std::vector<float> second(static_cast<std::size_t>(rate));
    const auto total = static_cast<std::size_t>(rate * seconds);
    for (std::size_t start = 0; start < total; start += second.size()) {
        const std::size_t n = std::min(second.size(), total - start);
        for (std::size_t k = 0; k < n; ++k) {
            // Time counts from the start of the file, not of the chunk, so the sine runs on
            // without a jump at each second.
            const double t = static_cast<double>(start + k) / rate;
            const int part = static_cast<int>(t / section);
            // The levels climb from -30 to -18 dB in steps of 3 and start again: part 7 gives 7 %
            // 5 = 2, so -24 dB. Even the loudest part peaks near 0.19 with the wobble, far from
            // clipping.
            const double level =
                part == 6 ? 0.0 : std::pow(10.0, (-30.0 + 3.0 * (part % 5)) / 20.0);
            // A tremble of a few LU within each section.
            const double wobble = 1.0 + 0.5 * std::sin(2.0 * M_PI * t / 7.3);
            second[k] = static_cast<float>(level * wobble * std::sin(2.0 * M_PI * 150.0 * t));
        }
        sf_writef_float(f, second.data(), static_cast<sf_count_t>(n));
    }
    sf_close(f);
}

// Collects the whole-number texts anchored at their end, in the order they stand in the SVG; the
// test relies on that order for its step.
std::vector<double> loudnessLabels(const std::string& svg) {
    std::vector<double> labels;
    const std::regex label("text-anchor=\"end\">(-?[0-9]+)</text>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label);
         it != std::sregex_iterator(); ++it) {
        labels.push_back(std::stod((*it)[1]));
    }
    return labels;
}

TEST_F(ScanTool, PlotReadsFromSecondsToHours) {
    const struct {
        const char* name;
        int rate;
        double seconds;
        const char* axis;
        std::vector<const char*> marks;
    } cases[] = {
        {"ten-seconds", 48000, 10.0, "Time (s)", {">10</text>", "Momentary</text>"}},
        {"two-hours",
         4000,
         7200.0,
         "Time (h:min)",
         {">1:00</text>", ">2:00</text>", "class=\"envelope\"", "Momentary (range)"}},
    };
    const std::string browser = chromium();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path wav = file(std::string(c.name) + ".wav");
        const fs::path svg = file(std::string(c.name) + ".svg");
        writeSections(wav, c.rate, c.seconds);
        ASSERT_EQ(scan("--plot " + svg.string() + " " + wav.string()).status, 0);
        const std::string text = slurp(svg);
        EXPECT_NE(text.find(std::string(">") + c.axis + "<"), std::string::npos);
        for (const char* mark : c.marks) EXPECT_NE(text.find(mark), std::string::npos) << mark;
        const std::vector<double> labels = loudnessLabels(text);
        ASSERT_GE(labels.size(), 5u);
        // The step may be 2 or 3 and must be the same between all neighbours, with labels rising
        // through the file.
        const double step = labels[1] - labels[0];
        EXPECT_TRUE(step == 2.0 || step == 3.0) << step;
        for (std::size_t i = 1; i < labels.size(); ++i) EXPECT_EQ(labels[i] - labels[i - 1], step);

#ifdef ORLAVEX_HAVE_ZLIB
        if (browser.empty()) continue;
        const fs::path png = file(std::string(c.name) + ".png");
        // Chromium does not start as root with its sandbox on, hence the extra switch. The profile
        // lies among the test's files, and the window size is the picture size asserted below.
        const std::string command =
            browser + " --headless --disable-gpu --disable-quic --no-first-run" +
            " --disable-background-networking --disable-component-update --disable-sync" +
            " --hide-scrollbars" + (geteuid() == 0 ? " --no-sandbox" : "") + " --user-data-dir='" +
            file("profile").string() + "' --window-size=1040,520 --screenshot='" + png.string() +
            "' 'file://" + svg.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const Picture picture = decodePng(slurp(png));
        ASSERT_EQ(picture.width, 1040u);
        ASSERT_EQ(picture.height, 520u);
        std::size_t inked = 0, blue = 0;
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
            const int r = picture.rgb[i], g = picture.rgb[i + 1], b = picture.rgb[i + 2];
            if (r < 200 || g < 200 || b < 200) ++inked;
            // Blue must lead red by more than 60 and green by more than 20: (40, 90, 200) counts,
            // while a grey of the axes or text does not.
            if (b > r + 60 && b > g + 20) ++blue;
            colours.insert(std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b));
        }
        const std::size_t pixels = picture.rgb.size() / 3;
        // At this size 2 % is 10816 pixels.
        EXPECT_GT(inked, pixels / 50) << "almost blank";
        EXPECT_GT(blue, 2000u) << "no loudness curves";
        EXPECT_GT(colours.size(), 20u);
        std::fprintf(stderr, "%s: %zu of %zu pixels inked, %zu blue\n", png.c_str(), inked, pixels,
                     blue);
#endif
    }
    // The skip waits until after the loop, so the SVG checks have run for both cases.
    if (browser.empty()) GTEST_SKIP() << "Chromium not installed: the SVGs were checked, not drawn";
}

// Digital silence is not an error: the tool still exits with 0 and writes an SVG, which carries a
// message.
TEST_F(ScanTool, PlotSaysWhenNothingWasMeasured) {
    const std::vector<float> quiet(48000 * 4, 0.0f);
    writeSound(file("q.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, {quiet});
    ASSERT_EQ(scan("--plot " + file("q.svg").string() + " " + file("q.wav").string()).status, 0);
    EXPECT_NE(slurp(file("q.svg")).find("Nothing measured"), std::string::npos);
}

}  // namespace
