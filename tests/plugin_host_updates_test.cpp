// The Host Updates control: how the outputs are announced to the host.
// "Live" announces each move beyond an output's threshold at once, "Once a
// second" at most once a second in one pass, "Off" never; in every mode the
// host is never told a value it already holds, and getParameter and the texts
// stay live.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "vst_host.h"

using testhost::HostCall;
using testhost::Instance;

namespace {

constexpr std::int32_t kHostUpdates = orlavex::ParamHostUpdates;
constexpr float kLive = 0.0f, kOnceASecond = 0.5f, kOff = 1.0f;
constexpr double kRate = 48000.0;

// The announcement threshold of output `index`, in its own unit.
float thresholdOf(std::int32_t index) {
    using namespace orlavex;
    if (index == ParamTime || index == ParamTpOver || index == ParamStatus ||
        index == ParamTpStatus) {
        return 0.5f;
    }
    if (index >= ParamMeterVsTarget && index <= ParamHistoryLast) return 0.1f;  // vs the target
    return 0.05f;
}
bool isOutput(std::int32_t index) {
    return orlavex::isOutputIndex(index);
}

// The host's side: the value it was last told of each parameter, and how
// often an announcement repeated what it already held.
struct HostView {
    std::map<std::int32_t, float> read;  // what the host read when it built its view
    std::map<std::int32_t, float> told;
    explicit HostView(Instance& host) {
        for (std::int32_t i = 0; i < orlavex::kParamCount; ++i) {
            if (isOutput(i)) read[i] = host.get(i);
        }
    }
    int repeats = 0;
    int outputAnnouncements = 0;
    void take(const std::vector<HostCall>& calls) {
        for (const HostCall& c : calls) {
            if (c.opcode != audioMasterAutomate) continue;
            if (isOutput(c.index)) {
                ++outputAnnouncements;
                auto it = told.find(c.index);
                if (it != told.end() && it->second == c.opt) ++repeats;
            }
            told[c.index] = c.opt;
        }
    }
    // True when the host's value of every output lies within that output's
    // threshold of the plug-in's current one.
    bool upToDate(Instance& host) const {
        for (const auto& [i, readAtStart] : read) {
            auto it = told.find(i);
            const float held = it != told.end() ? it->second : readAtStart;
            const orlavex::ParamSpec& spec = orlavex::paramSpec(i);
            const float span = spec.max - spec.min;
            if (std::fabs((host.get(i) - held) * span) >= thresholdOf(i) * 1.001f) return false;
        }
        return true;
    }
};

std::vector<float> tone(double db, double seconds) {
    return testhost::sine(997.0, std::pow(10.0, db / 20.0), kRate, seconds);
}

// Feeds a signal in 512-frame callbacks; the host view takes each callback's
// calls. Records the frame counts at which a callback announced outputs and
// counts the callbacks after which the host view was not up to date: after
// every callback in "Live", after every announcing one in "Once a second".
struct Fed {
    std::int64_t frames = 0;
    std::vector<std::int64_t> announcing;
    int stale = 0;
};

void feed(Instance& host, HostView& view, const std::vector<float>& x, Fed& r, bool live) {
    std::vector<float> outL(512), outR(512), inL(512), inR(512);
    for (std::size_t start = 0; start < x.size(); start += 512) {
        const std::size_t n = std::min<std::size_t>(512, x.size() - start);
        std::copy(x.begin() + static_cast<long>(start), x.begin() + static_cast<long>(start + n),
                  inL.begin());
        std::copy(inL.begin(), inL.end(), inR.begin());
        host.clearCalls();
        host.processReplacing(inL.data(), inR.data(), outL.data(), outR.data(),
                              static_cast<std::int32_t>(n));
        r.frames += static_cast<std::int64_t>(n);
        const std::vector<HostCall> calls = host.calls();
        bool any = false;
        for (const HostCall& c : calls) {
            any = any || (c.opcode == audioMasterAutomate && isOutput(c.index));
        }
        view.take(calls);
        if (any) r.announcing.push_back(r.frames);
        if ((live || any) && !view.upToDate(host)) ++r.stale;
    }
}

// A programme with a reset and a new target on the way: moves, holds and
// falls back to the floors.
void programme(Instance& host, HostView& view, Fed& r, bool live) {
    feed(host, view, tone(-20.0, 3.5), r, live);
    host.clearCalls();
    host.set(5, 1.0f);  // Reset
    view.take(host.calls());
    feed(host, view, tone(-12.0, 2.0), r, live);
    host.clearCalls();
    host.set(1, 0.2f);  // Target -25
    view.take(host.calls());
    feed(host, view, std::vector<float>(static_cast<std::size_t>(kRate * 1.5), 0.0f), r, live);
}

TEST(HostUpdates, TheControlAndItsTexts) {
    Instance host;
    EXPECT_EQ(host.name(kHostUpdates), "Host Updates");
    EXPECT_EQ(host.display(kHostUpdates), "Live");
    EXPECT_EQ(host.get(kHostUpdates), 0.0f);
    host.set(kHostUpdates, kOnceASecond);
    EXPECT_EQ(host.display(kHostUpdates), "Once a second");
    host.set(kHostUpdates, kOff);
    EXPECT_EQ(host.display(kHostUpdates), "Off");
    EXPECT_EQ(host.dispatch(effCanBeAutomated, kHostUpdates), 0);
}

TEST(HostUpdates, LiveKeepsTheHostUpToDateAndNeverRepeatsAValue) {
    Instance host;
    host.setSampleRate(static_cast<float>(kRate));
    HostView view(host);
    Fed r;
    programme(host, view, r, true);
    EXPECT_GT(view.outputAnnouncements, 100);
    EXPECT_EQ(view.repeats, 0);
    EXPECT_EQ(r.stale, 0);
}

// A master louder than the readings' range (+6 to +8 LUFS against a top of
// +5): the host holds the top of the range, and the readings that move above
// it are not announced again with the value it holds, in either mode.
TEST(HostUpdates, ReadingsBeyondTheirRangeAreNotAnnouncedAgain) {
    for (const float mode : {kLive, kOnceASecond}) {
        SCOPED_TRACE(mode == kLive ? "Live" : "Once a second");
        Instance host;
        host.setSampleRate(static_cast<float>(kRate));
        host.set(kHostUpdates, mode);
        HostView view(host);
        Fed r;
        for (int k = 0; k < 12; ++k) {
            feed(host, view, tone(6.0 + (k % 3), 0.5), r, mode == kLive);
        }
        EXPECT_EQ(host.get(orlavex::ParamMomentary), 1.0f);
        EXPECT_EQ(view.repeats, 0);
        EXPECT_EQ(r.stale, 0);
        // Back in range the host is told again.
        feed(host, view, tone(-10.0, 3.0), r, mode == kLive);
        EXPECT_LT(view.told[orlavex::ParamMomentary], 1.0f);
        if (mode == kLive) {
            EXPECT_TRUE(view.upToDate(host));
        }
        EXPECT_EQ(view.repeats, 0);
    }
}

TEST(HostUpdates, OnceASecondAnnouncesInOnePassASecondApart) {
    Instance host;
    host.setSampleRate(static_cast<float>(kRate));
    host.set(kHostUpdates, kOnceASecond);
    HostView view(host);
    Fed r;
    programme(host, view, r, false);
    ASSERT_GE(r.announcing.size(), 6u);
    for (std::size_t i = 1; i < r.announcing.size(); ++i) {
        EXPECT_GE(r.announcing[i] - r.announcing[i - 1], static_cast<std::int64_t>(kRate)) << i;
    }
    EXPECT_EQ(view.repeats, 0);
    // Each pass tells the host everything that moved.
    EXPECT_EQ(r.stale, 0);

    // While paused no block closes, yet a new target's effect on the verdict
    // reaches the host within the second.
    host.set(6, 1.0f);
    const float gainBefore = host.get(15);
    host.set(1, 0.8f);  // Target -10
    HostView paused = view;
    for (int i = 0; i < 100; ++i) {
        float l[512] = {}, r[512] = {}, ol[512], orr[512];
        host.clearCalls();
        host.processReplacing(l, r, ol, orr, 512);
        paused.take(host.calls());
    }
    EXPECT_NE(host.get(15), gainBefore);
    EXPECT_TRUE(paused.upToDate(host));
}

TEST(HostUpdates, OffAnnouncesNoOutputButValuesAndTextsStayLive) {
    Instance host;
    host.setSampleRate(static_cast<float>(kRate));
    host.set(kHostUpdates, kOff);
    HostView view(host);
    Fed r;
    feed(host, view, tone(-20.0, 3.5), r, false);
    EXPECT_EQ(view.outputAnnouncements, 0);
    EXPECT_NEAR(-70.0f + 75.0f * host.get(9), -20.0f, 0.1f);
    EXPECT_EQ(host.display(9), "-20.0 LUFS");
    EXPECT_EQ(host.display(14), "00:00:03");
    // The controls are still announced when the plug-in changes them.
    host.clearCalls();
    host.set(4, 1.0f);  // Next Platform
    EXPECT_EQ(host.automatedIndices(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6}));

    // Back to Live: the next pass tells the host what it has not been told.
    host.set(kHostUpdates, kLive);
    feed(host, view, tone(-20.0, 0.2), r, true);
    EXPECT_EQ(r.stale, 0);
    EXPECT_EQ(view.repeats, 0);
}

}  // namespace
