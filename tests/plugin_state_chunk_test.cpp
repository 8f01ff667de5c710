// The state chunk as hosts use it: the controls saved as one unit and
// restored whatever order the host sets parameters in around it, and chunks
// that are short, long, of another version, garbled or out of range, which
// change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vst_host.h"

using testhost::Instance;

namespace {

using namespace orlavex;
constexpr std::int32_t kPlatform = ParamPlatform, kTarget = ParamTarget, kCeiling = ParamCeiling,
                       kPause = ParamPause, kHostUpdates = ParamHostUpdates,
                       kTransport = ParamTransport;
constexpr std::int32_t kSaved[] = {kPlatform, kTarget, kCeiling, kPause, kHostUpdates, kTransport};

std::vector<std::uint8_t> getChunk(Instance& host, std::int32_t isProgram = 0) {
    void* data = nullptr;
    const VstIntPtr size = host.dispatch(effGetChunk, isProgram, 0, &data);
    if (size <= 0 || data == nullptr) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

VstIntPtr setChunk(Instance& host, std::vector<std::uint8_t> bytes) {
    return host.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data());
}

// What the host can read back of the controls.
struct Controls {
    std::vector<float> norms;
    std::vector<std::string> texts;
    VstIntPtr program;
    bool operator==(const Controls&) const = default;
};

Controls controlsOf(Instance& host) {
    Controls c;
    for (std::int32_t i : kSaved) {
        c.norms.push_back(host.get(i));
        c.texts.push_back(host.display(i));
    }
    c.program = host.dispatch(effGetProgram);
    return c;
}

// Deezer with a custom target and ceiling, paused, Host Updates off,
// following the transport: a user's session that a Platform written after
// Target would spoil.
void setUserState(Instance& host) {
    host.set(kPlatform, 0.5f);     // Deezer (-15 LUFS, -1 dBTP)
    host.set(kTarget, 0.5f);       // -17.5 LUFS
    host.set(kCeiling, 0.62f);     // -2.3 dBTP
    host.set(kPause, 1.0f);        // on
    host.set(kHostUpdates, 1.0f);  // Off
    host.set(kTransport, 1.0f);    // While playing
}

// The 32-bit FNV-1a hash the chunk ends with, to build chunks whose values
// are wrong but whose checksum is right.
std::uint32_t fnv1a(const std::uint8_t* bytes, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= bytes[i];
        h *= 16777619u;
    }
    return h;
}

void reseal(std::vector<std::uint8_t>& chunk) {
    const std::uint32_t h = fnv1a(chunk.data(), 24);
    for (int i = 0; i < 4; ++i) chunk[24 + i] = static_cast<std::uint8_t>(h >> (8 * i));
}

void putFloat(std::vector<std::uint8_t>& chunk, std::size_t at, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 4; ++i)
        chunk[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}

TEST(StateChunk, TheFlagAndTheChunkHostsAskFor) {
    Instance host;
    EXPECT_EQ(host.effect()->flags & effFlagsProgramChunks, effFlagsProgramChunks);
    const std::vector<std::uint8_t> bank = getChunk(host, 0);
    EXPECT_EQ(bank.size(), 28u);
    EXPECT_EQ(getChunk(host, 1), bank);  // a program's chunk is the same
    EXPECT_EQ(std::string(bank.begin(), bank.begin() + 4), "Orlv");
    EXPECT_EQ(host.dispatch(effGetChunk, 0, 0, nullptr), 0);
    // Restoring the chunk of a fresh instance into another changes nothing.
    Instance other;
    const Controls before = controlsOf(other);
    EXPECT_EQ(setChunk(other, bank), 1);
    EXPECT_EQ(controlsOf(other), before);
}

