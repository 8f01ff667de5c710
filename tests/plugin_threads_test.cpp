// Hosts that call from more than one thread: a GUI and an automation thread
// reading texts at once, a control thread changing the sample rate, the
// program and pressing Reset while audio runs, and a Reset pressed on a
// second control thread while the first announces. Run under
// ThreadSanitizer these show that nothing is shared unsynchronised; the
// checks show that no text tears, nothing freezes and no press is lost.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "test_signals.h"
#include "vst_host.h"

using testhost::Instance;

namespace {

constexpr int kIntegrated = orlavex::ParamIntegrated;
constexpr int kStatus = orlavex::ParamStatus;
constexpr int kTpStatus = orlavex::ParamTpStatus;

const std::regex kStatusLine(
    R"(Paused|Measuring\.\.\.|Not normalized: plays as is|On target|)"
    R"(\d+\.\d LU (above|below) target|Turned (down|up) \d+\.\d dB|Plays \d+\.\d dB quieter)");
const std::regex kPeakLine(
    R"(True peak --|Peaks OK, \d+\.\d dB headroom|Loud master: peaks \d+\.\d over -2|)"
    R"(Peaks over ceiling by \d+\.\d dB)");

// Two threads read both lines (and a value) at once, while the audio thread
// measures and a control thread keeps changing the rate, the program and
// pressing Reset. Afterwards the lines are live and the readings right.
TEST(Threads, ReadersWritersAndRateChangesWhileAudioRuns) {
    Instance host;
    std::atomic<bool> controlDone{false}, stop{false};
    std::atomic<long> bad{0}, reads{0};

    auto reader = [&] {
        while (!stop.load()) {
            const std::string status = host.display(kStatus);
            const std::string peak = host.display(kTpStatus);
            if (!std::regex_match(status, kStatusLine)) bad.fetch_add(1);
            if (!std::regex_match(peak, kPeakLine)) bad.fetch_add(1);
            (void)host.get(kIntegrated);
            reads.fetch_add(1);
        }
    };
    std::thread readers[] = {std::thread(reader), std::thread(reader)};

    std::thread control([&] {
        const float rates[] = {44100.0f, 48000.0f, 96000.0f};
        for (int i = 0; i < 600; ++i) {
            host.setSampleRate(rates[i % 3]);
            host.dispatch(effSetProgram, 0, i % 17);
            host.set(5, 1.0f);  // Reset
            host.set(5, 0.0f);
            host.set(2, static_cast<float>(i % 7) / 6.0f);  // TP Ceiling
            std::this_thread::yield();
        }
        controlDone.store(true);
    });

    // The audio thread (this one): a loud tone with peaks, so that the lines
    // keep changing, in callbacks of changing sizes.
    std::vector<float> l(2048), r(2048), ol(2048), orr(2048);
    double phase = 0.0;
    for (int call = 0; !controlDone.load() || call < 200; ++call) {
        const std::int32_t n = 64 + (call * 97) % 1984;
        for (std::int32_t k = 0; k < n; ++k) {
            phase += 6.283185307179586 * 997.0 / 48000.0;
            l[static_cast<std::size_t>(k)] = static_cast<float>(0.9 * std::sin(phase));
            r[static_cast<std::size_t>(k)] = l[static_cast<std::size_t>(k)];
        }
        host.processReplacing(l.data(), r.data(), ol.data(), orr.data(), n);
        if (call % 64 == 0) host.clearCalls();
    }
    control.join();
    while (reads.load() < 100) std::this_thread::yield();
    stop.store(true);
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);

    // Live afterwards: a reset shows "Measuring...", a -20 LUFS tone on
    // Spotify is then judged and read right.
    host.setSampleRate(48000.0f);
    host.dispatch(effSetProgram, 0, 0);
    host.emptyCallback();
    EXPECT_EQ(host.display(kStatus), "Measuring...");
    EXPECT_EQ(host.display(kTpStatus), "True peak --");
    const auto tone = testhost::sine(997.0, 0.1, 48000.0, 4.0);
    host.feed(tone, tone, 512);
    EXPECT_EQ(host.display(kStatus), "Turned up 6.0 dB");
    EXPECT_EQ(host.display(kTpStatus).rfind("Peaks OK, ", 0), 0u) << host.display(kTpStatus);
    EXPECT_EQ(host.display(kIntegrated), "-20.0 LUFS");
}

// A Reset pressed on one control thread while another keeps changing
// programs (and so keeps announcing) acts every time: the button falls back
// at once instead of staying held.
TEST(Threads, ResetOnASecondControlThreadIsNeverLost) {
    Instance host;
    std::atomic<bool> stop{false};
    std::thread programs([&] {
        for (int i = 0; !stop.load(); ++i) host.dispatch(effSetProgram, 0, i % 17);
    });
    int lost = 0;
    for (int press = 0; press < 2000; ++press) {
        host.set(5, 1.0f);
        if (host.get(5) != 0.0f) ++lost;
        host.set(5, 0.0f);
        if (press % 64 == 0) host.clearCalls();
    }
    stop.store(true);
    programs.join();
    EXPECT_EQ(lost, 0);
}

// A rate change that arrives while processReplacing holds the measurement
// (here from inside the callback: the host answers the transport question
// with effSetSampleRate) cannot act at once; the next callback carries it out
// before it measures: everything measured before is cleared and the new
// rate is the one measured at.
TEST(Threads, RateChangeDuringACallbackIsCarriedOutByTheNext) {
    Instance host;
    host.setSampleRate(48000.0f);
    host.set(orlavex::ParamTransport, 0.5f);  // Reset on play: the host is asked each callback
    const std::vector<float> tone = testsignals::sine(997.0, 0.25, 48000.0, 2.0);
    host.feed(tone, tone);
    ASSERT_EQ(host.plain(orlavex::ParamTime), 2.0f);
    bool armed = true;
    host.onCall = [&](Instance& h, const testhost::HostCall& call) {
        if (!armed || call.opcode != audioMasterGetTime) return;
        armed = false;
        h.dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    };
    std::vector<float> more = testsignals::sine(997.0, 0.25, 48000.0, 0.1);
    std::vector<float> out(more.size());
    host.processReplacing(more.data(), more.data(), out.data(), out.data(),
                          static_cast<std::int32_t>(more.size()));
    ASSERT_FALSE(armed);
    // Not during the callback that held the measurement.
    EXPECT_GE(host.plain(orlavex::ParamTime), 2.0f);
    // One second at 96 kHz: 96000 frames, measured from zero.
    const std::vector<float> second = testsignals::sine(997.0, 0.25, 96000.0, 1.0);
    std::vector<float> sink(second.size());
    host.processReplacing(const_cast<float*>(second.data()), const_cast<float*>(second.data()),
                          sink.data(), sink.data(), static_cast<std::int32_t>(second.size()));
    EXPECT_EQ(host.plain(orlavex::ParamTime), 1.0f);
}

}  // namespace
