// The 32-bit LV2 binary called from a stack misaligned by 4, 8 and 12 bytes,
// as some 32-bit hosts call plug-ins: every entry point must behave exactly as
// from an aligned one.
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "lv2/port_table.h"
#include "lv2_host.h"
#include "misaligned_call.h"
#include "test_signals.h"

#if defined(__i386__)

namespace {

using namespace orlavex::lv2;

std::uint32_t word(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}
std::uint32_t word(std::uint32_t u) {
    return u;
}

// Passes each argument as one 32-bit stack word, which suits pointers and 32-bit integers but not
// a double.
struct Caller {
    std::int32_t offset;
    template <typename... W>
    std::intptr_t call(const void* target, W... words) const {
        const std::uint32_t w[] = {word(words)...};
        return orlavexCallMisaligned(target, offset, sizeof...(W), w);
    }
};

const void* fn(auto f) {
    return reinterpret_cast<const void*>(f);
}

// The readings after four seconds of a tone, every entry point called from
// a stack `offset` bytes off.
std::vector<float> session(const LV2_Descriptor* d, std::int32_t offset) {
    const Caller c{offset};
    const double rate = 48000.0;
    std::uint32_t rateWords[2];
    // The double fills two words, low half first: 48000.0 gives 0 and 0x40E77000. That is why
    // instantiate is called with a hand-built list instead of through Caller.
    std::memcpy(rateWords, &rate, sizeof rate);
    const char* bundle = "";
    const void* features = nullptr;
    const std::uint32_t w[] = {word(d), rateWords[0], rateWords[1], word(bundle), word(features)};
    auto* handle =
        reinterpret_cast<LV2_Handle>(orlavexCallMisaligned(fn(d->instantiate), offset, 5, w));
    // The empty result differs in size from a full session, so the test's comparisons catch a
    // refusal.
    if (handle == nullptr) return {};
    std::vector<float> ports(kPortCount, 0.0f);
    for (std::uint32_t p = PortPlatform; p < kPortCount; ++p) ports[p] = portInfo(p).defaultValue;
    ports[PortPlatform] = 13;
    std::vector<float> tone = testsignals::sine(997.0, 0.2, rate, 4.0), out(tone.size());
    for (std::uint32_t p = PortPlatform; p < kPortCount; ++p) {
        c.call(fn(d->connect_port), handle, p, &ports[p]);
    }
    c.call(fn(d->activate), handle);
    // Four seconds at 48 kHz are 192000 frames, or 40 whole blocks of 4800.
    for (std::size_t start = 0; start + 4800 <= tone.size(); start += 4800) {
        for (std::uint32_t p : {PortInLeft, PortInRight}) {
            c.call(fn(d->connect_port), handle, p, tone.data() + start);
        }
        // Both outputs share one buffer; the channels carry the same tone, so the order of writing
        // does not matter.
        for (std::uint32_t p : {PortOutLeft, PortOutRight}) {
            c.call(fn(d->connect_port), handle, p, out.data() + start);
        }
        c.call(fn(d->run), handle, std::uint32_t{4800});
    }
    c.call(fn(d->extension_data), "urn:nothing");
    c.call(fn(d->deactivate), handle);
    c.call(fn(d->cleanup), handle);
    // The last sample of the first block joins the readings, so that comparing sessions covers the
    // audio path too.
    ports.push_back(out[4799]);
    return ports;
}

TEST(Lv2MisalignedStack, EveryEntryPointWorksFromAMisalignedStack) {
    // Only lends its descriptor; each session creates and cleans up a handle of its own.
    lv2host::Instance plugin(48000.0);
    ASSERT_TRUE(plugin.ok());
    const LV2_Descriptor* d = plugin.descriptor();
    const std::vector<float> aligned = session(d, 0);
    ASSERT_EQ(aligned.size(), static_cast<std::size_t>(kPortCount) + 1);
    // Shows that the reference session really measured, so that equal results are not just
    // untouched defaults.
    EXPECT_GT(aligned[PortTime], 3.0f);
    for (std::int32_t offset : {4, 8, 12}) EXPECT_EQ(session(d, offset), aligned) << offset;
}

}  // namespace

#else

TEST(Lv2MisalignedStack, EveryEntryPointWorksFromAMisalignedStack) {
    GTEST_SKIP() << "the 32-bit build's test: x86-64 hosts keep the stack aligned";
}

#endif
