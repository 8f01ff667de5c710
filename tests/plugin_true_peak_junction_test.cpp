// No peak the signal never had at a junction of the stream the plug-in sees.
// A steady 100 Hz sine at -1.5 dBTP is broken at an unlucky phase (13 places
// across one period) by a pause, a reset during a pause, the host switching
// the plug-in off and on, or stopping and starting it, with or without audio
// lost in between (a quarter period past whole periods, so the sine jumps):
// the True Peak reads the sine's -1.5 dBTP every time.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "orlavex_params.h"
#include "vst_host.h"

using testhost::Instance;
using namespace orlavex;

namespace {

constexpr float kRate = 48000.0f;

enum class Junction { Pause, ResetInPause, MainsOffOn, StopStart };

void feedRange(Instance& host, const std::vector<float>& x, std::size_t from, std::size_t to) {
    const std::vector<float> part(x.begin() + static_cast<long>(from),
                                  x.begin() + static_cast<long>(to));
    host.feed(part, part);
}

TEST(TruePeakJunction, SteadySineReadsItsOwnPeakAcrossEveryJunction) {
    const double amplitude = std::pow(10.0, -1.5 / 20.0);
    const std::vector<float> x = testhost::sine(100.0, amplitude, kRate, 3.0);
    Instance whole;
    whole.setSampleRate(kRate);
    whole.feed(x, x);
    const float steady = whole.plain(ParamTruePeak);
    ASSERT_NEAR(steady, -1.5f, 0.01f);

    const struct {
        const char* name;
        Junction how;
        double lostSeconds;
    } cases[] = {
        {"pause", Junction::Pause, 0.5025},
        {"reset in a pause", Junction::ResetInPause, 0.5025},
        {"mains off and on", Junction::MainsOffOn, 0.0},
        {"mains off and on, audio lost", Junction::MainsOffOn, 0.5025},
        {"stop and start", Junction::StopStart, 0.0},
        {"stop and start, audio lost", Junction::StopStart, 0.5025},
    };
    const std::size_t period = static_cast<std::size_t>(kRate / 100.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t lost = static_cast<std::size_t>(c.lostSeconds * kRate);
        float worst = -100.0f;
        for (std::size_t at = 2 * period; at < 3 * period; at += 37) {
            Instance host;
            host.setSampleRate(kRate);
            feedRange(host, x, 0, at);
            switch (c.how) {
                case Junction::Pause:
                case Junction::ResetInPause:
                    host.set(ParamPause, 1.0f);
                    feedRange(host, x, at, at + lost);  // not measured
                    if (c.how == Junction::ResetInPause) {
                        host.set(ParamReset, 1.0f);
                        host.emptyCallback();
                    }
                    host.set(ParamPause, 0.0f);
                    break;
                case Junction::MainsOffOn:
                    host.dispatch(effMainsChanged, 0, 0);
                    host.emptyCallback();
                    host.dispatch(effMainsChanged, 0, 1);
                    break;
                case Junction::StopStart:
                    host.dispatch(effStopProcess);
                    host.emptyCallback();
                    host.dispatch(effStartProcess);
                    break;
            }
            feedRange(host, x, at + lost, x.size());
            const float read = host.plain(ParamTruePeak);
            if (read > worst) worst = read;
            EXPECT_GE(read, steady - 0.05f) << "junction at frame " << at;
        }
        EXPECT_LE(worst, steady + 0.005f);
    }
}

}  // namespace
