// Real-time safety of the audio callbacks: over a long programme with block
// closes, publishing, history points, status-line changes, pauses, platform
// changes, resets and a transport that starts and stops, no audio callback
// calls an allocation, locking, sleeping or I/O function (see
// rt_interpose.cpp for the list).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "rt_interpose.h"
#include "vst_host.h"
#include "vst_time_info.h"

namespace {

constexpr double kRate = 44100.0;
using testsignals::kTwoPi;

std::atomic<long> hostCalls{0};
std::atomic<long> timeQueries{0};
// The host's transport, answered to audioMasterGetTime unless `noTransport`.
VstTimeInfo hostTime{};
bool noTransport = false;

// A host callback that does nothing but tell the time: what a host does here
// is its own affair, so it runs outside the audio region.
VstIntPtr quietHost(AEffect*, std::int32_t opcode, std::int32_t, VstIntPtr, void*, float) {
    rt::HostCodeScope host;
    hostCalls.fetch_add(1, std::memory_order_relaxed);
    if (opcode != audioMasterGetTime) return 0;
    timeQueries.fetch_add(1, std::memory_order_relaxed);
    return noTransport ? 0 : reinterpret_cast<VstIntPtr>(&hostTime);
}

float transportMode(orlavex::TransportMode mode) {
    return orlavex::normalizedFromPlain(orlavex::ParamTransport, static_cast<float>(mode));
}

void playing(bool on) {
    hostTime.flags = kVstTransportChanged | (on ? kVstTransportPlaying : 0);
}

struct Plugin {
    AEffect* effect = testhost::entryPoint()(&quietHost);
    ~Plugin() { effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f); }
    void set(std::int32_t i, float v) { effect->setParameter(effect, i, v); }
    float get(std::int32_t i) { return effect->getParameter(effect, i); }
    std::string display(std::int32_t i) {
        char text[64] = {};
        effect->dispatcher(effect, effGetParamDisplay, i, 0, text, 0.0f);
        return text;
    }
};

// One stretch of programme: a 997 Hz tone (amplitude 0 for silence) fed in
// callbacks of `frames` frames, replacing or accumulating in turn.
struct Segment {
    double seconds;
    double amplitude;
    std::int32_t frames;
};

class Feeder {
  public:
    explicit Feeder(Plugin& plugin) : plugin_(plugin) {}

    void run(const Segment& s) {
        const long total = std::lround(s.seconds * kRate);
        for (long done = 0; done < total;) {
            const std::int32_t n =
                static_cast<std::int32_t>(std::min<long>(s.frames, total - done));
            for (std::int32_t k = 0; k < n; ++k) {
                const float x = static_cast<float>(s.amplitude * std::sin(phase_));
                phase_ += kTwoPi * 997.0 / kRate;
                inL_[static_cast<std::size_t>(k)] = x;
                inR_[static_cast<std::size_t>(k)] = x;
            }
            callback(n);
            done += n;
        }
    }

    // One audio callback, the only code inside the audio region.
    void callback(std::int32_t n) {
        float* in[2] = {inL_.data(), inR_.data()};
        float* out[2] = {outL_.data(), outR_.data()};
        const bool accumulate = (count_++ % 3) == 2;
        {
            rt::AudioCallbackScope audio;
            if (accumulate) {
                plugin_.effect->process(plugin_.effect, in, out, n);
            } else {
                plugin_.effect->processReplacing(plugin_.effect, in, out, n);
            }
        }
        statusLines.insert(plugin_.display(orlavex::ParamStatus));
        peakLines.insert(plugin_.display(orlavex::ParamTpStatus));
        historyValues.insert(plugin_.get(orlavex::ParamHistoryLast));
    }

    std::set<std::string> statusLines;
    std::set<std::string> peakLines;
    std::set<float> historyValues;

  private:
    Plugin& plugin_;
    double phase_ = 0.0;
    long count_ = 0;
    std::vector<float> inL_ = std::vector<float>(8192), inR_ = inL_, outL_ = inL_, outR_ = inL_;
};