// A host restores the chunk and then, or before, or in between, sets the
// saved parameter values in any order: always the saved state.
TEST(StateChunk, AnyRestoreOrderGivesTheSavedState) {
    Instance saved;
    setUserState(saved);
    const Controls expected = controlsOf(saved);
    ASSERT_EQ(expected.texts[0], "Deezer");
    ASSERT_EQ(expected.texts[1], "-17.5 LUFS");
    ASSERT_EQ(expected.texts[2], "-2.3 dBTP");
    const std::vector<std::uint8_t> chunk = getChunk(saved);
    std::array<std::int32_t, 3> order = {kPlatform, kTarget, kCeiling};
    std::sort(order.begin(), order.end());
    int cases = 0;
    do {
        for (std::size_t chunkAt = 0; chunkAt <= order.size(); ++chunkAt) {
            Instance restored;
            restored.set(kPlatform, 1.0f);  // somewhere else first: Custom
            for (std::size_t k = 0; k <= order.size(); ++k) {
                if (k == chunkAt) {
                    ASSERT_EQ(setChunk(restored, chunk), 1);
                }
                if (k < order.size()) restored.set(order[k], saved.get(order[k]));
            }
            restored.set(kPause, saved.get(kPause));
            restored.set(kHostUpdates, saved.get(kHostUpdates));
            restored.set(kTransport, saved.get(kTransport));
            EXPECT_EQ(controlsOf(restored).texts, expected.texts)
                << "order " << order[0] << order[1] << order[2] << ", chunk at " << chunkAt;
            EXPECT_EQ(restored.dispatch(effGetProgram), expected.program);
            ++cases;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(cases, 24);
}

// A session saved without a chunk restores through the parameters, in index
// order, as before.
TEST(StateChunk, ParametersAloneRestoreInIndexOrder) {
    Instance saved;
    setUserState(saved);
    Instance restored;
    for (std::int32_t i : kSaved) restored.set(i, saved.get(i));
    EXPECT_EQ(controlsOf(restored).texts, controlsOf(saved).texts);
}

TEST(StateChunk, ARestoreAnnouncesTheControlsOnlyWhenOneChanged) {
    Instance saved;
    setUserState(saved);
    const std::vector<std::uint8_t> chunk = getChunk(saved);
    Instance restored;
    restored.clearCalls();
    ASSERT_EQ(setChunk(restored, chunk), 1);
    const std::vector<std::int32_t> announced = restored.automatedIndices();
    EXPECT_EQ(announced, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6}));
    for (const testhost::HostCall& c : restored.calls()) {
        if (c.opcode == audioMasterAutomate) {
            EXPECT_EQ(c.opt, restored.get(c.index)) << c.index;
        }
    }
    restored.clearCalls();
    ASSERT_EQ(setChunk(restored, chunk), 1);
    EXPECT_TRUE(restored.calls().empty());
}

