// The state chunk as hosts use it: the controls saved as one unit and
// restored whatever order the host sets parameters in around it, and chunks
// that are short, long, of another version, garbled or out of range, which
// change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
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

// A restore tells the host of the controls whose value changed, each once,
// with the value the host can read back, and of nothing else: a host takes
// each announcement as an edit (Qtractor records each as an undo step, and a
// reopened session would come back modified).
TEST(StateChunk, ARestoreAnnouncesExactlyTheControlsItChanged) {
    struct Case {
        const char* what;
        void (*differ)(Instance&);  // what the restored instance has otherwise
        std::vector<std::int32_t> announced;
    };
    const Case cases[] = {
        {"the same state", [](Instance&) {}, {}},
        {"Target", [](Instance& h) { h.set(kTarget, 0.2f); }, {kTarget}},
        {"TP Ceiling", [](Instance& h) { h.set(kCeiling, 0.9f); }, {kCeiling}},
        {"Pause", [](Instance& h) { h.set(kPause, 0.0f); }, {kPause}},
        {"Host Updates", [](Instance& h) { h.set(kHostUpdates, 0.0f); }, {kHostUpdates}},
        {"Transport", [](Instance& h) { h.set(kTransport, 0.0f); }, {kTransport}},
        {"Transport and Pause",
         [](Instance& h) {
             h.set(kTransport, 0.5f);
             h.set(kPause, 0.0f);
         },
         {kPause, kTransport}},
        // Another platform brings its own target and ceiling.
        {"Platform",
         [](Instance& h) { h.dispatch(effSetProgram, 0, 3); },
         {kPlatform, kTarget, kCeiling}},
        // The platform in force shown with another normalized value: the
        // host's view changes.
        {"Platform's host value", [](Instance& h) { h.set(kPlatform, 0.51f); }, {kPlatform}},
    };
    Instance saved;
    setUserState(saved);
    const std::vector<std::uint8_t> chunk = getChunk(saved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Instance restored;
        ASSERT_EQ(setChunk(restored, chunk), 1);
        c.differ(restored);
        restored.clearCalls();
        ASSERT_EQ(setChunk(restored, chunk), 1);
        EXPECT_EQ(restored.automatedIndices(), c.announced);
        const std::vector<testhost::HostCall> calls = restored.calls();
        for (const testhost::HostCall& call : calls) {
            if (call.opcode == audioMasterAutomate) {
                EXPECT_EQ(call.opt, restored.get(call.index)) << call.index;
            }
        }
        // The display update closes an announcement, and only one.
        const std::size_t updates = static_cast<std::size_t>(
            std::count_if(calls.begin(), calls.end(), [](const testhost::HostCall& call) {
                return call.opcode == audioMasterUpdateDisplay;
            }));
        EXPECT_EQ(updates, c.announced.empty() ? 0u : 1u);
        if (!calls.empty()) {
            EXPECT_EQ(calls.back().opcode, audioMasterUpdateDisplay);
        }
        EXPECT_EQ(controlsOf(restored).texts, controlsOf(saved).texts);
    }
}

// A chunk restored into an instance the host has not driven yet is a saved
// session being set up (Qtractor restores the chunk, then sets the values it
// saved): no control is named, so no host records an edit, and one display
// update asks the host to read the values again. Once the host has set a
// control, chosen a program or switched the plug-in on, a restore names
// what it changed.
TEST(StateChunk, ARestoreIntoAFreshInstanceOnlyAsksTheHostToReadAgain) {
    Instance saved;
    setUserState(saved);
    const std::vector<std::uint8_t> chunk = getChunk(saved);
    {
        Instance fresh;
        fresh.clearCalls();
        ASSERT_EQ(setChunk(fresh, chunk), 1);
        const std::vector<testhost::HostCall> calls = fresh.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].opcode, audioMasterUpdateDisplay);
        EXPECT_EQ(controlsOf(fresh).texts, controlsOf(saved).texts);
    }
    {
        Instance fresh;  // a fresh instance's own state: nothing changes
        const std::vector<std::uint8_t> own = getChunk(fresh);
        fresh.clearCalls();
        ASSERT_EQ(setChunk(fresh, own), 1);
        EXPECT_TRUE(fresh.calls().empty());
    }
    struct Driving {
        const char* what;
        void (*drive)(Instance&);
    };
    const Driving drivings[] = {
        {"a control set", [](Instance& h) { h.set(kPause, 0.0f); }},
        {"a program chosen", [](Instance& h) { h.dispatch(effSetProgram, 0, 0); }},
        {"switched on", [](Instance& h) { h.dispatch(effMainsChanged, 0, 1); }},
        {"processing started", [](Instance& h) { h.dispatch(effStartProcess); }},
        {"a chunk restored before", [](Instance& h) { setChunk(h, getChunk(h)); }},
    };
    for (const Driving& d : drivings) {
        SCOPED_TRACE(d.what);
        Instance driven;
        d.drive(driven);
        driven.clearCalls();
        ASSERT_EQ(setChunk(driven, chunk), 1);
        EXPECT_EQ(driven.automatedIndices(),
                  (std::vector<std::int32_t>{kPlatform, kTarget, kCeiling, kPause, kHostUpdates,
                                             kTransport}));
    }
}