TEST(RealTime, InterpositionReachesThePlugin) {
    // Creation allocates the instance: seen here, the interposer works for
    // calls made from inside the dlopened library.
    AEffect* effect = nullptr;
    rt::clearViolations();
    {
        rt::AudioCallbackScope pretend;
        effect = testhost::entryPoint()(&quietHost);
    }
    const std::string names = rt::violationNames();
    rt::clearViolations();
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(names.find("calloc"), std::string::npos) << names;
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST(RealTime, LongProgrammeNeitherAllocatesNorLocks) {
    Plugin plugin;
    Feeder feed(plugin);
    rt::clearViolations();
    hostCalls = 0;

    feed.run({2.0, 0.0, 512});
    feed.run({12.0, 0.1, 512});  // valid measurement, quiet against the target
    plugin.set(1, 0.9f);         // Target moves: republish without a block
    feed.callback(0);
    feed.run({3.0, 0.99, 4096});  // over the ceiling
    plugin.set(6, 1.0f);          // Pause
    feed.run({2.0, 0.5, 333});
    plugin.set(6, 0.0f);
    plugin.set(5, 1.0f);  // Reset, carried out by the next callback
    feed.run({4.0, 0.3, 1});
    feed.run({5.0, 0.05, 777});
    plugin.effect->dispatcher(plugin.effect, effSetProgram, 0, 7, nullptr, 0.0f);
    feed.run({5.0, 0.5, 256});
    plugin.set(4, 1.0f);  // Next Platform
    feed.run({5.0, 0.5, 257});
    plugin.set(5, 1.0f);
    feed.callback(0);
    feed.run({12.0, 0.9, 2048});

    // The transport: starts reset the measurement, While playing holds it.
    plugin.set(orlavex::ParamTransport, transportMode(orlavex::TransportMode::ResetOnPlay));
    feed.run({1.0, 0.2, 512});
    playing(true);
    feed.run({4.0, 0.2, 512});
    playing(false);
    feed.run({1.0, 0.2, 300});
    plugin.set(orlavex::ParamTransport, transportMode(orlavex::TransportMode::WhilePlaying));
    feed.run({1.0, 0.2, 512});
    playing(true);
    feed.run({4.0, 0.4, 700});
    plugin.set(5, 1.0f);
    feed.run({1.0, 0.4, 512});
    noTransport = true;  // the host loses its transport: the status says so
    feed.run({4.0, 0.4, 512});

    EXPECT_EQ(rt::violationCount(), 0) << rt::violationNames();
    EXPECT_GT(timeQueries.load(), 100);
    EXPECT_EQ(feed.statusLines.count("Host has no transport"), 1u);
    // The run went through what it is meant to cover.
    EXPECT_GE(feed.statusLines.size(), 4u);
    EXPECT_GE(feed.peakLines.size(), 4u);
    EXPECT_GE(feed.historyValues.size(), 5u);
    EXPECT_GT(hostCalls.load(), 500);
}

}  // namespace

namespace {

// An instance that cannot be allocated is reported as null, and the next
// request creates a working instance.
TEST(RealTime, FailedAllocationReturnsNullAndLaterCreationWorks) {
    rt::failNextLargeCalloc(4096);
    EXPECT_EQ(testhost::entryPoint()(&quietHost), nullptr);
    rt::failNextLargeCalloc(0);

    Plugin plugin;
    ASSERT_NE(plugin.effect, nullptr);
    EXPECT_EQ(plugin.display(0), "Spotify");
    char name[32] = {};
    plugin.effect->dispatcher(plugin.effect, effGetParamName, 80, 0, name, 0.0f);
    EXPECT_STREQ(name, "History 60");
    Feeder feeder(plugin);
    feeder.run({1.0, 0.1, 512});
    EXPECT_EQ(plugin.display(7), "-20.0 LUFS");
}

}  // namespace
