#include "simd_path.h"

#include <atomic>

namespace orlavex {

namespace {

SimdPath detect() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx")) return SimdPath::Wide;
#endif
    return SimdPath::Baseline;
}

const SimdPath supported = detect();
// Read once per measured run on the audio thread; relaxed is enough, the
// value only changes between measurements.
std::atomic<int32_t> active{static_cast<int32_t>(supported)};

}  // namespace

SimdPath supportedSimdPath() {
    return supported;
}

SimdPath activeSimdPath() {
    return static_cast<SimdPath>(active.load(std::memory_order_relaxed));
}

RunKernel runKernelFor(int32_t oversampling) {
    if (oversampling == 1) return RunKernel::SamplePeak;
    if (oversampling == 2) return RunKernel::TwoPhase;
    return activeSimdPath() == SimdPath::Wide ? RunKernel::FourPhaseWide : RunKernel::FourPhase;
}

void forceSimdPath(SimdPath path) {
    if (path == SimdPath::Wide && supported != SimdPath::Wide) path = SimdPath::Baseline;
    active.store(static_cast<int32_t>(path), std::memory_order_relaxed);
}

}  // namespace orlavex
