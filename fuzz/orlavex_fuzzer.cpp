// libFuzzer target: the input is a script of host calls made on one instance
// through VSTPluginMain and the AEffect only. Every dispatcher opcode with
// arbitrary index, value, option and real canary-guarded buffers, parameter
// access with arbitrary indices and float bit patterns, both audio callbacks
// with arbitrary frame counts (never more than the buffers hold), channel
// layouts including null and aliased channels, and sample-rate changes.
//
// Besides what AddressSanitizer and UBSan see, the harness aborts when the
// plug-in breaks a promise to the host: a text written past its terminator
// or past its bound (24 bytes for names and labels, 32 for everything else),
// a write into a buffer the opcode does not fill, a normalized value outside
// [0, 1], a host call with another opcode, effect or a pointer, or audio that
// does not pass through unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "aeffect.h"
#include "orlavex_params.h"
#include "tests/host_text_bounds.h"
#include "vst_time_info.h"

namespace {

constexpr unsigned char kCanary = 0xA5;
constexpr std::int32_t kMaxFrames = 2048;
using orlavex::kParamCount;

// What the host answers to audioMasterGetTime.
enum HostTransport : int { NoTransport, Playing, Stopped, Misaligned, TransportKinds };

struct Harness {
    AEffect* effect = nullptr;
    bool echo = false;  // host answers an announced control by setting it
    HostTransport transport = NoTransport;
    // The time info; Misaligned hands out a pointer one byte into `bytes`.
    VstTimeInfo time{};
    alignas(8) unsigned char bytes[sizeof(VstTimeInfo) + 8] = {};
    int hostDepth = 0;  // nesting of host callbacks
    long announcements = 0;
};

Harness g;

[[noreturn]] void fail(const char* what, long a = 0, long b = 0) {
    std::fprintf(stderr, "orlavex_fuzzer: %s (%ld, %ld)\n", what, a, b);
    std::abort();
}

void checkUnit(float v, const char* what, long index) {
    if (!(v >= 0.0f && v <= 1.0f)) fail(what, index);
}

VstIntPtr hostCallback(AEffect* effect, std::int32_t opcode, std::int32_t index, VstIntPtr value,
                       void* ptr, float opt) {
    if (effect != g.effect) fail("host call with a foreign effect");
    if (ptr != nullptr || value != 0) fail("host call with a pointer or value", opcode);
    if (opcode == audioMasterAutomate) {
        if (index < 0 || index >= kParamCount) fail("automate index", index);
        checkUnit(opt, "automated value outside [0, 1]", index);
        ++g.announcements;
        // A host that echoes an announced control straight back.
        if (g.echo && index < orlavex::kControlCount && g.hostDepth < 4) {
            ++g.hostDepth;
            effect->setParameter(effect, index, opt);
            --g.hostDepth;
        }
    } else if (opcode == audioMasterGetTime) {
        if (index != 0 || opt != 0.0f) fail("time query with an index or value", index);
        switch (g.transport) {
            case Playing:
            case Stopped:
                g.time.flags = g.transport == Playing ? kVstTransportPlaying : 0;
                return reinterpret_cast<VstIntPtr>(&g.time);
            case Misaligned:
                g.time.flags ^= kVstTransportPlaying;
                std::memcpy(g.bytes + 1, &g.time, sizeof g.time);
                return reinterpret_cast<VstIntPtr>(g.bytes + 1);
            default:
                return 0;
        }
    } else if (opcode != audioMasterUpdateDisplay || index != 0 || opt != 0.0f) {
        fail("unexpected host call", opcode, index);
    }
    return 0;
}

void create() {
    g.effect = VSTPluginMain(&hostCallback);
    if (g.effect == nullptr) fail("VSTPluginMain returned null");
    if (g.effect->object == nullptr || g.effect->numParams != kParamCount) fail("bad AEffect");
}

void closeInstance() {
    if (g.effect != nullptr) g.effect->dispatcher(g.effect, effClose, 0, 0, nullptr, 0.0f);
    g.effect = nullptr;
}

using testhost::textBound;

// The buffer after the call: untouched, or a terminated text within the
// bound with nothing written after the terminator.
void checkText(const std::vector<unsigned char>& buffer, std::int32_t opcode) {
    if (const std::size_t record = testhost::recordBound(opcode); record != 0) {
        for (std::size_t i = record; i < buffer.size(); ++i) {
            if (buffer[i] != kCanary) fail("write past the record", opcode, static_cast<long>(i));
        }
        return;
    }
    const std::size_t bound = textBound(opcode);
    std::size_t end = 0;
    while (end < buffer.size() && buffer[end] != 0) ++end;
    if (end == buffer.size()) {
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            if (buffer[i] != kCanary) fail("text without terminator", opcode, static_cast<long>(i));
        }
        return;
    }
    if (bound == 0) fail("opcode wrote into a buffer it must not fill", opcode);
    if (end >= bound) fail("text past its bound", opcode, static_cast<long>(end));
    for (std::size_t i = end + 1; i < buffer.size(); ++i) {
        if (buffer[i] != kCanary) fail("write past the terminator", opcode, static_cast<long>(i));
    }
}

