// Constants of ITU-R BS.1770-4, EBU R128 and EBU Tech 3342 as this meter
// applies them.
//
// Glossary: the words loudness/ uses, and only in these senses.
// - frame: one stereo sample pair.
// - block: the 100 ms step of the measurement (blockLength frames, rate x
//   0.1). completeBlock closes one; the ring keeps the mean-square power of
//   the last 30.
// - gating window: 4 consecutive blocks, 400 ms, overlapping by 75 % (what
//   BS.1770 calls a gating block). Momentary loudness and the gating
//   histogram are computed over it.
// - short-term window: 30 consecutive blocks, 3 s (EBU R128).
// - sub-block: a tenth of a block, 10 ms. Only the search for the momentary
//   maximum between the 100 ms steps works on sub-blocks.
// - run: consecutive frames of one callback that a kernel takes at once;
//   runs end at every sub-block boundary.
#pragma once

#include <cstdint>

namespace orlavex {

// BS.1770: loudness = 10 log10(mean square) - 0.691 LKFS.
inline constexpr double kLoudnessOffset = -0.691;
// EBU R128: absolute gate and floor of every reading, LUFS.
inline constexpr double kAbsoluteGate = -70.0;
// BS.1770: relative gate of the integrated loudness, LU below the ungated mean.
inline constexpr double kIntegratedRelativeGate = -10.0;
// EBU Tech 3342: relative gate of the loudness range, LU.
inline constexpr double kRangeRelativeGate = -20.0;
// EBU Tech 3342: the range spans the 10th to the 95th percentile.
inline constexpr double kRangeLowPercentile = 0.10;
inline constexpr double kRangeHighPercentile = 0.95;

// BS.1770: 400 ms gating windows at 75 % overlap, i.e. a new block every
// 100 ms; the gating window (momentary) is 4 blocks, the short-term window
// (EBU R128) 30 blocks.
inline constexpr double kBlockSeconds = 0.1;
inline constexpr int32_t kMomentaryBlocks = 4;
inline constexpr int32_t kShortTermBlocks = 30;

// The momentary maximum is also sought on a 10 ms grid: each block is split
// into ten sub-blocks, and every 40 consecutive sub-blocks form a 400 ms
// window. EBU Tech 3341 (test case 13) requires the maximum of bursts
// that start between the 100 ms steps to read within 0.1 LU.
inline constexpr int32_t kSubBlocksPerBlock = 10;
inline constexpr int32_t kMomentarySubBlocks = kMomentaryBlocks * kSubBlocksPerBlock;

// Histograms of 0.1 LU bins from -70 LUFS up to +10 LUFS.
inline constexpr int32_t kHistogramBins = 800;
inline constexpr double kBinWidth = 0.1;
inline constexpr double kBinsPerLu = 10.0;

}  // namespace orlavex
