// The run kernels (K-weighting of both channels in one register, the true
// peak with several phases per register, SSE2 or AVX; on x86-64 with AVX at
// 4x, 44.1 and 48 kHz, both in one fused loop) must give exactly the
// numbers of the frame-by-frame definition: weighFrame, the block check and
// updateTruePeak for every frame. A long programme with noise, tones,
// silence, states decaying through the flush threshold and non-finite
// samples runs through the frame-by-frame reference, the baseline path and
// the wide path in callbacks of varying size; every reading after every
// callback must be bit-identical, the true peak of the last 3 s included.
// The reference runs on the wide path, so its points and refinements are
// those of the definition's AVX form, and the baseline run's are those of its
// SSE2 form: the two are compared too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "loudness/frame_definition.h"
#include "loudness/k_weighting.h"
#include "loudness/simd_path.h"
#include "loudness/true_peak_kernels.h"
#include "loudness_fixture.h"

namespace {

using orlavex::SimdPath;

struct Programme {
    std::vector<float> left;
    std::vector<float> right;
    std::vector<int32_t> callbackSizes;
};

using testsignals::Lcg;

// One minute: noise at several levels, tones, silence (the states decay
// through 1e-30 and are flushed), tiny values, clipped full-scale square
// bursts and scattered NaN and infinite samples.
Programme makeProgramme(double rate) {
    const std::size_t frames = static_cast<std::size_t>(60.0 * rate);
    Programme p;
    p.left.resize(frames);
    p.right.resize(frames);
    Lcg noise{7};
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const int segment = static_cast<int>(t / 5.0) % 6;
        const double w = 6.283185307179586 * static_cast<double>(i) / rate;
        float l = 0.0f, r = 0.0f;
        switch (segment) {
            case 0:
                l = 0.5f * noise.uniform(), r = 0.5f * noise.uniform();
                break;
            case 1:
                l = static_cast<float>(0.3 * std::sin(997.0 * w));
                r = static_cast<float>(0.1 * std::sin(3000.0 * w + 1.0));
                break;
            case 2:
                break;  // silence: filter states decay and get flushed
            case 3:
                l = 1e-20f * noise.uniform();
                // a quarter of the rate: peaks between the samples
                r = static_cast<float>(0.9 *
                                       std::sin(1.5707963267948966 * static_cast<double>(i) + 0.3));
                break;
            case 4:
                l = std::sin(50.0 * w) > 0.0 ? 1.0f : -1.0f;
                r = 0.02f * noise.uniform();
                break;
            default:
                l = 0.05f * noise.uniform();
                r = static_cast<float>(0.7 * std::sin(10000.0 * w));
                break;
        }
        p.left[i] = l;
        p.right[i] = r;
    }
    for (std::size_t i = 12345; i < frames; i += 987654) {
        p.left[i] = std::numeric_limits<float>::quiet_NaN();
        p.right[i + 3] = std::numeric_limits<float>::infinity();
        p.left[i + 7] = -std::numeric_limits<float>::infinity();
    }
    Lcg sizes{11};
    for (std::size_t done = 0; done < frames;) {
        const uint32_t pick = sizes.next() >> 16;
        int32_t n =
            (pick % 7 == 0) ? static_cast<int32_t>(pick % 8) : static_cast<int32_t>(pick % 2100);
        if (n > static_cast<int32_t>(frames - done)) n = static_cast<int32_t>(frames - done);
        p.callbackSizes.push_back(n);
        done += static_cast<std::size_t>(n);
    }
    return p;
}

struct Reading {
    double momentary, shortTerm, integrated, loudnessRange, momentaryMax, shortTermMax;
    double truePeakMax;
    int32_t blocksTotal;
    double shortTermPeak;
};

