// The Transport control: the measurement follows the host's transport as the
// host reports it through audioMasterGetTime.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vst_host.h"
#include "vst_time_info.h"

using testhost::Instance;

namespace {

using namespace orlavex;
using Mode = TransportMode;

constexpr double kRate = 48000.0;
// One callback of four 100 ms blocks: enough for a momentary reading.
constexpr std::int32_t kFourBlocks = 19200;

float normalizedMode(Mode m) {
    return normalizedFromPlain(ParamTransport, static_cast<float>(m));
}

// A host whose transport the test moves. It answers audioMasterGetTime with
// its time info, or with 0 while `hasTransport` is false.
struct TransportHost {
    Instance host;
    VstTimeInfo info{};
    bool hasTransport = true;
    int asks = 0;
    double phase = 0.0;

    explicit TransportHost(Mode mode) {
        host.answer = [this](const testhost::HostCall& call) -> VstIntPtr {
            if (call.opcode != audioMasterGetTime) return 0;
            ++asks;
            EXPECT_EQ(call.value, 0);
            return hasTransport ? reinterpret_cast<VstIntPtr>(&info) : 0;
        };
        host.setSampleRate(static_cast<float>(kRate));
        info.sampleRate = kRate;
        info.tempo = 120.0;
        info.timeSigNumerator = 4;
        info.timeSigDenominator = 4;
        host.set(ParamTransport, normalizedMode(mode));
    }

    void play(bool playing) {
        info.flags = kVstTransportChanged | (playing ? kVstTransportPlaying : 0);
    }
    bool playing() const { return (info.flags & kVstTransportPlaying) != 0; }

    // `seconds` of a 1 kHz sine at `dbfs` on both channels, in callbacks of
    // `block` frames; the position moves on while playing.
    void run(double seconds, double dbfs, std::int32_t block = 512, bool accumulate = false) {
        const double amplitude = std::pow(10.0, dbfs / 20.0);
        const auto total = static_cast<std::int32_t>(std::lround(seconds * kRate));
        std::vector<float> l(static_cast<std::size_t>(block)), r(l.size()), ol(l.size()),
            orr(l.size());
        for (std::int32_t done = 0; done < total; done += block) {
            const std::int32_t n = std::min(block, total - done);
            for (std::int32_t k = 0; k < n; ++k) {
                l[static_cast<std::size_t>(k)] = static_cast<float>(amplitude * std::sin(phase));
                phase += 6.283185307179586 * 1000.0 / kRate;
            }
            r = l;
            if (accumulate) {
                host.processAccumulating(l.data(), r.data(), ol.data(), orr.data(), n);
            } else {
                host.processReplacing(l.data(), r.data(), ol.data(), orr.data(), n);
            }
            if (playing()) info.samplePos += n;
            info.flags &= ~kVstTransportChanged;
        }
    }

