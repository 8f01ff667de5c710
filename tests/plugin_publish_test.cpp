// Meter publishing as the host sees it: which outputs are announced when,
// and the derived outputs (Gain to Target, Meter vs Target, Time, validity).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "vst_host.h"

using testhost::Instance;

namespace {

constexpr std::int32_t kBlock44k = 4410;  // frames of a 100 ms block at 44.1 kHz

std::vector<float> toneAt(double db, std::size_t frames) {
    auto tone = testhost::sine(997.0, std::pow(10.0, db / 20.0), 44100.0, 1.0 + frames / 44100.0);
    tone.resize(frames);
    return tone;
}

void feedTone(Instance& host, double db, std::size_t frames) {
    const auto tone = toneAt(db, frames);
    host.feed(tone, tone);
}

float targetNorm(float lufs) {
    return (lufs + 30.0f) / 25.0f;
}
float gainToTarget(Instance& host) {
    return host.plain(orlavex::ParamGainToTarget);
}
float meterVsTarget(Instance& host) {
    return host.plain(orlavex::ParamMeterVsTarget);
}
float lastHistoryPoint(Instance& host) {
    return host.plain(orlavex::ParamHistoryLast);
}
float seconds(Instance& host) {
    return host.plain(orlavex::ParamTime);
}

std::vector<float> allValues(Instance& host) {
    std::vector<float> values;
    for (std::int32_t i = 0; i < orlavex::kParamCount; ++i) values.push_back(host.get(i));
    return values;
}

// Outputs in the order a publishing pass writes them; the two status
// outputs (18, 19) come after Meter vs Target when their text changed, PLR,
// PSR and Block TP (83, 84, 85) after the history.
std::vector<std::int32_t> outputOrder(bool statusChanged, bool peakStatusChanged = false) {
    std::vector<std::int32_t> order = {7, 8, 9, 10, 12, 13, 11, 14, 15, 16, 17, 20};
    if (statusChanged) order.push_back(18);
    if (peakStatusChanged) order.push_back(19);
    for (std::int32_t i = 21; i <= 80; ++i) order.push_back(i);
    order.push_back(83);
    order.push_back(84);
    order.push_back(85);
    return order;
}

TEST(Publish, APassWithoutBlockOrChangeDoesNothing) {
    Instance host;
    feedTone(host, -20.0, 10 * kBlock44k);  // ends exactly on a block boundary
    host.clearCalls();
    const std::vector<float> before = allValues(host);
    const std::string status = host.display(18);
    host.emptyCallback();
    feedTone(host, 0.0, kBlock44k - 1);  // loud, but no block closes
    EXPECT_TRUE(host.automatedIndices().empty());
    EXPECT_EQ(allValues(host), before);
    EXPECT_EQ(host.display(18), status);
}

// What the host was last told of each parameter, from the calls it received.
std::map<std::int32_t, float> toldBy(const std::vector<testhost::HostCall>& calls,
                                     std::map<std::int32_t, float> told = {}) {
    for (const testhost::HostCall& c : calls) {
        if (c.opcode == audioMasterAutomate) told[c.index] = c.opt;
    }
    return told;
}

// The outputs of `order` whose value differs from what the host was told.
std::vector<std::int32_t> notHeld(Instance& host, const std::vector<std::int32_t>& order,
                                  const std::map<std::int32_t, float>& told) {
    std::vector<std::int32_t> out;
    for (std::int32_t i : order) {
        auto it = told.find(i);
        if (it == told.end() || it->second != host.get(i)) out.push_back(i);
    }
    return out;
}

// After creation the first pass announces every output. After a reset it
// announces, in pass order, the outputs whose value the host does not hold
// (the readings at their floors, both status lines turned back), and none
// that it was already told.
TEST(Publish, TheFirstPassAfterAResetAnnouncesWhatTheHostDoesNotHold) {
    struct ResetCase {
        const char* what;
        bool afterSignal;  // measured first, so the status lines had moved
        void (*reset)(Instance&);
    };
    const ResetCase cases[] = {
        {"creation", false, [](Instance&) {}},
        {"Reset", true, [](Instance& h) { h.set(5, 1.0f); }},
        {"same sample rate", true, [](Instance& h) { h.setSampleRate(44100.0f); }},
        {"new sample rate", true, [](Instance& h) { h.setSampleRate(48000.0f); }},
    };
    for (const ResetCase& c : cases) {
        Instance host;
        if (c.afterSignal) feedTone(host, -20.0, 40 * kBlock44k);
        const std::map<std::int32_t, float> told = toldBy(host.calls());
        c.reset(host);
        host.clearCalls();
        host.emptyCallback();
        if (c.afterSignal) {
            const std::vector<std::int32_t> expected = notHeld(host, outputOrder(true, true), told);
            EXPECT_EQ(host.automatedIndices(), expected) << c.what;
            // The readings fell to their floors and both lines turned back;
            // TP Over stayed at 0.
            for (std::int32_t moved : {7, 9, 18, 19}) {
                EXPECT_NE(std::find(expected.begin(), expected.end(), moved), expected.end())
                    << c.what << " " << moved;
            }
            EXPECT_EQ(std::find(expected.begin(), expected.end(), 17), expected.end()) << c.what;
        } else {
            EXPECT_EQ(host.automatedIndices(), outputOrder(false, false)) << c.what;
        }
        for (const testhost::HostCall& call : host.calls()) {
            EXPECT_EQ(call.opt, host.get(call.index)) << c.what << " " << call.index;
        }
        EXPECT_EQ(host.display(18), "Measuring...") << c.what;
        EXPECT_EQ(host.display(19), "True peak --") << c.what;
        host.clearCalls();
        host.emptyCallback();
        EXPECT_TRUE(host.automatedIndices().empty()) << c.what;
    }
}

// A reset while paused changes the status line, which is then announced;
// every other output is still at the value the host was told.
TEST(Publish, AResetWhilePausedAlsoAnnouncesTheStatus) {
    Instance host;
    host.set(6, 1.0f);
    host.emptyCallback();
    const std::map<std::int32_t, float> told = toldBy(host.calls());
    host.set(5, 1.0f);
    host.clearCalls();
    host.emptyCallback();
    EXPECT_EQ(host.automatedIndices(), std::vector<std::int32_t>{18});
    EXPECT_EQ(notHeld(host, outputOrder(true), toldBy(host.calls(), told)),
              std::vector<std::int32_t>{});
    EXPECT_EQ(host.display(18), "Paused");
}

TEST(Publish, ATargetChangeRepublishesWithoutABlock) {
    Instance host;
    feedTone(host, -20.0, 40 * kBlock44k);
    EXPECT_NEAR(gainToTarget(host), 6.0f, 0.02f);
    EXPECT_NEAR(meterVsTarget(host), -6.0f, 0.02f);
    EXPECT_NEAR(lastHistoryPoint(host), -6.0f, 0.02f);
    const float time = host.get(14);

    host.set(1, targetNorm(-20.0f));
    host.clearCalls();
    host.emptyCallback();
    EXPECT_NEAR(gainToTarget(host), 0.0f, 0.02f);
    EXPECT_NEAR(meterVsTarget(host), 0.0f, 0.02f);
    EXPECT_NEAR(lastHistoryPoint(host), 0.0f, 0.02f);
    EXPECT_EQ(host.get(14), time);
    const std::vector<std::int32_t> announced = host.automatedIndices();
    for (std::int32_t index : {15, 20, 80}) {
        EXPECT_NE(std::find(announced.begin(), announced.end(), index), announced.end()) << index;
    }

    // A new TP Ceiling moves the headroom at once as well.
    const float headroom = host.plain(orlavex::ParamTpHeadroom);
    host.set(2, 0.5f);  // -3 dBTP, 2 dB lower than before
    host.emptyCallback();
    EXPECT_NEAR(host.plain(orlavex::ParamTpHeadroom), headroom - 2.0f, 0.01f);
}

TEST(Publish, GainToTargetIsLimited) {
    struct GainCase {
        double toneDb;
        float target;
        float gain;
    };
    const GainCase cases[] = {{-9.0, -14.0f, -5.0f}, {-20.0, -14.0f, 6.0f}, {-60.0, -14.0f, 40.0f}};
    for (const GainCase& c : cases) {
        Instance host;
        host.set(1, targetNorm(c.target));
        feedTone(host, c.toneDb, 35 * kBlock44k);
        EXPECT_NEAR(gainToTarget(host), c.gain, 0.02f) << c.toneDb;
    }
    Instance host;
    feedTone(host, -60.0, 35 * kBlock44k);
    EXPECT_EQ(host.get(15), 1.0f);  // exactly the top of the range
    EXPECT_EQ(host.display(15), "+40.0 dB");
}

TEST(Publish, TheMeasurementIsValidFromThe30thBlock) {
    Instance host;
    feedTone(host, -20.0, 29 * kBlock44k);
    EXPECT_GT(host.plain(orlavex::ParamIntegrated), orlavex::kMeterFloor);
    EXPECT_EQ(host.get(15), 0.5f);  // Gain to Target 0
    EXPECT_EQ(host.display(18), "Measuring...");
    feedTone(host, -20.0, kBlock44k);
    EXPECT_NEAR(gainToTarget(host), 6.0f, 0.02f);
    EXPECT_NE(host.display(18), "Measuring...");
}

// At 4000 Hz a block is 400 frames: one block per 400-frame callback.
TEST(Publish, TimeTicksOncePerSecond) {
    Instance host;
    host.setSampleRate(4000.0f);
    host.emptyCallback();
    host.clearCalls();
    std::vector<float> l(400, 0.1f), r(400, 0.1f), ol(400), orr(400);
    for (std::int32_t block = 1; block <= 35; ++block) {
        host.processReplacing(l.data(), r.data(), ol.data(), orr.data(), 400);
        EXPECT_EQ(seconds(host), static_cast<float>(block / 10)) << block;
    }
    std::int32_t timeAnnouncements = 0;
    for (std::int32_t index : host.automatedIndices()) timeAnnouncements += index == 14;
    EXPECT_EQ(timeAnnouncements, 3);
}

// Without a host callback the values move exactly as with one.
TEST(Publish, ANullCallbackChangesValuesAlike) {
    Instance with(true), without(false);
    const auto compare = [&](const char* step) {
        EXPECT_EQ(allValues(with), allValues(without)) << step;
        for (std::int32_t i = 0; i < orlavex::kParamCount; ++i) {
            EXPECT_EQ(with.display(i), without.display(i)) << step << " " << i;
        }
    };
    for (Instance* h : {&with, &without}) h->emptyCallback();
    compare("first pass");
    for (Instance* h : {&with, &without}) feedTone(*h, -9.0, 45 * kBlock44k + 300);
    compare("measured");
    for (Instance* h : {&with, &without}) {
        h->set(1, targetNorm(-20.0f));
        h->emptyCallback();
    }
    compare("target moved");
    for (Instance* h : {&with, &without}) {
        h->set(5, 1.0f);
        feedTone(*h, 0.5, 12 * kBlock44k);
    }
    compare("after a reset");
    EXPECT_TRUE(without.calls().empty());
    EXPECT_FALSE(with.calls().empty());
}

}  // namespace
