// History 1 .. 60 (parameters 21 .. 80) as the host reads them: a point every
// ten closed blocks, shown relative to the target in LU.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "vst_host.h"

using testhost::Instance;

namespace {

constexpr double kRate = 48000.0;
constexpr int kFramesPerBlock = 4800;  // 100 ms at 48 kHz

double amplitudeFor(double lufs) {  // 997 Hz, both channels: 0.1 is -20 LUFS
    return 0.1 * std::pow(10.0, (lufs + 20.0) / 20.0);
}

float history(Instance& host, int n) {
    return host.plain(orlavex::ParamHistoryFirst - 1 + n);
}
float loudness(Instance& host, int index) {
    return host.plain(index);
}

// Feeds `signal` in calls of `frames`, calling `after(call, blocksDone)`
// after every call.
template <typename After>
void feedCalls(Instance& host, const std::vector<float>& signal, int frames, After after) {
    std::vector<float> l(static_cast<std::size_t>(frames)), r(l.size()), ol(l.size()),
        orr(l.size());
    int64_t done = 0;
    for (int call = 1; done + frames <= static_cast<int64_t>(signal.size()); ++call) {
        std::copy(signal.begin() + done, signal.begin() + done + frames, l.begin());
        r = l;
        host.processReplacing(l.data(), r.data(), ol.data(), orr.data(), frames);
        done += frames;
        after(call, static_cast<int>(done / kFramesPerBlock));
    }
}

TEST(PluginHistory, EmptyAfterCreationAndReset) {
    Instance host;
    host.emptyCallback();
    for (int n = 1; n <= 60; ++n) {
        EXPECT_FLOAT_EQ(history(host, n), orlavex::kHistoryFloor) << n;
        EXPECT_EQ(host.display(orlavex::ParamHistoryFirst - 1 + n), "--") << n;
    }
    host.setSampleRate(48000.0f);
    host.feed(testhost::sine(997.0, 0.1, kRate, 2.5), testhost::sine(997.0, 0.1, kRate, 2.5));
    EXPECT_GT(history(host, 60), orlavex::kHistoryFloor);
    host.set(5, 1.0f);  // Reset
    host.emptyCallback();
    for (int n = 1; n <= 60; ++n) EXPECT_FLOAT_EQ(history(host, n), orlavex::kHistoryFloor) << n;
}

// 512-frame calls at 48 kHz close at most one block each. The points of the
// 10th and 20th block are momentary readings, from the 30th on short-term.
// The tone drops from -20 to -25 LUFS at 2.6 s, so that at the 30th block
// the momentary (-25) and short-term (about -21) readings differ.
TEST(PluginHistory, PointEveryTenthBlockMomentaryThenShortTerm) {
    Instance host;
    host.setSampleRate(48000.0f);
    const auto signal = testhost::concat(testhost::sine(997.0, amplitudeFor(-20), kRate, 2.6),
                                         testhost::sine(997.0, amplitudeFor(-25), kRate, 1.4));
    int lastBlocks = 0;
    int points = 0;
    std::vector<float> taken;  // relative readings expected as points, oldest first
    feedCalls(host, signal, 512, [&](int call, int blocks) {
        const bool closed = blocks > lastBlocks;
        lastBlocks = blocks;
        if (closed && blocks % 10 == 0) {
            ++points;
            const int source = blocks < 30 ? orlavex::ParamMomentary : orlavex::ParamShortTerm;
            taken.push_back(loudness(host, source) - (-14.0f));
        }
        for (int n = 1; n <= 60; ++n) {
            const int k = n - (60 - points);  // 1-based point shown as History n
            const float expected =
                k >= 1 ? taken[static_cast<std::size_t>(k - 1)] : orlavex::kHistoryFloor;
            ASSERT_NEAR(history(host, n), expected, 1e-4) << "call " << call << " History " << n;
        }
    });
    ASSERT_EQ(points, 4);
    EXPECT_EQ(taken.size(), 4u);
    EXPECT_NEAR(taken[0], -6.0f, 0.05f);  // momentary -20
    EXPECT_NEAR(taken[1], -6.0f, 0.05f);  // momentary -20
    EXPECT_LT(taken[2], -6.2f);           // short-term, mostly -20 still
    EXPECT_GT(taken[2], -9.0f);           // momentary would be -11
    EXPECT_EQ(host.display(orlavex::ParamHistoryLast - 4), "--");
}

// One point per ten closed blocks, however the blocks fall into callbacks:
// with 9600-frame calls (two blocks each) the first point comes with the 5th
// call, and calls of any size give the same 60 points, the last minute.
TEST(PluginHistory, APointPerTenBlocksWhateverTheCallbackSize) {
    {
        Instance host;
        host.setSampleRate(48000.0f);
        const auto tone = testhost::sine(997.0, amplitudeFor(-20), kRate, 2.5);
        int firstPointCall = 0;
        feedCalls(host, tone, 2 * kFramesPerBlock, [&](int call, int) {
            if (firstPointCall == 0 && history(host, 60) > orlavex::kHistoryFloor)
                firstPointCall = call;
        });
        EXPECT_EQ(firstPointCall, 5);
        EXPECT_NEAR(history(host, 60), -6.0f, 0.05f);
    }
    // 70 s: -20 LUFS, then -26 from 35 s on, in calls of each size (the last
    // one shorter): 700 blocks, 70 points, of which the last 60 are shown.
    const auto signal = testhost::concat(testhost::sine(997.0, amplitudeFor(-20), kRate, 35.0),
                                         testhost::sine(997.0, amplitudeFor(-26), kRate, 35.0));
    std::vector<float> reference;
    for (int frames : {512, 4800, 8192, 65536}) {
        SCOPED_TRACE(frames);
        Instance host;
        host.setSampleRate(48000.0f);
        host.feed(signal, signal, frames);
        std::vector<float> points;
        for (int n = 1; n <= 60; ++n) points.push_back(history(host, n));
        EXPECT_NEAR(points[0], -6.0f, 0.05f);    // 11 s: -20 LUFS
        EXPECT_NEAR(points[59], -12.0f, 0.05f);  // 70 s: -26 LUFS
        if (reference.empty()) reference = points;
        for (int n = 0; n < 60; ++n) EXPECT_FLOAT_EQ(points[n], reference[n]) << n + 1;
    }
}

// Points relative to a target of -14, limited to +/-12; silence stays empty.
TEST(PluginHistory, PointsRelativeToTargetAndLimited) {
    const struct {
        double lufs;  // NaN: silence
        float expected;
        float tolerance;
    } cases[] = {{NAN, orlavex::kHistoryFloor, 0.0f},
                 {-30.0, -12.0f, 0.0f},
                 {0.0, 12.0f, 0.0f},
                 {-15.3, -1.3f, 0.02f}};
    for (const auto& c : cases) {
        Instance host;
        host.setSampleRate(48000.0f);
        const auto signal = std::isnan(c.lufs)
                                ? testhost::silence(kRate, 1.0)
                                : testhost::sine(997.0, amplitudeFor(c.lufs), kRate, 1.0);
        host.feed(signal, signal, 512);
        EXPECT_NEAR(history(host, 60), c.expected, c.tolerance + 1e-5f) << c.lufs;
        EXPECT_FLOAT_EQ(history(host, 59), orlavex::kHistoryFloor) << c.lufs;
        if (std::isnan(c.lufs)) {
            EXPECT_EQ(host.display(orlavex::ParamHistoryLast), "--");
        }
    }
}

// Moving the target by 2 LU moves every non-empty point by 2 in the next
// pass (an empty callback), without a new point.
TEST(PluginHistory, TargetChangeMovesTheWholeCurve) {
    Instance host;
    host.setSampleRate(48000.0f);
    // Points of about -6 (-20 LUFS), -11 (-25 LUFS, limited to -12 after the
    // move) and +9 (short-term over all three seconds).
    const auto signal =
        testhost::concat(testhost::concat(testhost::sine(997.0, amplitudeFor(-20), kRate, 1.0),
                                          testhost::sine(997.0, amplitudeFor(-25), kRate, 1.0)),
                         testhost::sine(997.0, amplitudeFor(0), kRate, 1.0));
    host.feed(signal, signal, 512);
    std::vector<float> before;
    for (int n = 1; n <= 60; ++n) before.push_back(history(host, n));
    ASSERT_FLOAT_EQ(before[56], orlavex::kHistoryFloor);
    ASSERT_GT(before[57], orlavex::kHistoryFloor);

    host.set(orlavex::ParamTarget, (-12.0f + 30.0f) / 25.0f);  // -14 -> -12
    host.emptyCallback();
    for (int n = 1; n <= 60; ++n) {
        const float b = before[static_cast<std::size_t>(n - 1)];
        const float expected = b == orlavex::kHistoryFloor
                                   ? orlavex::kHistoryFloor
                                   : std::fmax(-12.0f, std::fmin(12.0f, b - 2.0f));
        EXPECT_NEAR(history(host, n), expected, 1e-4) << n;
    }
}

}  // namespace