    std::string time() { return host.display(ParamTime); }
    float integrated() { return host.plain(ParamIntegrated); }
    float momentaryMax() { return host.plain(ParamMomentaryMax); }
};

TEST(TransportControl, IsAnAutomatableListThatStartsFree) {
    Instance host;
    EXPECT_EQ(host.name(ParamTransport), "Transport");
    EXPECT_EQ(host.label(ParamTransport), "");
    EXPECT_EQ(host.display(ParamTransport), "Free");
    EXPECT_EQ(host.get(ParamTransport), 0.0f);
    EXPECT_EQ(host.dispatch(effCanBeAutomated, ParamTransport), 1);
    const struct {
        float value;
        const char* text;
    } items[] = {{0.5f, "Reset on play"}, {1.0f, "While playing"}, {0.2f, "Free"}};
    for (const auto& item : items) {
        host.set(ParamTransport, item.value);
        EXPECT_EQ(host.display(ParamTransport), item.text) << item.value;
    }
}

// Free is the behaviour without the control: the host is never asked, and
// its transport starts change nothing.
TEST(Transport, FreeNeverAsksTheHost) {
    TransportHost t(Mode::Free);
    t.run(1.0, -20.0);
    t.play(true);
    t.run(1.0, -20.0);
    t.play(false);
    t.run(0.5, -20.0);
    t.play(true);
    t.run(0.5, -20.0);
    EXPECT_EQ(t.asks, 0);
    EXPECT_EQ(t.time(), "00:00:03");
}

// Reset on play: each start (stopped -> playing) restarts the measurement
// in the callback that first sees it, before that callback's frames are
// measured; stopping and jumps while playing change nothing.
TEST(Transport, ResetOnPlayRestartsAtEveryStart) {
    for (const bool accumulate : {false, true}) {
        SCOPED_TRACE(accumulate ? "process" : "processReplacing");
        TransportHost t(Mode::ResetOnPlay);
        t.run(2.0, -10.0);  // stopped: measured as usual
        EXPECT_EQ(t.time(), "00:00:02");

        t.play(true);
        t.run(0.4, -30.0, kFourBlocks, accumulate);  // the start, one callback
        EXPECT_NEAR(t.integrated(), -30.0f, 0.1f);
        EXPECT_NEAR(t.momentaryMax(), -30.0f, 0.1f);
        t.run(1.6, -30.0);
        EXPECT_EQ(t.time(), "00:00:02");

        // Jumps while playing: back to the start, and a loop wrapping.
        t.info.samplePos = 0.0;
        t.info.flags |= kVstTransportChanged;
        t.run(0.5, -30.0);
        t.info.flags |= kVstTransportChanged | kVstTransportCycleActive;
        t.info.samplePos = 1000.0;
        t.run(0.5, -30.0);
        EXPECT_EQ(t.time(), "00:00:03");

        t.play(false);  // stop: still measuring
        t.run(1.0, -20.0);
        EXPECT_EQ(t.time(), "00:00:04");
        EXPECT_NEAR(t.momentaryMax(), -20.0f, 0.1f);

        t.play(true);  // start again
        t.run(0.4, -30.0, kFourBlocks, accumulate);
        EXPECT_NEAR(t.momentaryMax(), -30.0f, 0.1f);
        EXPECT_EQ(t.time(), "00:00:00");
    }
}

// While playing: as Reset on play, and nothing is measured while stopped.
TEST(Transport, WhilePlayingMeasuresOnlyWhileTheTransportPlays) {
    TransportHost t(Mode::WhilePlaying);
    t.run(2.0, -10.0);
    EXPECT_EQ(t.time(), "00:00:00");
    EXPECT_EQ(t.host.display(ParamIntegrated), "-inf LUFS");

    t.play(true);
    t.run(2.0, -20.0);
    EXPECT_EQ(t.time(), "00:00:02");
    EXPECT_NEAR(t.integrated(), -20.0f, 0.1f);

    t.play(false);
    t.run(2.0, -10.0);
    EXPECT_EQ(t.time(), "00:00:02");
    EXPECT_NEAR(t.integrated(), -20.0f, 0.1f);

    t.play(true);
    t.run(1.0, -30.0);
    EXPECT_EQ(t.time(), "00:00:01");
    EXPECT_NEAR(t.integrated(), -30.0f, 0.1f);
}

// A transport that already plays when the plug-in first asks has not
// started: the measurement runs on from the first callback.
TEST(Transport, PlayingFromTheFirstCallbackIsNoStart) {
    for (const Mode mode : {Mode::ResetOnPlay, Mode::WhilePlaying}) {
        TransportHost t(mode);
        t.play(true);
        t.run(2.0, -20.0);
        EXPECT_EQ(t.time(), "00:00:02");
    }
    // Nor is choosing a mode while the transport plays.
    TransportHost t(Mode::Free);
    t.play(true);
    t.run(2.0, -20.0);
    t.host.set(ParamTransport, normalizedMode(Mode::ResetOnPlay));
    t.run(1.0, -20.0);
    EXPECT_EQ(t.time(), "00:00:03");
}

// A host that answers 0 has no transport: both modes behave as Free, and the
// status line says so once.
TEST(Transport, HostWithoutTransportBehavesAsFreeAndSaysSoOnce) {
    for (const Mode mode : {Mode::ResetOnPlay, Mode::WhilePlaying}) {
        TransportHost t(mode);
        t.hasTransport = false;
        t.run(0.1, -20.0);
        EXPECT_EQ(t.host.display(ParamStatus), "Host has no transport");
        int shown = 0;
        for (int second = 0; second < 6; ++second) {
            for (int k = 0; k < 10; ++k) {
                t.run(0.1, -20.0);
                if (t.host.display(ParamStatus) == "Host has no transport") ++shown;
            }
        }
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, 40);  // it gives way to the usual line
        EXPECT_EQ(t.host.display(ParamStatus), "Turned up 6.0 dB") << static_cast<int>(mode);
        EXPECT_EQ(t.time(), "00:00:06");
        EXPECT_GE(t.asks, 60);
    }
    // Without a host callback there is nobody to ask, with the same result.
    Instance host(false);
    host.set(ParamTransport, normalizedMode(Mode::WhilePlaying));
    host.feed(testhost::sine(1000.0, 0.1, 44100.0, 2.0), testhost::sine(1000.0, 0.1, 44100.0, 2.0));
    EXPECT_EQ(host.display(ParamTime), "00:00:02");
}

