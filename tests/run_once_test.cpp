// runOnce, the plug-in's one-time initialisation: one run however many
// threads arrive together, and every caller returns with its effects seen.
#include "params/run_once.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;

TEST(RunOnce, CallersThatArriveWhileItRunsWaitForIt) {
    for (int round = 0; round < 20; ++round) {
        orlavex::OnceFlag flag;
        std::atomic<int> arrived{0};
        std::atomic<int> runs{0};
        int value = 0;  // plain: published by runOnce's release and acquire
        std::atomic<int> sawUnset{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                arrived.fetch_add(1);
                orlavex::runOnce(flag, [&] {
                    runs.fetch_add(1);
                    // Still running when the other callers come in.
                    while (arrived.load() < kThreads) std::this_thread::yield();
                    value = 42;
                });
                if (value != 42) sawUnset.fetch_add(1);
            });
        }
        for (auto& th : threads) th.join();
        EXPECT_EQ(runs.load(), 1);
        EXPECT_EQ(sawUnset.load(), 0);
        orlavex::runOnce(flag, [&] { runs.fetch_add(1); });
        EXPECT_EQ(runs.load(), 1);
    }
}

}  // namespace