TEST(StateChunk, BadChunksChangeNothing) {
    Instance source;
    setUserState(source);
    const std::vector<std::uint8_t> good = getChunk(source);
    ASSERT_EQ(good.size(), 28u);

    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> bad;
    for (std::size_t n = 0; n < good.size(); ++n) {
        bad.emplace_back(
            "short " + std::to_string(n),
            std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(n)));
    }
    for (std::size_t extra : {1u, 4u, 100u}) {
        std::vector<std::uint8_t> longer = good;
        longer.resize(good.size() + extra, 0);
        bad.emplace_back("long +" + std::to_string(extra), longer);
    }
    for (std::size_t byte = 0; byte < good.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<std::uint8_t> garbled = good;
            garbled[byte] = static_cast<std::uint8_t>(garbled[byte] ^ (1u << bit));
            bad.emplace_back("bit " + std::to_string(bit) + " of byte " + std::to_string(byte),
                             garbled);
        }
    }
    // Sealed with a right checksum, but another version, size or a value out
    // of range.
    struct Crafted {
        const char* what;
        void (*edit)(std::vector<std::uint8_t>&);
    };
    const Crafted crafted[] = {
        {"version 3", [](std::vector<std::uint8_t>& c) { c[4] = 3; }},
        {"version 1 with a Transport", [](std::vector<std::uint8_t>& c) { c[4] = 1; }},
        {"transport 3", [](std::vector<std::uint8_t>& c) { c[22] = 3; }},
        {"version 0", [](std::vector<std::uint8_t>& c) { c[4] = 0; }},
        {"size field 29", [](std::vector<std::uint8_t>& c) { c[6] = 29; }},
        {"magic", [](std::vector<std::uint8_t>& c) { c[0] = 'X'; }},
        {"platform 17", [](std::vector<std::uint8_t>& c) { c[8] = 17; }},
        {"platform -1", [](std::vector<std::uint8_t>& c) { c[8] = c[9] = c[10] = c[11] = 0xff; }},
        {"target NaN", [](std::vector<std::uint8_t>& c) { putFloat(c, 12, __builtin_nanf("")); }},
        {"target -30.5", [](std::vector<std::uint8_t>& c) { putFloat(c, 12, -30.5f); }},
        {"target -4.5", [](std::vector<std::uint8_t>& c) { putFloat(c, 12, -4.5f); }},
        {"ceiling +0.1", [](std::vector<std::uint8_t>& c) { putFloat(c, 16, 0.1f); }},
        {"ceiling -inf", [](std::vector<std::uint8_t>& c) { putFloat(c, 16, -__builtin_inff()); }},
        {"pause 2", [](std::vector<std::uint8_t>& c) { c[20] = 2; }},
        {"host updates 3", [](std::vector<std::uint8_t>& c) { c[21] = 3; }},
        {"padding", [](std::vector<std::uint8_t>& c) { c[23] = 1; }},
    };
    for (const Crafted& c : crafted) {
        std::vector<std::uint8_t> chunk = good;
        c.edit(chunk);
        reseal(chunk);
        bad.emplace_back(c.what, chunk);
    }

    Instance target;
    target.set(kPlatform, 3.0f / 16.0f);  // Apple Music, not paused, Live
    target.set(kTarget, 0.2f);
    const Controls before = controlsOf(target);
    target.clearCalls();
    for (auto& [what, chunk] : bad) {
        EXPECT_EQ(setChunk(target, chunk), 0) << what;
        EXPECT_EQ(controlsOf(target), before) << what;
    }
    EXPECT_EQ(target.dispatch(effSetChunk, 0, 28, nullptr), 0);
    EXPECT_EQ(target.dispatch(effSetChunk, 0, -28, const_cast<std::uint8_t*>(good.data())), 0);
    EXPECT_EQ(controlsOf(target), before);
    EXPECT_TRUE(target.calls().empty());

    // The crafting itself is right: a resealed chunk with values in range
    // restores.
    std::vector<std::uint8_t> fine = good;
    putFloat(fine, 12, -20.0f);
    reseal(fine);
    EXPECT_EQ(setChunk(target, fine), 1);
    EXPECT_EQ(target.display(kTarget), "-20.0 LUFS");
    EXPECT_EQ(target.display(kPlatform), "Deezer");
    EXPECT_EQ(target.display(kTransport), "While playing");
}

// A chunk of version 1, saved before the plug-in had Transport, restores
// with Transport at Free.
TEST(StateChunk, VersionOneRestoresWithTransportFree) {
    Instance source;
    setUserState(source);
    std::vector<std::uint8_t> old = getChunk(source);
    ASSERT_EQ(old.size(), 28u);
    EXPECT_EQ(old[4], 2);
    EXPECT_EQ(old[22], 2);  // While playing
    old[4] = 1;
    old[22] = 0;
    reseal(old);
    Instance restored;
    restored.set(kTransport, 0.5f);  // Reset on play
    ASSERT_EQ(setChunk(restored, old), 1);
    EXPECT_EQ(restored.display(kTransport), "Free");
    EXPECT_EQ(restored.display(kTarget), "-17.5 LUFS");
}

}  // namespace