Reading readingOf(const loudnesstest::Meter& m, double shortTermPeak) {
    const orlavex::MeasurementState& s = *m.state;
    return {s.momentary,    s.shortTerm,         s.integrated,  s.loudnessRange, s.momentaryMax,
            s.shortTermMax, m.peak->truePeakMax, s.blocksTotal, shortTermPeak};
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The true peak of each block by the frame-by-frame definition: a second
// estimator fed every frame, its open block closed (and its maximum taken
// back to 0) at each block end.
struct BlockPeaks {
    std::unique_ptr<orlavex::TruePeakState> estimator = std::make_unique<orlavex::TruePeakState>();
    std::vector<double> closed;
    double lastThreeSeconds() const {
        double peak = estimator->openBlockPeak;
        const std::size_t from = closed.size() > 30 ? closed.size() - 30 : 0;
        for (std::size_t i = from; i < closed.size(); ++i) peak = std::max(peak, closed[i]);
        return peak;
    }
};

// The frame-by-frame definition.
void referenceFrames(loudnesstest::Meter& m, BlockPeaks& blocks, const float* l, const float* r,
                     int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        orlavex::weighFrame(*m.state, l[k], r[k]);
        const bool closed = orlavex::closeDueBlocks(*m.state);
        orlavex::updateTruePeak(*m.peak, static_cast<double>(l[k]), static_cast<double>(r[k]));
        orlavex::updateTruePeak(*blocks.estimator, static_cast<double>(l[k]),
                                static_cast<double>(r[k]));
        if (closed) {
            orlavex::closeBlockPeak(*m.peak);
            blocks.closed.push_back(blocks.estimator->truePeakMax);
            blocks.estimator->truePeakMax = 0.0;
            orlavex::closeBlockPeak(*blocks.estimator);
        }
    }
}

struct Measured {
    std::vector<Reading> readings;
    loudnesstest::Meter meter;
    BlockPeaks blocks;  // the reference's block peaks
    // Designed at 4x first, as after a change of rate: rows of taps beyond
    // the factor then hold stale values that must never be read.
    explicit Measured(float rate) : meter(44100.0f) {
        orlavex::setMeasurementRate(*meter.state, rate);
        orlavex::designTruePeakTaps(*meter.peak, rate);
        orlavex::resetTruePeak(*meter.peak);
        orlavex::designTruePeakTaps(*blocks.estimator, rate);
        orlavex::resetTruePeak(*blocks.estimator);
    }
};

// path < 0: the reference; otherwise measureFrames on that path.
void runProgramme(const Programme& p, int path, Measured& run) {
    if (path >= 0) orlavex::forceSimdPath(static_cast<SimdPath>(path));
    std::size_t start = 0;
    std::size_t call = 0;
    for (int32_t n : p.callbackSizes) {
        // Halfway through, a restart of the true peak that keeps its context;
        // the block peaks start again with it.
        if (call++ == p.callbackSizes.size() / 2) {
            orlavex::restartTruePeak(*run.meter.peak);
            orlavex::restartTruePeak(*run.blocks.estimator);
            run.blocks.closed.clear();
        }
        // Three quarters through, a break in the stream (as after a pause):
        // the reference takes it at once, measureFrames before its frames.
        if (call == p.callbackSizes.size() * 3 / 4) {
            if (path < 0) {
                orlavex::breakTruePeak(*run.meter.peak);
                orlavex::breakTruePeak(*run.blocks.estimator);
            } else {
                orlavex::markTruePeakBreak(*run.meter.peak);
            }
        }
        const float* l = p.left.data() + start;
        const float* r = p.right.data() + start;
        if (path < 0) {
            referenceFrames(run.meter, run.blocks, l, r, n);
            run.readings.push_back(readingOf(run.meter, run.blocks.lastThreeSeconds()));
        } else {
            orlavex::measureFrames(*run.meter.state, *run.meter.peak, l, r, n);
            run.readings.push_back(
                readingOf(run.meter, orlavex::shortTermTruePeak(*run.meter.peak)));
        }
        start += static_cast<std::size_t>(n);
    }
    orlavex::forceSimdPath(orlavex::supportedSimdPath());
}

void expectIdentical(const Measured& expected, const Measured& actual, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(expected.readings.size(), actual.readings.size());
    for (std::size_t i = 0; i < expected.readings.size(); ++i) {
        const Reading& e = expected.readings[i];
        const Reading& a = actual.readings[i];
        const bool same =
            sameBits(e.momentary, a.momentary) && sameBits(e.shortTerm, a.shortTerm) &&
            sameBits(e.integrated, a.integrated) && sameBits(e.loudnessRange, a.loudnessRange) &&
            sameBits(e.momentaryMax, a.momentaryMax) && sameBits(e.shortTermMax, a.shortTermMax) &&
            sameBits(e.truePeakMax, a.truePeakMax) && e.blocksTotal == a.blocksTotal &&
            sameBits(e.shortTermPeak, a.shortTermPeak);
        ASSERT_TRUE(same) << "callback " << i << ": momentary " << e.momentary << " / "
                          << a.momentary << ", integrated " << e.integrated << " / " << a.integrated
                          << ", true peak " << e.truePeakMax << " / " << a.truePeakMax
                          << ", of the last 3 s " << e.shortTermPeak << " / " << a.shortTermPeak;
    }
    const orlavex::MeasurementState& es = *expected.meter.state;
    const orlavex::MeasurementState& as = *actual.meter.state;
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(sameBits(es.filterState[i], as.filterState[i])) << i;
    EXPECT_TRUE(sameBits(es.blockEnergy, as.blockEnergy));
    EXPECT_EQ(es.blockFill, as.blockFill);
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < orlavex::kTruePeakWindow; ++k) {
            EXPECT_TRUE(sameBits(orlavex::truePeakLastSamples(*expected.meter.peak, c)[k],
                                 orlavex::truePeakLastSamples(*actual.meter.peak, c)[k]))
                << c << " " << k;
        }
    }
}

