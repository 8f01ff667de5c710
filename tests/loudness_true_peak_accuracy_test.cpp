// How close the true peak comes to a 32x band-limited reconstruction of the
// same samples, on programmes generated here: loud masters brickwalled by
// hard clipping at -0.2 dBFS (44.1, 48 and 96 kHz), pink noise clipped at full
// scale in 16 bits, unclipped music-like material, pink and white noise, and
// sines up to 16 kHz at 44.1 kHz and 20 kHz at 48 kHz at several phases. The
// meter may read at most 0.2 dB under and 0.1 dB over the reference.
//
// With ORLAVEX_TRUE_PEAK_WAVS set to a folder, the programmes are also
// written there as WAV files (32-bit float; the 16-bit one as 16-bit PCM),
// for holding other meters against the same material.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "loudness_fixture.h"
#include "true_peak_reference.h"

namespace {

namespace ref = truepeakreference;

struct Programme {
    std::string name;
    double rate;
    ref::Stereo signal;
    bool sixteenBit;
};

ref::Stereo master(double rate, uint64_t seed) {
    ref::Stereo s = ref::musicLike(rate, 2.0, seed);
    ref::fadeEnds(s, rate);
    // 12 dB into a hard clip at -0.2 dBFS.
    ref::scale(s, 0.977 * 4.0 / ref::peakOf(s));
    ref::hardClip(s, 0.977);
    ref::toFloat(s);
    return s;
}

std::vector<Programme> programmes() {
    std::vector<Programme> p;
    p.push_back({"master-48k", 48000, master(48000, 1), false});
    p.push_back({"master-44k1", 44100, master(44100, 1), false});
    p.push_back({"master-96k", 96000, master(96000, 1), false});
    {
        ref::Stereo s = ref::pinkNoise(44100, 2.0, 7);
        ref::fadeEnds(s, 44100);
        ref::scale(s, 1.41 / ref::peakOf(s));
        ref::hardClip(s, 1.0);
        ref::to16Bit(s);
        p.push_back({"pink-clipped-44k1-16bit", 44100, s, true});
    }
    {
        ref::Stereo s = ref::musicLike(48000, 2.0, 3);
        ref::fadeEnds(s, 48000);
        ref::scale(s, 0.89 / ref::peakOf(s));
        ref::toFloat(s);
        p.push_back({"music-48k", 48000, s, false});
    }
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        const std::string at = rate == 44100.0 ? "44k1" : rate == 48000.0 ? "48k" : "96k";
        ref::Stereo pink = ref::pinkNoise(rate, 2.0, 11);
        ref::fadeEnds(pink, rate);
        ref::scale(pink, 0.5 / ref::peakOf(pink));
        ref::toFloat(pink);
        p.push_back({"pink-" + at, rate, pink, false});
        ref::Stereo white = ref::whiteNoise(rate, 1.0, 13);
        ref::fadeEnds(white, rate);
        ref::scale(white, 0.5 / ref::peakOf(white));
        ref::toFloat(white);
        p.push_back({"white-" + at, rate, white, false});
    }
    const struct {
        double rate;
        double frequencies[6];
    } sines[] = {{44100, {997, 5000, 11025, 14700, 16000, 0}},
                 {48000, {997, 8000, 12000, 16000, 19200, 20000}}};
    for (const auto& set : sines) {
        for (double f : set.frequencies) {
            if (f == 0) continue;
            for (double phase : {0.0, 0.13, 0.26, 0.39, 0.52}) {
                ref::Stereo s = ref::sineTone(set.rate, f, 0.5, phase, 0.2);
                ref::toFloat(s);
                char name[64];
                std::snprintf(name, sizeof name, "sine-%g-at-%g-phase-%.2f", f, set.rate, phase);
                p.push_back({name, set.rate, s, false});
            }
        }
    }
    return p;
}

double decibels(double x) {
    return 20.0 * std::log10(x);
}

// The meter's reading: the programme, then the end of stream.
double meterPeak(const Programme& p) {
    loudnesstest::Meter m(static_cast<float>(p.rate));
    const std::vector<float> l(p.signal.l.begin(), p.signal.l.end());
    const std::vector<float> r(p.signal.r.begin(), p.signal.r.end());
    m.feed(l, r);
    orlavex::flushTruePeakTail(*m.peak);
    return orlavex::truePeakOf(*m.peak);
}

void putLe(std::FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

void writeWav(const std::string& path, const Programme& p) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    const uint32_t frames = static_cast<uint32_t>(p.signal.l.size());
    const uint32_t bytesPerSample = p.sixteenBit ? 2 : 4;
    const uint32_t data = frames * 2 * bytesPerSample;
    std::fputs("RIFF", f);
    putLe(f, 36 + data, 4);
    std::fputs("WAVEfmt ", f);
    putLe(f, 16, 4);
    putLe(f, p.sixteenBit ? 1 : 3, 2);  // PCM or IEEE float
    putLe(f, 2, 2);
    putLe(f, static_cast<uint32_t>(p.rate), 4);
    putLe(f, static_cast<uint32_t>(p.rate) * 2 * bytesPerSample, 4);
    putLe(f, 2 * bytesPerSample, 2);
    putLe(f, 8 * bytesPerSample, 2);
    std::fputs("data", f);
    putLe(f, data, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        for (double x : {p.signal.l[i], p.signal.r[i]}) {
            if (p.sixteenBit) {
                putLe(f, static_cast<uint32_t>(static_cast<int32_t>(std::nearbyint(x * 32768.0))),
                      2);
            } else {
                const float v = static_cast<float>(x);
                uint32_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                putLe(f, bits, 4);
            }
        }
    }
    std::fclose(f);
}

TEST(TruePeakAccuracy, WithinTwoTenthsUnderAndOneTenthOverTheBandLimitedReference) {
    constexpr double kMostUnderDb = -0.2;
    constexpr double kMostOverDb = 0.1;
    const ref::Reference fine(128, 12.0, 32), coarse(32, 10.0, 32);
    const char* wavs = std::getenv("ORLAVEX_TRUE_PEAK_WAVS");
    for (const Programme& p : programmes()) {
        const double reference = std::fmax(ref::referencePeak(p.signal.l, fine, coarse),
                                           ref::referencePeak(p.signal.r, fine, coarse));
        const double measured = meterPeak(p);
        const double error = decibels(measured / reference);
        if (p.name.rfind("sine", 0) != 0 || wavs != nullptr) {
            std::printf("%-26s reference %+6.2f dBTP  meter %+6.2f dBTP  (%+.2f dB)\n",
                        p.name.c_str(), decibels(reference), decibels(measured), error);
        }
        EXPECT_GE(error, kMostUnderDb) << p.name;
        EXPECT_LE(error, kMostOverDb) << p.name;
        if (wavs != nullptr) writeWav(std::string(wavs) + "/" + p.name + ".wav", p);
    }
}

}  // namespace
