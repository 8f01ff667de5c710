// End of stream: a host that stops processing (mains off or stop process)
// gets the last frames counted. The next callback, with or without frames,
// reads the true peak's look-ahead against silence and publishes once; the
// loudness takes no sample from it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "orlavex_params.h"
#include "vst_host.h"

using testhost::Instance;
using namespace orlavex;

namespace {

// Outputs that depend on the loudness alone, not on the true peak.
bool loudnessOnly(int index) {
    return index >= ParamMomentary && index != ParamTruePeak && index != ParamTpHeadroom &&
           index != ParamTpOver && index != ParamTpStatus && index != ParamPlr &&
           index != ParamPsr && index != ParamBlockTruePeak;
}

float truePeakDb(Instance& host) {
    return host.plain(ParamTruePeak);
}

TEST(EndOfStream, PeakInTheLastFramesIsReadAfterTheHostStops) {
    const double peak = 0.85;  // under Spotify's -1 dBTP
    const double peakDb = 20.0 * std::log10(peak);
    for (const float rate : {44100.0f, 48000.0f}) {
        for (const std::size_t lastFrames : {1u, 5u, 50u, 4799u}) {
            for (const std::int32_t opcode : {effMainsChanged, effStopProcess}) {
                SCOPED_TRACE(testing::Message() << rate << " Hz, peak in the last " << lastFrames
                                                << " frames, opcode " << opcode);
                // The stream ends one frame short of closing a 100 ms block.
                const std::size_t block = static_cast<std::size_t>(rate / 10.0f);
                std::vector<float> tone = testhost::sine(997.0, 0.2, rate, 5.0);
                tone.resize(tone.size() + block - 1, 0.01f);
                tone[tone.size() - lastFrames] = static_cast<float>(peak);
                Instance host;
                host.setSampleRate(rate);
                host.feed(tone, tone, 4096);
                std::vector<float> before;
                for (int i = 0; i < kParamCount; ++i) before.push_back(host.get(i));
                if (lastFrames <= 50) {  // within the last callback, which closes no block
                    EXPECT_LT(truePeakDb(host), peakDb - 1.0) << "read before the stop";
                }

                host.dispatch(opcode, 0, 0);
                host.emptyCallback();
                EXPECT_GE(truePeakDb(host), peakDb - 1e-3);
                EXPECT_LT(truePeakDb(host), peakDb + 0.5);
                // The peak lies in the last, partial block: PSR counts it too.
                EXPECT_NEAR(host.plain(ParamPsr), truePeakDb(host) - host.plain(ParamShortTerm),
                            0.01f);
                EXPECT_NE(host.display(ParamTpStatus).find("headroom"), std::string::npos);
                for (int i = 0; i < kParamCount; ++i) {
                    if (loudnessOnly(i)) {
                        EXPECT_EQ(host.get(i), before[std::size_t(i)]) << i;
                    }
                }
            }
        }
    }
}

// A stream that goes on after a stop and a start measures its loudness as if
// it had never stopped; the tail the stop read against silence is dropped
// once more audio shows it was not the end, and the stop is a break: no
// point whose window spans it counts, so the true peak reads at most what
// the unbroken stream does.
TEST(EndOfStream, StreamThatGoesOnKeepsItsLoudness) {
    const float rate = 48000.0f;
    const std::vector<float> a = testhost::sine(997.0, 0.3, rate, 2.37);
    const std::vector<float> b = testhost::sine(440.0, 0.1, rate, 3.81);
    Instance stopped, whole;
    stopped.setSampleRate(rate);
    whole.setSampleRate(rate);
    stopped.feed(a, a, 1000);
    stopped.dispatch(effStopProcess);
    stopped.dispatch(effMainsChanged, 0, 0);
    stopped.dispatch(effMainsChanged, 0, 1);
    stopped.feed(b, b, 1000);
    whole.feed(testhost::concat(a, b), testhost::concat(a, b), 1000);
    for (int i = ParamMomentary; i < kParamCount; ++i) {
        if (loudnessOnly(i)) {
            EXPECT_EQ(stopped.get(i), whole.get(i)) << i;
        }
    }
    EXPECT_LE(truePeakDb(stopped), truePeakDb(whole));
    EXPECT_GE(truePeakDb(stopped), truePeakDb(whole) - 0.05f);
}

// Stop requests without audio, repeated or with a reset pending, flush
// nothing and publish the empty measurement once.
TEST(EndOfStream, StopWithoutAudioIsHarmless) {
    Instance host;
    host.dispatch(effStopProcess);
    host.dispatch(effStopProcess);
    host.set(ParamReset, 1.0f);
    host.clearCalls();
    host.emptyCallback();
    EXPECT_FALSE(host.automatedIndices().empty());
    EXPECT_EQ(host.display(ParamTruePeak).rfind("-inf", 0), 0u);
    EXPECT_EQ(host.display(ParamIntegrated).rfind("-inf", 0), 0u);
    host.clearCalls();
    host.emptyCallback();
    EXPECT_TRUE(host.automatedIndices().empty());
}

}  // namespace