TEST(FastPath, BaselineAndWidePathsEqualTheFrameByFrameDefinition) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        SCOPED_TRACE(rate);
        const Programme p = makeProgramme(rate);
        Measured reference(rate), baseline(rate);
        runProgramme(p, -1, reference);
        runProgramme(p, static_cast<int>(SimdPath::Baseline), baseline);
        // The programme must have measured something real.
        ASSERT_GT(reference.meter.state->integrated, -70.0);
        ASSERT_GT(reference.meter.state->loudnessRange, 0.0);
        ASSERT_GT(reference.meter.peak->truePeakMax, 0.9);
        // The last 3 s (quiet noise, a 10 kHz tone) peak below the programme.
        ASSERT_GT(reference.blocks.lastThreeSeconds(), 0.5);
        ASSERT_LT(reference.blocks.lastThreeSeconds(), reference.meter.peak->truePeakMax);
        expectIdentical(reference, baseline, "baseline");
        if (orlavex::supportedSimdPath() == SimdPath::Wide) {
            Measured wide(rate);
            runProgramme(p, static_cast<int>(SimdPath::Wide), wide);
            expectIdentical(reference, wide, "wide");
        }
    }
    if (orlavex::supportedSimdPath() != SimdPath::Wide) {
        GTEST_SKIP() << "this CPU has no AVX: only the baseline path was compared";
    }
}

// The wide path tests each group of frames in single precision and lets
// the definition take only the groups that may hold a new maximum. Here
// every block repeats a 16-frame segment, one sample of it growing by one
// float step per repetition: the points keep coming within a hair of the
// block's peak so far, some just above it (by far less than a float sum's
// rounding), some just below. The peak of the open block must be that of
// the definition after every callback.
TEST(FastPath, WideTestTakesEveryPointJustAboveTheLevel) {
    if (orlavex::supportedSimdPath() != SimdPath::Wide) {
        GTEST_SKIP() << "this CPU has no AVX";
    }
    constexpr float kRate = 48000.0f;
    constexpr int32_t kBlock = 4800;
    constexpr int32_t kSegment = 16;
    constexpr int32_t kBlocks = 120;
    std::vector<float> channel[2];
    Lcg values{23};
    for (int c = 0; c < 2; ++c) {
        channel[c].resize(static_cast<std::size_t>(kBlock) * kBlocks);
        for (int32_t b = 0; b < kBlocks; ++b) {
            float segment[kSegment];
            for (float& v : segment) v = 0.6f * values.uniform();
            const int32_t grown = (b * 7 + c * 5) % kSegment;
            for (int32_t i = 0; i < kBlock; ++i) {
                if (i % kSegment == 0 && i > 0) {
                    float& v = segment[grown];
                    v = std::nextafter(v, v < 0.0f ? -1.0f : 1.0f);
                }
                channel[c][static_cast<std::size_t>(b) * kBlock + i] = segment[i % kSegment];
            }
        }
    }
    loudnesstest::Meter reference(kRate), wide(kRate);
    Lcg sizes{5};
    orlavex::forceSimdPath(SimdPath::Wide);
    std::size_t start = 0;
    int64_t callbacks = 0;
    while (start < channel[0].size()) {
        int32_t n = static_cast<int32_t>((sizes.next() >> 16) % 700) + 1;
        n = std::min<int32_t>(n, static_cast<int32_t>(channel[0].size() - start));
        const float* l = channel[0].data() + start;
        const float* r = channel[1].data() + start;
        for (int32_t k = 0; k < n; ++k) {
            orlavex::weighFrame(*reference.state, l[k], r[k]);
            const bool closed = orlavex::closeDueBlocks(*reference.state);
            orlavex::updateTruePeak(*reference.peak, static_cast<double>(l[k]),
                                    static_cast<double>(r[k]));
            if (closed) orlavex::closeBlockPeak(*reference.peak);
        }
        orlavex::measureFrames(*wide.state, *wide.peak, l, r, n);
        ASSERT_TRUE(sameBits(reference.peak->openBlockPeak, wide.peak->openBlockPeak))
            << "callback " << callbacks << ": " << reference.peak->openBlockPeak << " / "
            << wide.peak->openBlockPeak;
        start += static_cast<std::size_t>(n);
        ++callbacks;
    }
    orlavex::forceSimdPath(orlavex::supportedSimdPath());
    EXPECT_TRUE(sameBits(reference.peak->truePeakMax, wide.peak->truePeakMax));
}

