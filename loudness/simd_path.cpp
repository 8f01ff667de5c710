/*
 * Probes the CPU once during static initialisation and seeds the shared path that later calls read
 * or override.
 */
#include "simd_path.h"

#include <atomic>

namespace orlavex {

namespace {

SimdPath detect() {
#if defined(__x86_64__) || defined(__i386__)
    // Must precede the query, as this runs during static initialisation.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx")) return SimdPath::Wide;
#endif
    return SimdPath::Baseline;
}

const SimdPath supported = detect();

}  // namespace

namespace simddetail {
// Defined after `supported`, since initialisers in one file run in order.
std::atomic<int32_t> activePath{static_cast<int32_t>(supported)};
}  // namespace simddetail

SimdPath supportedSimdPath() {
    return supported;
}

SimdPath activeSimdPath() {
    return static_cast<SimdPath>(simddetail::activePath.load(std::memory_order_relaxed));
}

void forceSimdPath(SimdPath path) {
    // Without AVX, a stored Wide would lead to illegal instructions.
    if (path == SimdPath::Wide && supported != SimdPath::Wide) path = SimdPath::Baseline;
    simddetail::activePath.store(static_cast<int32_t>(path), std::memory_order_relaxed);
}

}  // namespace orlavex
