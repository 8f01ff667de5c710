// 32-bit hosts do not all keep the stack 16-byte aligned when they call a
// plug-in (older compilers guaranteed 4 bytes only). Every entry point of the
// 32-bit build is called here from a stack misaligned by 4, 8 and 12 bytes
// and must behave exactly as from an aligned one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "misaligned_call.h"
#include "vst_host.h"

#if defined(__i386__)

namespace {

// The overloads turn each argument into the one 32-bit word it occupies on the stack. Function
// pointers need their own, as they do not convert implicitly to a const void pointer.
std::uint32_t word(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}
std::uint32_t word(audioMasterCallback f) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(f));
}
std::uint32_t word(std::int32_t i) {
    return static_cast<std::uint32_t>(i);
}
std::uint32_t word(float f) {
    std::uint32_t u;
    // Copying the bits keeps the float's representation; a numeric conversion would pass 0.5 as 0.
    std::memcpy(&u, &f, sizeof u);
    return u;
}

VstIntPtr quietHost(AEffect*, std::int32_t, std::int32_t, VstIntPtr, void*, float) {
    return 0;
}

// The plug-in's entry points, each called from a stack `offset` bytes off.
struct MisalignedCaller {
    // Zero gives the aligned run that the others are compared with.
    std::int32_t offset;
    AEffect* effect = nullptr;

    // Words are passed in the order of the target's parameters. At least one argument is needed,
    // since the array cannot be empty.
    template <typename... W>
    std::intptr_t call(const void* target, W... words) const {
        const std::uint32_t w[] = {word(words)...};
        return orlavexCallMisaligned(target, offset, sizeof...(W), w);
    }
    // The 32-bit calling convention returns a float in an x87 register, not in the integer
    // register, so it needs a separate helper.
    template <typename... W>
    float callFloat(const void* target, W... words) const {
        const std::uint32_t w[] = {word(words)...};
        return orlavexCallMisalignedFloat(target, offset, sizeof...(W), w);
    }
    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, VstIntPtr value = 0,
                           void* ptr = nullptr, float opt = 0.0f) const {
        return call(reinterpret_cast<const void*>(effect->dispatcher), effect, opcode, index,
                    static_cast<std::int32_t>(value), ptr, opt);
    }
};

// Everything a session reads back, to compare with the aligned run.
std::vector<std::string> session(std::int32_t offset) {
    MisalignedCaller c{offset};
    // Creation goes through the misaligned call too, so the plug-in's construction is covered as
    // well as its later use.
    c.effect = reinterpret_cast<AEffect*>(
        c.call(reinterpret_cast<const void*>(testhost::entryPoint()), &quietHost));
    std::vector<std::string> seen;
    // A failed creation returns a single entry, which the size check in the test rejects for the
    // aligned run.
    if (c.effect == nullptr) return {"no instance"};
    char text[64];
    c.dispatch(effOpen);
    c.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    c.dispatch(effSetProgram, 0, 5);
    c.call(reinterpret_cast<const void*>(c.effect->setParameter), c.effect, std::int32_t{1}, 0.5f);
    // Parameter 4 at 1.0 is a press of Next, which steps on from program 5 to 6, so the program
    // read back below depends on this call having worked.
    c.call(reinterpret_cast<const void*>(c.effect->setParameter), c.effect, std::int32_t{4}, 1.0f);

    auto tone = testhost::sine(997.0, 0.1, 48000.0, 4.0);
    std::vector<float> outL(tone.size()), outR(tone.size());
    for (std::size_t start = 0; start + 4800 <= tone.size(); start += 4800) {
        float* in[2] = {tone.data() + start, tone.data() + start};
        float* out[2] = {outL.data() + start, outR.data() + start};
        c.call(reinterpret_cast<const void*>(c.effect->processReplacing), c.effect, in, out,
               std::int32_t{4800});
    }
    float* in[2] = {tone.data(), tone.data()};
    float* out[2] = {outL.data(), outR.data()};
    // The accumulating call adds 600 frames to outputs that processReplacing has already filled.
    // The right sample at 100 therefore reflects both entry points, while the left one at 4799
    // comes from processReplacing alone.
    c.call(reinterpret_cast<const void*>(c.effect->process), c.effect, in, out, std::int32_t{600});
    seen.push_back(std::to_string(outL[4799]) + " " + std::to_string(outR[100]));

    for (std::int32_t index = 0; index < c.effect->numParams; ++index) {
        seen.push_back(std::to_string(
            c.callFloat(reinterpret_cast<const void*>(c.effect->getParameter), c.effect, index)));
        for (std::int32_t opcode : {effGetParamDisplay, effGetParamName, effGetParamLabel}) {
            // Clearing the buffer keeps a call that writes nothing from repeating the previous
            // text in the record.
            std::memset(text, 0, sizeof text);
            c.dispatch(opcode, index, 0, text);
            seen.push_back(text);
        }
    }
    std::memset(text, 0, sizeof text);
    c.dispatch(effGetProgramName, 0, 0, text);
    seen.push_back(text);
    seen.push_back(std::to_string(c.dispatch(effGetProgram)));
    seen.push_back(std::to_string(c.dispatch(effGetVstVersion)));
    // Closing comes last because the effect pointer must not be used afterwards.
    c.dispatch(effClose);
    return seen;
}

TEST(MisalignedStack, EveryEntryPointWorksFromAMisalignedStack) {
    const std::vector<std::string> aligned = session(0);
    // Each parameter adds four entries, its value and three texts, so a complete session is far
    // above 100 and an aligned run that broke off cannot serve as the reference.
    ASSERT_GT(aligned.size(), 100u);
    for (std::int32_t offset : {4, 8, 12}) EXPECT_EQ(session(offset), aligned) << offset;
}

}  // namespace

#else

TEST(MisalignedStack, EveryEntryPointWorksFromAMisalignedStack) {
    GTEST_SKIP() << "the 32-bit build's test: x86-64 hosts keep the stack aligned";
}

#endif
