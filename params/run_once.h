// One-time initialisation on std::atomic alone. std::call_once would import
// pthread_once, which glibc kept in libpthread until 2.34, and a guarded
// function-local static needs the C++ runtime; the plug-in links neither.
#pragma once

#include <sched.h>

#include <atomic>

namespace orlavex {

// Zero-initialised: usable as a namespace-scope object without a constructor
// running at load time.
struct OnceFlag {
    // [any] NotRun -> Running by the one caller that wins the exchange,
    // Running -> Done (release) when its function has returned.
    std::atomic<int> state{0};
};

inline constexpr int kOnceNotRun = 0;
inline constexpr int kOnceRunning = 1;
inline constexpr int kOnceDone = 2;

// [any] Runs `init` exactly once per flag. Callers that arrive while it runs
// yield until it is done; every caller returns with the effects of `init`
// visible (acquire). Once done it costs one acquire load, no wait and no
// system call, so it may sit on the audio thread's path.
template <typename Init>
void runOnce(OnceFlag& flag, Init&& init) {
    if (flag.state.load(std::memory_order_acquire) == kOnceDone) return;
    int expected = kOnceNotRun;
    if (flag.state.compare_exchange_strong(expected, kOnceRunning, std::memory_order_acquire,
                                           std::memory_order_acquire)) {
        init();
        flag.state.store(kOnceDone, std::memory_order_release);
        return;
    }
    while (flag.state.load(std::memory_order_acquire) != kOnceDone) sched_yield();
}

}  // namespace orlavex
