// Constants of ITU-R BS.1770-4, EBU R128 and EBU Tech 3342 as this meter
// applies them.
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

// BS.1770: 400 ms gating blocks at 75 % overlap, i.e. a new block every
// 100 ms; momentary = 4 sub-blocks, short-term (EBU R128) = 30 sub-blocks.
inline constexpr double kSubBlockSeconds = 0.1;
inline constexpr int32_t kMomentaryBlocks = 4;
inline constexpr int32_t kShortTermBlocks = 30;

// The momentary maximum is also sought on a 10 ms grid: each 100 ms block is
// split into ten sub-blocks, and every 40 consecutive sub-blocks form a
// 400 ms window. EBU Tech 3341 (test case 13) requires the maximum of bursts
// that start between the 100 ms steps to read within 0.1 LU.
inline constexpr int32_t kSubBlocksPerBlock = 10;
inline constexpr int32_t kMomentarySubBlocks = kMomentaryBlocks * kSubBlocksPerBlock;

// Histograms of 0.1 LU bins from -70 LUFS up to +10 LUFS.
inline constexpr int32_t kHistogramBins = 800;
inline constexpr double kBinWidth = 0.1;
inline constexpr double kBinsPerLu = 10.0;

}  // namespace orlavex