// Hosts set the saved program after the chunk (Qtractor does, after loading
// a preset or a session) or before it: either way the user's Target and TP
// Ceiling stay, and the program set after the chunk announces nothing.
TEST(StateChunk, TheSavedProgramBeforeOrAfterTheChunkKeepsTheUsersValues) {
    Instance saved;
    setUserState(saved);
    const std::vector<std::uint8_t> chunk = getChunk(saved);
    const VstIntPtr program = saved.dispatch(effGetProgram);
    ASSERT_EQ(program, 8);  // Deezer
    for (const bool programFirst : {false, true}) {
        SCOPED_TRACE(programFirst ? "program, then chunk" : "chunk, then program");
        Instance restored;
        if (programFirst) restored.dispatch(effSetProgram, 0, program);
        ASSERT_EQ(setChunk(restored, chunk), 1);
        restored.clearCalls();
        if (!programFirst) restored.dispatch(effSetProgram, 0, program);
        EXPECT_TRUE(restored.calls().empty());
        EXPECT_EQ(controlsOf(restored).texts, controlsOf(saved).texts);
        EXPECT_EQ(restored.display(kTarget), "-17.5 LUFS");
        EXPECT_EQ(restored.display(kCeiling), "-2.3 dBTP");
    }
}

// A chunk handed to one thread stays as it was handed until that thread
// asks again, however often other threads save other states meanwhile.
TEST(StateChunk, AThreadsChunkStaysWholeUntilItsNextSave) {
    Instance host;
    setUserState(host);
    void* mine = nullptr;
    ASSERT_EQ(host.dispatch(effGetChunk, 0, 0, &mine), 28);
    const auto* bytes = static_cast<const std::uint8_t*>(mine);
    const std::vector<std::uint8_t> handed(bytes, bytes + 28);
    for (int round = 0; round < 3 * 8; ++round) {
        std::thread other([&] {
            host.set(kTarget, 0.1f * static_cast<float>(round % 10));
            (void)getChunk(host);
        });
        other.join();
    }
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 28), handed);
    // The same thread's next save is the state now in force.
    Instance restored;
    ASSERT_EQ(setChunk(restored, getChunk(host)), 1);
    EXPECT_EQ(controlsOf(restored).texts, controlsOf(host).texts);
}

// Two host threads save while a third moves a control: every chunk a saving
// thread copies restores (its checksum holds) and is one of the states the
// control passed through. Under ThreadSanitizer this also shows that no
// saver's copy races another's write.
TEST(StateChunk, ChunksSavedOnTwoThreadsWhileAControlMovesAllRestore) {
    Instance host;
    setUserState(host);
    std::atomic<bool> stop{false};
    std::thread mover([&] {
        for (int i = 0; !stop.load(); ++i) host.set(kTarget, (i % 2 == 0) ? 0.2f : 0.8f);
    });
    constexpr int kSaves = 4000;
    auto saver = [&](std::vector<std::vector<std::uint8_t>>& copies) {
        for (int i = 0; i < kSaves; ++i) {
            void* data = nullptr;
            const VstIntPtr size = host.dispatch(effGetChunk, 0, 0, &data);
            std::vector<std::uint8_t> copy(static_cast<std::size_t>(size));
            // A slow copy, as a host that compresses while it reads.
            for (std::size_t b = 0; b < copy.size(); ++b) {
                copy[b] = static_cast<const std::uint8_t*>(data)[b];
                std::this_thread::yield();
            }
            copies.push_back(std::move(copy));
        }
    };
    std::vector<std::vector<std::uint8_t>> first, second;
    std::thread savers[] = {std::thread(saver, std::ref(first)),
                            std::thread(saver, std::ref(second))};
    for (std::thread& t : savers) t.join();
    stop.store(true);
    mover.join();

    int failed = 0;
    for (const auto* copies : {&first, &second}) {
        for (const std::vector<std::uint8_t>& copy : *copies) {
            Instance restored;
            if (setChunk(restored, copy) != 1) {
                ++failed;
                continue;
            }
            const std::string target = restored.display(kTarget);
            EXPECT_TRUE(target == "-25.0 LUFS" || target == "-10.0 LUFS" || target == "-17.5 LUFS")
                << target;
            EXPECT_EQ(restored.display(kPlatform), "Deezer");
        }
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(first.size() + second.size(), 2u * kSaves);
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