// Reset and Pause pressed while the transport plays act as they always do.
TEST(Transport, ResetAndPauseWhileTheTransportPlays) {
    for (const Mode mode : {Mode::ResetOnPlay, Mode::WhilePlaying}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TransportHost t(mode);
        t.play(true);
        t.run(2.0, -20.0);
        t.host.set(ParamReset, 1.0f);
        t.run(1.0, -20.0);
        EXPECT_EQ(t.time(), "00:00:01");

        t.host.set(ParamPause, 1.0f);
        t.run(1.0, -10.0);
        EXPECT_EQ(t.time(), "00:00:01");
        EXPECT_EQ(t.host.display(ParamStatus), "Paused");
        t.host.set(ParamPause, 0.0f);
        t.run(1.0, -20.0);
        EXPECT_EQ(t.time(), "00:00:02");
        EXPECT_NEAR(t.momentaryMax(), -20.0f, 0.1f);
    }
}

// One question per audio callback, however the callback is made.
TEST(Transport, TheHostIsAskedOncePerCallback) {
    TransportHost t(Mode::ResetOnPlay);
    t.run(0.1, -20.0, 480);        // 10 callbacks
    t.run(0.1, -20.0, 600, true);  // 8 accumulating callbacks of 1 to 3 chunks
    t.host.emptyCallback();        // 1
    EXPECT_EQ(t.asks, 10 + 8 + 1);
}

}  // namespace

