// Whole-surface concurrency: while the audio thread processes programme
// material, the control thread keeps using every control-side entry point
// (parameters, texts, programs, Reset and Pause). Run under ThreadSanitizer
// this shows the two threads share nothing unsynchronised; afterwards the
// instance must measure a known tone exactly as a fresh one does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "vst_host.h"

using testhost::Instance;

namespace {

constexpr double kRate = 44100.0;

// Deterministic pseudo-random numbers, one generator per thread.
using testsignals::Lcg;

float hostileValue(Lcg& r) {
    switch (r.below(8)) {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return std::numeric_limits<float>::infinity();
        case 2:
            return -1.0f;
        case 3:
            return 2.0f;
        case 4:
            return std::numeric_limits<float>::denorm_min();
        default:
            return static_cast<float>(r.below(1001)) / 1000.0f;
    }
}

bool printable(const std::string& s) {
    if (s.size() >= 32) return false;
    for (char c : s) {
        if (c < 32 || c > 126) return false;
    }
    return true;
}

void controlThread(Instance& host, const std::atomic<bool>& stop, std::atomic<long>& badTexts,
                   std::atomic<long>& operations) {
    Lcg r{7};
    char text[64];
    while (!stop.load()) {
        const std::int32_t index = r.below(86) - 2;  // -2 .. 83
        switch (r.below(12)) {
            case 0:
                host.set(index, hostileValue(r));
                break;
            case 1:
                (void)host.get(index);
                break;
            case 2:
            case 3:
                if (!printable(host.display(index))) badTexts.fetch_add(1);
                if (!printable(host.display(18 + r.below(2)))) badTexts.fetch_add(1);
                break;
            case 4:
                (void)host.name(index);
                (void)host.label(index);
                break;
            case 5:
                host.dispatch(effSetProgram, 0, r.below(19) - 1);
                break;
            case 6:
                (void)host.dispatch(effGetProgram);
                host.dispatch(effGetProgramName, 0, 0, text);
                host.dispatch(effGetProgramNameIndexed, r.below(19) - 1, 0, text);
                break;
            case 7:
                host.set(5, 1.0f);  // Reset
                host.set(5, 0.0f);
                break;
            case 8:
                host.set(6, r.below(2) == 0 ? 1.0f : 0.0f);  // Pause
                break;
            case 9:
                host.set(3 + r.below(2), 1.0f);  // Prev / Next Platform
                break;
            case 10:
                host.set(1 + r.below(2), hostileValue(r));  // Target, TP Ceiling
                break;
            default:
                (void)host.dispatch(effCanBeAutomated, index);
                host.dispatch(effGetEffectName, 0, 0, text);
                break;
        }
        operations.fetch_add(1, std::memory_order_relaxed);
    }
}

TEST(Stress, ControlThreadHammersWhileAudioRuns) {
    Instance host;
    std::atomic<bool> stop{false};
    std::atomic<long> badTexts{0}, operations{0};
    std::thread control(controlThread, std::ref(host), std::cref(stop), std::ref(badTexts),
                        std::ref(operations));

    // Audio thread (this one): tone bursts and noise at changing levels, in
    // callbacks of changing sizes, replacing and accumulating.
    Lcg r{3};
    std::vector<float> inL(4096), inR(4096), outL(4096), outR(4096);
    double phase = 0.0;
    long callbacks = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        const std::int32_t n = r.below(4097);
        const double level = std::pow(10.0, -static_cast<double>(r.below(60)) / 20.0);
        for (std::int32_t k = 0; k < n; ++k) {
            phase += testsignals::kTwoPi * 997.0 / kRate;
            const double noise = static_cast<double>(r.below(2001) - 1000) / 1000.0;
            inL[static_cast<std::size_t>(k)] = static_cast<float>(level * std::sin(phase));
            inR[static_cast<std::size_t>(k)] = static_cast<float>(level * 0.5 * noise);
        }
        if (r.below(4) == 0) {
            host.processAccumulating(inL.data(), inR.data(), outL.data(), outR.data(), n);
        } else {
            host.processReplacing(inL.data(), inR.data(), outL.data(), outR.data(), n);
        }
        if (++callbacks % 64 == 0) host.clearCalls();
    }
    stop.store(true);
    control.join();
    EXPECT_EQ(badTexts.load(), 0);
    EXPECT_GT(operations.load(), 1000);
    EXPECT_GT(callbacks, 100);

    // Afterwards: measuring, reset, and a 997 Hz tone at amplitude 0.1 on both
    // channels reads -20.0 LUFS.
    host.set(6, 0.0f);
    host.set(5, 0.0f);
    host.set(5, 1.0f);
    const auto tone = testhost::sine(997.0, 0.1, kRate, 10.0);
    host.feed(tone, tone, 512);
    EXPECT_NEAR(host.plain(orlavex::ParamIntegrated), -20.0f, 0.01f);
    EXPECT_EQ(host.display(9), "-20.0 LUFS");
    EXPECT_EQ(host.display(7), "-20.0 LUFS");
    EXPECT_EQ(host.display(14), "00:00:10");
}

}  // namespace