std::int32_t pickIndex(FuzzedDataProvider& in) {
    using namespace orlavex;
    // Both ends of each group of parameters and the first numbers past them.
    static constexpr std::int32_t kInteresting[] = {ParamPlatform,
                                                    ParamTarget,
                                                    ParamReset,
                                                    ParamPause,
                                                    ParamMomentary,
                                                    ParamTpHeadroom,
                                                    ParamTpOver,
                                                    ParamStatus,
                                                    ParamTpStatus,
                                                    ParamMeterVsTarget,
                                                    ParamHistoryFirst,
                                                    ParamHistoryLast - 1,
                                                    ParamHistoryLast,
                                                    kParamCount,
                                                    kParamCount + 1,
                                                    -1,
                                                    -2,
                                                    std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()};
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            return in.PickValueInArray(kInteresting);
        case 1:
            return in.ConsumeIntegralInRange<std::int32_t>(-3, 90);
        default:
            return in.ConsumeIntegral<std::int32_t>();
    }
}

float pickFloat(FuzzedDataProvider& in) {
    static constexpr float kInteresting[] = {0.0f,
                                             -0.0f,
                                             0.5f,
                                             1.0f,
                                             -1.0f,
                                             0.4999999f,
                                             1.0000001f,
                                             1000.0f,
                                             1000.0001f,
                                             44100.0f,
                                             48000.0f,
                                             96000.0f,
                                             192000.0f,
                                             1e7f,
                                             1.0000001e7f,
                                             std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity(),
                                             std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::denorm_min(),
                                             std::numeric_limits<float>::max(),
                                             std::numeric_limits<float>::lowest()};
    if (in.ConsumeBool()) return in.PickValueInArray(kInteresting);
    const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void dispatch(FuzzedDataProvider& in) {
    std::int32_t opcode;
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
        case 1:
            opcode = in.ConsumeIntegralInRange<std::int32_t>(0, 80);
            break;
        case 2:
            opcode = in.ConsumeIntegralInRange<std::int32_t>(-8, 200);
            break;
        default:
            opcode = in.ConsumeIntegral<std::int32_t>();
            break;
    }
    const std::int32_t index = pickIndex(in);
    const VstIntPtr value =
        in.ConsumeBool() ? static_cast<VstIntPtr>(pickIndex(in)) : in.ConsumeIntegral<VstIntPtr>();
    const float opt = pickFloat(in);
    // A buffer exactly as long as the bound (AddressSanitizer sees a write
    // beyond it) or longer (the canary does), or none.
    std::vector<unsigned char> buffer;
    const int size = in.ConsumeIntegralInRange<int>(0, 2);
    if (size == 1) {
        const std::size_t exact =
            testhost::recordBound(opcode) != 0 ? testhost::recordBound(opcode) : textBound(opcode);
        buffer.assign(exact != 0 ? exact : 32, kCanary);
    }
    if (size == 2) buffer.assign(256, kCanary);
    void* ptr = buffer.empty() ? nullptr : buffer.data();

    const VstIntPtr result = g.effect->dispatcher(g.effect, opcode, index, value, ptr, opt);
    if (opcode == effClose) {
        if (result != 0) fail("effClose result", static_cast<long>(result));
        g.effect = nullptr;
        create();
    } else if (opcode == effGetProgram) {
        if (result < 0 || result >= orlavex::kPlatformCount)
            fail("program out of range", static_cast<long>(result));
    }
    if (!buffer.empty()) checkText(buffer, opcode);
}

// Channel layouts a host may hand over.
enum Layout : int {
    Separate,
    InPlace,
    Swapped,
    NullInputs,
    NullOutputs,
    NullChannels,
    LayoutCount
};