// The wide path's float test of frames 0 .. 7 of a window (its first
// channel), against the threshold of `level`: true when it passes.
__attribute__((target("avx"))) bool floatTestPasses(float (&mirror)[2][orlavex::kTruePeakRoom],
                                                    double level, float largest) {
    using namespace orlavex::truepeakkernels;
    const LinearWindow w = {{nullptr, nullptr}, {mirror[0], mirror[1]}};
    const __m256 peak = floatGroup(w, 0);
    const __m256 threshold = _mm256_set1_ps(detectionThreshold(level, largest));
    return _mm256_movemask_ps(_mm256_cmp_ps(peak, threshold, _CMP_GT_OQ)) != 0;
}

// Whatever the window holds, a group whose largest point (in the
// definition's double sums) lies just above the level passes the float
// test. The hard windows are those whose points are small beside their
// largest sample: a loud sample under a small tap, or loud samples that
// cancel; there the float sums' rounding is large beside the points.
TEST(FastPath, WideTestPassesAGroupWhosePointLiesJustAboveTheLevel) {
    if (orlavex::supportedSimdPath() != SimdPath::Wide) {
        GTEST_SKIP() << "this CPU has no AVX";
    }
    using orlavex::kDetectionTapCount;
    using orlavex::truepeakkernels::kDetectionAt;
    Lcg values{31};
    alignas(32) float mirror[2][orlavex::kTruePeakRoom] = {};
    int32_t hard = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const float quiet =
            static_cast<float>(std::pow(10.0, -3.0 * ((values.next() >> 8) / 16777216.0)));
        float largest = 0.0f;
        for (int32_t i = 0; i < orlavex::kTruePeakRoom; ++i) {
            mirror[0][i] = quiet * values.uniform();
        }
        // One or two loud samples somewhere in the frames' windows, the
        // second of opposite sign next to the first.
        const int32_t at = kDetectionAt - (kDetectionTapCount - 1) +
                           static_cast<int32_t>((values.next() >> 16) % (kDetectionTapCount + 7));
        mirror[0][at] = values.uniform() > 0.0f ? 1.0f : -1.0f;
        if (trial % 2 == 1) mirror[0][at + 1] = -mirror[0][at] * (1.0f + 1e-3f * values.uniform());
        for (float x : mirror[0]) largest = std::max(largest, std::fabs(x));
        double point = 0.0;
        for (int32_t f = 0; f < 8; ++f) {
            for (int32_t p = 0; p < 4; ++p) {
                double y = 0.0;
                for (int32_t k = 0; k < kDetectionTapCount; ++k) {
                    y += orlavex::kDetectionTaps[p][k] *
                         static_cast<double>(mirror[0][kDetectionAt + f - k]);
                }
                point = std::max(point, std::fabs(y));
            }
        }
        if (point < 1e-2 * largest) ++hard;
        const double level = point * (1.0 - 1e-15);
        ASSERT_TRUE(floatTestPasses(mirror, level, largest))
            << "trial " << trial << ": point " << point << ", largest sample " << largest;
    }
    EXPECT_GT(hard, 200);
}

TEST(FastPath, ForcingAPathIsHonouredAndReversible) {
    orlavex::forceSimdPath(SimdPath::Baseline);
    EXPECT_EQ(orlavex::activeSimdPath(), SimdPath::Baseline);
    orlavex::forceSimdPath(SimdPath::Wide);
    EXPECT_EQ(orlavex::activeSimdPath(), orlavex::supportedSimdPath());
    orlavex::forceSimdPath(orlavex::supportedSimdPath());
}

}  // namespace
