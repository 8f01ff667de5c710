// Texts handed to the host: names, labels, value texts, program names and
// identity strings, and the bounds of the host's buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "vst_host.h"

using testhost::Instance;

namespace {

constexpr unsigned char kCanary = 0xA5;
constexpr std::size_t kNameBound = 24;   // parameter names and labels
constexpr std::size_t kValueBound = 32;  // value texts, program names, identity

// Runs a text opcode on a canary-filled buffer and returns the text. The
// text and its terminator must fit the bound, and no byte after the
// terminator may be written.
std::string textThroughCanary(Instance& host, std::int32_t opcode, std::int32_t index,
                              std::size_t bound) {
    unsigned char buffer[96];
    std::memset(buffer, kCanary, sizeof buffer);
    host.dispatch(opcode, index, 0, buffer);
    const void* nul = std::memchr(buffer, 0, sizeof buffer);
    if (nul == nullptr) {
        ADD_FAILURE() << "no terminator, opcode " << opcode << " index " << index;
        return {};
    }
    const std::size_t length =
        static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - buffer);
    EXPECT_LT(length, bound) << "opcode " << opcode << " index " << index;
    for (std::size_t i = length + 1; i < sizeof buffer; ++i) {
        if (buffer[i] != kCanary) {
            ADD_FAILURE() << "byte " << i << " after the text written, opcode " << opcode
                          << " index " << index;
            break;
        }
    }
    return std::string(reinterpret_cast<const char*>(buffer), length);
}

// Every text opcode, over every index it accepts, writes up to its
// terminator and never beyond.
TEST(HostText, NothingIsWrittenAfterTheTerminator) {
    Instance host;
    const auto tone = testhost::sine(997.0, 0.5, 44100.0, 3.5);
    host.feed(tone, tone);  // readings, status lines and history points with texts
    for (std::int32_t i = 0; i < orlavex::kParamCount; ++i) {
        EXPECT_EQ(textThroughCanary(host, effGetParamName, i, kNameBound), host.name(i));
        EXPECT_EQ(textThroughCanary(host, effGetParamLabel, i, kNameBound), host.label(i));
        EXPECT_EQ(textThroughCanary(host, effGetParamDisplay, i, kValueBound), host.display(i));
    }
    for (std::int32_t p = 0; p < orlavex::kPlatformCount; ++p) {
        EXPECT_FALSE(textThroughCanary(host, effGetProgramNameIndexed, p, kValueBound).empty());
        host.dispatch(effSetProgram, 0, p);
        EXPECT_EQ(textThroughCanary(host, effGetProgramName, 0, kValueBound),
                  textThroughCanary(host, effGetProgramNameIndexed, p, kValueBound));
    }
    EXPECT_EQ(textThroughCanary(host, effGetEffectName, 0, kValueBound), "Orlavex");
    EXPECT_EQ(textThroughCanary(host, effGetVendorString, 0, kValueBound), "Kestrowyn");
    EXPECT_EQ(textThroughCanary(host, effGetProductString, 0, kValueBound), "Orlavex");
    EXPECT_EQ(textThroughCanary(host, effGetParamLabel, 6, kNameBound), "");
    EXPECT_EQ(textThroughCanary(host, effGetParamName, 15, kNameBound), "Gain to Target");
}

// Out-of-range indices leave the whole buffer as it was.
TEST(HostText, OutOfRangeIndicesWriteNothing) {
    Instance host;
    const std::int32_t opcodes[] = {effGetParamName, effGetParamLabel, effGetParamDisplay,
                                    effGetProgramNameIndexed};
    for (std::int32_t opcode : opcodes) {
        const std::int32_t top =
            opcode == effGetProgramNameIndexed ? orlavex::kPlatformCount : orlavex::kParamCount;
        for (std::int32_t index : {top, top + 1, -1, std::numeric_limits<std::int32_t>::min()}) {
            unsigned char buffer[64];
            std::memset(buffer, kCanary, sizeof buffer);
            EXPECT_EQ(host.dispatch(opcode, index, 0, buffer), 0);
            for (unsigned char b : buffer) ASSERT_EQ(b, kCanary) << opcode << " " << index;
        }
    }
}

// The longest line the meter builds fills a value text exactly: 31
// characters and the terminator, nothing after them.
TEST(HostText, LongestStatusLineFillsTheValueBound) {
    Instance host;
    // Spotify's loud-master rule: far above the target, true peak limited to
    // +12 dBTP against the -2 dBTP loud-master ceiling.
    const auto loud = testhost::sine(997.0, 8.0, 44100.0, 3.5);
    host.feed(loud, loud);
    const std::string line = textThroughCanary(host, effGetParamDisplay, 19, kValueBound);
    EXPECT_EQ(line, "Loud master: peaks 14.0 over -2");
    EXPECT_EQ(line.size(), 31u);
}

// A stereo 997 Hz sine whose peak level is `db` dBFS reads `db` LUFS.
std::vector<float> toneAt(double db, double seconds) {
    return testhost::sine(997.0, std::pow(10.0, db / 20.0), 44100.0, seconds);
}

float targetNorm(float lufs) {
    return (lufs + 30.0f) / 25.0f;
}

