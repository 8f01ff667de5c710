// Which instruction set the per-frame kernels use. The baseline is SSE2,
// which every x86-64 CPU has and the 32-bit build requires; the wide path
// (AVX) is chosen at run time only when the CPU has it, so the plug-in still
// loads everywhere. Both paths perform the same operations in the same order
// on every value and give bit-identical readings.
#pragma once

#include <atomic>
#include <cstdint>

namespace orlavex {

enum class SimdPath : int32_t {
    Baseline = 0,  // SSE2
    Wide = 1,      // AVX, 4 doubles per register
};

// The widest path this CPU supports (detected once).
SimdPath supportedSimdPath();

// The path the kernels use now: the supported one unless forced.
SimdPath activeSimdPath();

// Forces a path (tests compare the two). A path the CPU lacks falls back to
// the baseline. Call only while no measurement runs.
void forceSimdPath(SimdPath path);

// The kernel a measured run takes.
enum class RunKernel : int32_t {
    SamplePeak = 0,     // no oversampling: the sample peak (SSE2)
    TwoPhase = 1,       // 2x (SSE2)
    FourPhase = 2,      // 4x on the baseline path (SSE2)
    FourPhaseWide = 3,  // 4x on the wide path (AVX): the fused loop
    TwoPhaseWide = 4,   // 2x on the wide path (AVX)
};

namespace simddetail {
// The active path (a SimdPath): written by forceSimdPath only while no
// measurement runs, read once a run on the audio thread; relaxed is enough.
extern std::atomic<int32_t> activePath;
}  // namespace simddetail

// The one place where the instruction set is chosen: the kernel for a run at
// `oversampling` (4, 2 or 1) on the active path. Audio thread, once a run
// (inline: a run of a small host block pays no call for it).
inline RunKernel runKernelFor(int32_t oversampling) {
    if (oversampling == 1) return RunKernel::SamplePeak;
    const bool wide = simddetail::activePath.load(std::memory_order_relaxed) ==
                      static_cast<int32_t>(SimdPath::Wide);
    if (oversampling == 2) return wide ? RunKernel::TwoPhaseWide : RunKernel::TwoPhase;
    return wide ? RunKernel::FourPhaseWide : RunKernel::FourPhase;
}

}  // namespace orlavex
