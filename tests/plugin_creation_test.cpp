/*
 * Checks what a newly built plug-in instance presents to a host: the fields of its AEffect, its
 * starting parameter values and their texts. Further tests build several instances, one after
 * destroying another and eight on separate threads, or one without a host callback, and expect
 * each to keep its own settings and measure normally.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "vst_host.h"

using testhost::Instance;

namespace {

TEST(Creation, DescriptorValues) {
    Instance host;
    const AEffect* e = host.effect();
    EXPECT_EQ(e->magic, 0x56737450);
    EXPECT_EQ(e->numPrograms, 17);
    EXPECT_EQ(e->numParams, orlavex::kParamCount);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    // processReplacing, and the state as one chunk.
    EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsProgramChunks);
    EXPECT_EQ(e->ioRatio, 1.0f);
    EXPECT_EQ(e->version, 1004);
    EXPECT_EQ(e->uniqueID, 0x5A6F7276);
    EXPECT_EQ(e->object, static_cast<const void*>(e));
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_EQ(e->processDoubleReplacing, nullptr);
    EXPECT_NE(e->processReplacing, nullptr);
    EXPECT_NE(e->process, nullptr);
}

TEST(Creation, InitialValues) {
    Instance host;
    EXPECT_EQ(host.dispatch(effGetProgram), 0);
    EXPECT_EQ(host.get(0), 0.0f);
    // Target is linear from -30 to -5 LUFS, so the -14.0 LUFS shown below is -30 + 25 * 0.64.
    EXPECT_FLOAT_EQ(host.get(1), 0.64f);
    EXPECT_FLOAT_EQ(host.get(2), 5.0f / 6.0f);
    EXPECT_EQ(host.display(18), "Measuring...");
    EXPECT_EQ(host.display(19), "True peak --");
    EXPECT_EQ(host.display(1), "-14.0 LUFS");
    EXPECT_TRUE(host.calls().empty());  // creation makes no call to the host
}

TEST(Creation, InstancesShareOnlyTheTable) {
    auto a = std::make_unique<Instance>();
    Instance b;
    a->set(1, 1.0f);
    EXPECT_EQ(b.display(1), "-14.0 LUFS");
    EXPECT_EQ(a->display(1), "-5.0 LUFS");
    // Destroying one instance must leave the shared table usable, so b measures only after a is
    // gone.
    a.reset();
    const auto tone = testhost::sine(997.0, 0.1, 44100.0, 1.0);
    b.feed(tone, tone);
    // A stereo sine of peak 0.1 is -20 dBFS and reads about -20 LUFS; comparing the prefix leaves
    // the decimals open.
    EXPECT_EQ(b.display(7).substr(0, 3), "-20");
}

TEST(Creation, NullHostCallbackIsAccepted) {
    Instance host(false);
    host.set(0, 0.5f);
    EXPECT_EQ(host.display(0), "Deezer");
    const auto tone = testhost::sine(997.0, 0.1, 44100.0, 1.0);
    host.feed(tone, tone);
    EXPECT_NE(host.display(7), "-inf LUFS");
    EXPECT_TRUE(host.calls().empty());
}

// The process-wide table is built once even when the first instances are
// created on several threads at the same time.
TEST(Creation, ConcurrentCreationIsSafe) {
    std::vector<std::thread> threads;
    // Sized before the threads start: each one writes its own element, so no lock is needed.
    std::vector<std::string> names(8);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &names] {
            Instance host;
            names[static_cast<std::size_t>(t)] = host.name(80) + "|" + host.display(0);
        });
    }
    for (auto& th : threads) th.join();
    for (const auto& n : names) EXPECT_EQ(n, "History 60|Spotify");
}

}  // namespace
