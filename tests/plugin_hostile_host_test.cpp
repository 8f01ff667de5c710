// A hostile host cannot make the plug-in write outside what it owns: every
// dispatcher opcode against guarded buffers, odd channel layouts and frame
// counts against buffers with guard zones. The libFuzzer target (fuzz/) does
// the same at random; these cases run on both builds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "host_text_bounds.h"
#include "vst_host.h"

using testhost::Instance;

namespace {

// The fill is neither zero nor ordinary text, so a stray terminator shows up as a change just as
// clearly as a stray character does.
constexpr unsigned char kCanary = 0xA5;

using testhost::textBound;

TEST(HostileHost, NoOpcodeWritesPastItsTextOrIntoForeignBuffers) {
    Instance host;
    constexpr std::int32_t kIndices[] = {
        0, 5, 18, 19, 80, orlavex::kParamCount, -1, std::numeric_limits<std::int32_t>::min()};
    constexpr VstIntPtr kValues[] = {0, 1, 16, 17, -1};
    for (std::int32_t opcode = 0; opcode < 256; ++opcode) {
        // effClose would end the instance that the remaining iterations still call.
        if (opcode == effClose || opcode == effSetSampleRate) continue;
        for (std::int32_t index : kIndices) {
            for (VstIntPtr value : kValues) {
                // A fresh buffer for each call ties a changed byte to one opcode, index and value.
                std::vector<unsigned char> buffer(256, kCanary);
                host.dispatch(opcode, index, value, buffer.data(), 0.0f);
                // A non-zero bound marks an opcode that fills a binary record. Its bytes may be
                // zero anywhere, so it is not searched for a terminator; only the bytes from the
                // bound onwards must be unchanged.
                if (const std::size_t record = testhost::recordBound(opcode); record != 0) {
                    for (std::size_t i = record; i < buffer.size(); ++i) {
                        ASSERT_EQ(buffer[i], kCanary) << opcode << " " << index << " at " << i;
                    }
                    continue;
                }
                std::size_t end = 0;
                while (end < buffer.size() && buffer[end] != 0) ++end;
                // No zero byte in 256 means that the call left the buffer alone. A text without
                // its terminator also lands here and fails the comparison.
                if (end == buffer.size()) {
                    // Nothing written at all.
                    for (std::size_t i = 0; i < buffer.size(); ++i) {
                        ASSERT_EQ(buffer[i], kCanary) << opcode << " " << index << " at " << i;
                    }
                    continue;
                }
                const std::size_t bound = textBound(opcode);
                ASSERT_NE(bound, 0u) << "opcode " << opcode << " wrote a text";
                // The bound includes the terminator: with a bound of 24, the NUL may sit at index
                // 23 at the latest, after 23 characters. The loop below also forbids changes
                // between the NUL and the bound.
                ASSERT_LT(end, bound) << opcode << " " << index;
                for (std::size_t i = end + 1; i < buffer.size(); ++i) {
                    ASSERT_EQ(buffer[i], kCanary) << opcode << " " << index << " at " << i;
                }
            }
        }
    }
}

// Channel buffers with guard zones before and after.
struct Guarded {
    static constexpr std::size_t kGuard = 64;
    static constexpr float kGuardValue = 1234.5f;
    // The ramp gives each frame its own value and stays below the guard value: with 700 frames and
    // a fill of 6, the last sample is 705 against 1234.5. Storage is then 828 floats, with samples
    // at 64 to 763 and the rear guard from 764.
    explicit Guarded(std::size_t n, float fill) : storage(n + 2 * kGuard, kGuardValue), frames(n) {
        for (std::size_t k = 0; k < n; ++k) storage[kGuard + k] = fill + static_cast<float>(k);
    }
    float* data() { return storage.data() + kGuard; }
    bool guardsIntact() const {
        for (std::size_t k = 0; k < kGuard; ++k) {
            if (storage[k] != kGuardValue || storage[kGuard + frames + k] != kGuardValue) {
                return false;
            }
        }
        return true;
    }
    std::vector<float> storage;
    std::size_t frames;
};

TEST(HostileHost, OddLayoutsAndCountsStayInsideTheBuffers) {
    constexpr std::size_t kFrames = 700;  // 256 + 256 + 188 in the accumulating path
    constexpr std::int32_t kCounts[] = {0, -1, -256, std::numeric_limits<std::int32_t>::min()};
    for (bool replacing : {true, false}) {
        Instance host;
        Guarded inL(kFrames, 0.01f), inR(kFrames, 0.02f), outL(kFrames, 5.0f), outR(kFrames, 6.0f);
        const std::vector<float> before = outL.storage;
        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        // The lambda calls the effect's function pointers directly, so the cases below can choose
        // the channel arrays themselves, aliased or with null entries.
        auto call = [&](float** i, float** o, std::int32_t n) {
            if (replacing) {
                host.effect()->processReplacing(host.effect(), i, o, n);
            } else {
                host.effect()->process(host.effect(), i, o, n);
            }
        };
        // Counts of zero and below write nothing at all.
        for (std::int32_t n : kCounts) call(in, out, n);
        EXPECT_EQ(outL.storage, before) << replacing;

        // Outputs on the other channel's inputs, in place, one channel missing.
        float* swapped[2] = {inR.data(), inL.data()};
        // Here the left output is the right input's buffer and the reverse, so writing one channel
        // can overwrite input still to be read. This and the in-place call change the inputs,
        // which is why only the guards are checked afterwards, not the samples.
        call(in, swapped, static_cast<std::int32_t>(kFrames));
        call(in, in, static_cast<std::int32_t>(kFrames));
        float* oneIn[2] = {inL.data(), nullptr};
        float* oneOut[2] = {nullptr, outR.data()};
        call(oneIn, out, static_cast<std::int32_t>(kFrames));
        call(in, oneOut, static_cast<std::int32_t>(kFrames));
        for (const Guarded* g : {&inL, &inR, &outL, &outR}) EXPECT_TRUE(g->guardsIntact());
    }
}

}  // namespace