struct SignalTextCase {
    double toneDb;  // level of the tone fed (NaN: none)
    double seconds;
    float target;  // LUFS
    std::int32_t index;
    const char* text;
};

// Value texts of the outputs, reached by measuring real signals.
TEST(HostText, OutputTextsFromSignals) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    const SignalTextCase cases[] = {
        {none, 0.0, -14.0f, 7, "-inf LUFS"},
        {none, 0.0, -14.0f, 20, "--"},
        {none, 0.0, -14.0f, 80, "--"},
        {none, 0.0, -14.0f, 17, "OK"},
        {none, 0.0, -14.0f, 14, "00:00:00"},
        {none, 0.0, -14.0f, 15, "+0.0 dB"},
        {none, 0.0, -14.0f, 10, "0.0 LU"},
        {-69.9, 1.0, -14.0f, 7, "-69.9 LUFS"},
        {0.1, 1.0, -14.0f, 7, "+0.1 LUFS"},
        {0.02, 1.0, -14.0f, 7, "0.0 LUFS"},
        {-0.02, 1.0, -14.0f, 7, "0.0 LUFS"},
        {3.2, 1.0, -14.0f, 7, "+3.2 LUFS"},
        {-20.0, 3.5, -17.5f, 15, "+2.5 dB"},
        {-20.0, 3.5, -21.5f, 15, "-1.5 dB"},
        {-26.1, 1.0, -14.0f, 20, "-12.1 LU"},
        {-13.98, 1.0, -14.0f, 20, "+0.0 LU"},
        {0.0, 1.0, -14.0f, 17, "OVER"},
        {none, 0.0, -14.0f, 11, "-inf dBTP"},
        {-20.0, 1.0, -14.0f, 17, "OK"},
        // A sine's PLR and PSR are 0 LU to within rounding, either side.
        {-18.0, 4.0, -14.0f, orlavex::ParamPlr, "0.0 LU"},
        {-18.0, 4.0, -14.0f, orlavex::ParamPsr, "0.0 LU"},
        {-23.0, 4.0, -14.0f, orlavex::ParamPlr, "0.0 LU"},
        {-23.0, 4.0, -14.0f, orlavex::ParamPsr, "0.0 LU"},
    };
    for (const SignalTextCase& c : cases) {
        Instance host;
        host.set(1, targetNorm(c.target));
        if (std::isnan(c.toneDb)) {
            host.emptyCallback();
        } else {
            const auto tone = toneAt(c.toneDb, c.seconds);
            host.feed(tone, tone);
        }
        EXPECT_EQ(host.display(c.index), c.text) << "tone " << c.toneDb << " index " << c.index;
    }
}

// Feeds `frames` frames of silence in host blocks of 4096.
void feedSilence(Instance& host, std::int64_t frames) {
    std::vector<float> l(4096, 0.0f), r(4096, 0.0f), ol(4096), orr(4096);
    while (frames > 0) {
        const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(frames, 4096));
        host.processReplacing(l.data(), r.data(), ol.data(), orr.data(), n);
        frames -= n;
    }
}

// The clock, measured at 4000 Hz where a block is 400 frames long.
TEST(HostText, ClockText) {
    struct ClockCase {
        std::int64_t blocks;
        const char* text;
    };
    const ClockCase cases[] = {
        {9, "00:00:00"}, {10, "00:00:01"}, {599, "00:00:59"}, {37250, "01:02:05"}};
    Instance host;
    host.setSampleRate(4000.0f);
    std::int64_t fed = 0;
    for (const ClockCase& c : cases) {
        feedSilence(host, c.blocks * 400 - fed);
        fed = c.blocks * 400;
        EXPECT_EQ(host.display(14), c.text) << c.blocks;
    }
}

struct ControlTextCase {
    std::int32_t index;
    float value;  // normalized, as the host sets it
    const char* text;
};

// Value texts of the controls; the platform list never shows anything but
// one of its items, whatever the host sends.
TEST(HostText, ControlTexts) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const ControlTextCase cases[] = {
        {0, 3.0f / 16.0f, "Apple Music"},
        {0, 1.0f, "Custom"},
        {0, 2.0f, "Custom"},
        {0, inf, "Custom"},
        {0, -1.0f, "Spotify"},
        {0, nan, "Spotify"},
        {0, 0.5f, "Deezer"},
        {1, 0.64f, "-14.0 LUFS"},
        {1, 1.0f, "-5.0 LUFS"},
        {2, 1.0f, "0.0 dBTP"},
        {2, 0.0f, "-6.0 dBTP"},
        {6, 1.0f, "On"},
        {6, 0.5f, "On"},
        {6, 0.3f, "Off"},
        {6, 0.0f, "Off"},
        {3, 1.0f, "Off"},
        {4, 1.0f, "Off"},
        {5, 1.0f, "Off"},
        {81, 0.0f, "Live"},
        {81, 0.5f, "Once a second"},
        {81, 1.0f, "Off"},
        {81, nan, "Live"},
    };
    for (const ControlTextCase& c : cases) {
        Instance host;
        host.set(c.index, c.value);
        EXPECT_EQ(host.display(c.index), c.text) << c.index << " " << c.value;
    }
}

}  // namespace