namespace {

bool saysNoTransport(TransportHost& t) {
    return t.host.display(ParamStatus) == "Host has no transport";
}

// A host that has a transport may miss one answer (0 from audioMasterGetTime)
// now and then: the play state seen before stands, a start that comes with
// the next answer still restarts the measurement, and Status never says the
// host has no transport.
TEST(Transport, AMissingAnswerFromAHostWithATransportForgetsNothing) {
    for (const Mode mode : {Mode::ResetOnPlay, Mode::WhilePlaying}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TransportHost t(mode);
        bool noticed = false;
        t.play(mode == Mode::ResetOnPlay ? false : true);
        for (int k = 0; k < 50; ++k) {
            t.run(0.1, -20.0);
            noticed = noticed || saysNoTransport(t);
        }
        // The callback in which the transport starts gets no answer.
        t.play(false);
        t.run(0.1, -20.0);
        t.hasTransport = false;
        t.play(true);
        t.run(512.0 / kRate, -20.0);
        noticed = noticed || saysNoTransport(t);
        t.hasTransport = true;
        t.info.flags |= kVstTransportChanged;
        for (int k = 0; k < 10; ++k) {
            t.run(0.1, -20.0);
            noticed = noticed || saysNoTransport(t);
        }
        EXPECT_EQ(t.time(), "00:00:01");
        EXPECT_FALSE(noticed);
    }
}

// Missed answers count from the last answer only: a host that misses them
// again and again, each time for less than a second, with the same answer
// between, keeps its transport and its play state.
TEST(Transport, RepeatedShortGapsInTheAnswersForgetNothing) {
    for (const Mode mode : {Mode::ResetOnPlay, Mode::WhilePlaying}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TransportHost t(mode);
        t.play(true);
        t.run(1.0, -20.0);
        bool noticed = false;
        for (int k = 0; k < 5; ++k) {
            t.hasTransport = false;
            t.run(0.6, -20.0);
            t.hasTransport = true;
            t.run(512.0 / kRate, -20.0);
            noticed = noticed || saysNoTransport(t);
        }
        EXPECT_FALSE(noticed);
        EXPECT_EQ(t.time(), "00:00:04");
    }
}

// Under "While playing" with the transport stopped nothing is measured, and
// Status says that the meter waits for the transport rather than
// "Measuring...".
TEST(Transport, WhilePlayingWithTheTransportStoppedSaysItWaits) {
    TransportHost t(Mode::WhilePlaying);
    t.run(1.0, -20.0);
    EXPECT_EQ(t.host.display(ParamStatus), "Waiting for playback");
    t.play(true);
    t.run(1.0, -20.0);
    EXPECT_EQ(t.host.display(ParamStatus), "Measuring...");
    t.run(3.0, -20.0);
    EXPECT_EQ(t.host.display(ParamStatus), "Turned up 6.0 dB");
    // Stopped after a measurement: the verdict on what was measured stands.
    t.play(false);
    t.run(1.0, -20.0);
    EXPECT_EQ(t.host.display(ParamStatus), "Turned up 6.0 dB");
    // Paused says so first.
    t.host.set(ParamReset, 1.0f);
    t.host.set(ParamPause, 1.0f);
    t.run(0.5, -20.0);
    EXPECT_EQ(t.host.display(ParamStatus), "Paused");
    t.host.set(ParamPause, 0.0f);
    t.run(0.5, -20.0);
    EXPECT_EQ(t.host.display(ParamStatus), "Waiting for playback");
    // Reset on play measures while stopped: "Measuring...".
    t.host.set(ParamTransport, normalizedMode(Mode::ResetOnPlay));
    t.run(0.5, -20.0);
    EXPECT_EQ(t.host.display(ParamStatus), "Measuring...");
}

// A host without a transport is told so once for each choice of a mode that
// follows the transport: switching from "Reset on play" to "While playing"
// is a new choice, as is coming back from "Free".
TEST(Transport, TheNoTransportNoticeComesOnceForEachChoiceOfMode) {
    TransportHost t(Mode::ResetOnPlay);
    t.hasTransport = false;
    const auto noticeOnce = [&t] {
        t.run(0.1, -20.0);
        EXPECT_TRUE(saysNoTransport(t));
        t.run(5.0, -20.0);
        EXPECT_FALSE(saysNoTransport(t));
    };
    noticeOnce();
    t.host.set(ParamTransport, normalizedMode(Mode::WhilePlaying));
    noticeOnce();
    t.host.set(ParamTransport, normalizedMode(Mode::ResetOnPlay));
    noticeOnce();
    t.host.set(ParamTransport, normalizedMode(Mode::Free));
    t.run(0.5, -20.0);
    EXPECT_FALSE(saysNoTransport(t));
    t.host.set(ParamTransport, normalizedMode(Mode::WhilePlaying));
    noticeOnce();
}

// A host that stops answering for good (longer than a second) has no
// transport from then on: the mode behaves as Free and Status says so.
TEST(Transport, AHostThatStopsAnsweringForGoodHasNoTransport) {
    TransportHost t(Mode::WhilePlaying);
    t.play(false);
    t.run(1.0, -20.0);
    EXPECT_EQ(t.time(), "00:00:00");
    t.hasTransport = false;
    bool noticed = false;
    for (int k = 0; k < 30; ++k) {
        t.run(0.1, -20.0);
        noticed = noticed || saysNoTransport(t);
    }
    EXPECT_TRUE(noticed);
    EXPECT_EQ(t.time(), "00:00:02");  // measured as Free after a second
}

}  // namespace