void audio(FuzzedDataProvider& in, bool replacing) {
    std::int32_t frames;
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            frames = in.ConsumeIntegralInRange<std::int32_t>(0, 600);
            break;
        case 1:
            frames = in.ConsumeIntegralInRange<std::int32_t>(0, kMaxFrames);
            break;
        case 2:
            frames = in.PickValueInArray<std::int32_t>(
                {0, 1, 255, 256, 257, -1, std::numeric_limits<std::int32_t>::min()});
            break;
        default:
            frames = in.ConsumeIntegral<std::int32_t>();
            if (frames > kMaxFrames) frames = kMaxFrames;
            break;
    }
    const std::size_t n = frames > 0 ? static_cast<std::size_t>(frames) : 1;
    std::vector<float> inL(n), inR(n), outL(n, 0.25f), outR(n, -0.5f);
    // Samples: a few from the input, the rest a tone or a repeated pattern.
    const double level = std::ldexp(1.0, -in.ConsumeIntegralInRange<int>(0, 24));
    for (std::size_t k = 0; k < n; ++k) {
        inL[k] = static_cast<float>(level * std::sin(0.142 * static_cast<double>(k)));
        inR[k] = static_cast<float>(level * std::cos(0.031 * static_cast<double>(k)));
    }
    const int raw = in.ConsumeIntegralInRange<int>(0, 16);
    for (int i = 0; i < raw; ++i) {
        const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, n - 1);
        (in.ConsumeBool() ? inL : inR)[at] = pickFloat(in);
    }
    const std::vector<float> oldL = outL, oldR = outR, srcL = inL, srcR = inR;

    const Layout layout = static_cast<Layout>(in.ConsumeIntegralInRange<int>(0, LayoutCount - 1));
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    float** inArg = inputs;
    float** outArg = outputs;
    switch (layout) {
        case InPlace:
            outArg = inputs;
            break;
        case Swapped:  // outputs are the inputs of the other channel
            outputs[0] = inR.data();
            outputs[1] = inL.data();
            break;
        case NullInputs:
            inArg = nullptr;
            break;
        case NullOutputs:
            outArg = nullptr;
            break;
        case NullChannels:
            inputs[in.ConsumeIntegralInRange<int>(0, 1)] = nullptr;
            outputs[in.ConsumeIntegralInRange<int>(0, 1)] = nullptr;
            break;
        default:
            break;
    }
    if (replacing) {
        g.effect->processReplacing(g.effect, inArg, outArg, frames);
    } else {
        g.effect->process(g.effect, inArg, outArg, frames);
    }

    if (layout != Separate) return;
    // Separate buffers: the input is left alone and the output is the input
    // (replacing) or the old output plus the input (accumulating).
    for (std::size_t k = 0; k < n; ++k) {
        const bool counted = frames > 0;
        const float wantL = !counted ? oldL[k] : replacing ? srcL[k] : oldL[k] + srcL[k];
        const float wantR = !counted ? oldR[k] : replacing ? srcR[k] : oldR[k] + srcR[k];
        const bool sameL = std::memcmp(&outL[k], &wantL, sizeof wantL) == 0 ||
                           (std::isnan(outL[k]) && std::isnan(wantL));
        const bool sameR = std::memcmp(&outR[k], &wantR, sizeof wantR) == 0 ||
                           (std::isnan(outR[k]) && std::isnan(wantR));
        if (!sameL || !sameR) fail("audio not passed through", static_cast<long>(k), frames);
        if (std::memcmp(&inL[k], &srcL[k], sizeof(float)) != 0 ||
            std::memcmp(&inR[k], &srcR[k], sizeof(float)) != 0) {
            fail("input written", static_cast<long>(k));
        }
    }
}

void checkParameters() {
    char text[64];
    for (std::int32_t i = 0; i < kParamCount; ++i) {
        checkUnit(g.effect->getParameter(g.effect, i), "parameter outside [0, 1]", i);
        std::memset(text, kCanary, sizeof text);
        g.effect->dispatcher(g.effect, effGetParamDisplay, i, 0, text, 0.0f);
        const void* end = std::memchr(text, 0, 32);
        if (end == nullptr) fail("display text without terminator in 32 bytes", i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    g = Harness{};
    create();
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange<int>(0, 9)) {
            case 0:
            case 1:
                dispatch(in);
                break;
            case 2:
                g.effect->setParameter(g.effect, pickIndex(in), pickFloat(in));
                break;
            case 3:
                checkUnit(g.effect->getParameter(g.effect, pickIndex(in)),
                          "getParameter outside [0, 1]", 0);
                break;
            case 4:
                audio(in, true);
                break;
            case 5:
                audio(in, false);
                break;
            case 6:
                g.effect->dispatcher(g.effect, effSetSampleRate, 0, 0, nullptr, pickFloat(in));
                break;
            case 7:
                g.echo = !g.echo;
                g.transport = static_cast<HostTransport>(
                    in.ConsumeIntegralInRange<int>(0, TransportKinds - 1));
                break;
            case 8: {
                // Calls with a null effect are ignored.
                float* none[2] = {nullptr, nullptr};
                if (g.effect->dispatcher(nullptr, effGetVstVersion, 0, 0, nullptr, 0.0f) != 0)
                    fail("null effect answered");
                g.effect->setParameter(nullptr, 0, 1.0f);
                (void)g.effect->getParameter(nullptr, 0);
                g.effect->processReplacing(nullptr, none, none, 64);
                g.effect->process(nullptr, none, none, 64);
                break;
            }
            default:
                // A long stretch of audio so that blocks close and the
                // measurement becomes valid.
                for (int i = 0; i < 16; ++i) audio(in, true);
                break;
        }
    }
    checkParameters();
    closeInstance();
    return 0;
}
