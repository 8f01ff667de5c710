// The host's time info of the VST 2 interface, as the answer to
// audioMasterGetTime: a pointer to this record, or 0 from a host without a
// transport. Declared from the binary layout (eight doubles, then six 32-bit
// integers); the assertions below pin it down on both builds.
#pragma once

#include <cstddef>
#include <cstdint>

struct VstTimeInfo {
    double samplePos;      // position of the callback's first frame, in frames
    double sampleRate;     // Hz
    double nanoSeconds;    // system time
    double ppqPos;         // musical position, quarter notes
    double tempo;          // beats per minute
    double barStartPos;    // last bar start, quarter notes
    double cycleStartPos;  // loop start, quarter notes
    double cycleEndPos;    // loop end, quarter notes
    std::int32_t timeSigNumerator;
    std::int32_t timeSigDenominator;
    std::int32_t smpteOffset;
    std::int32_t smpteFrameRate;
    std::int32_t samplesToNextClock;
    std::int32_t flags;  // VstTimeInfoFlags
};

// Bits of VstTimeInfo::flags.
enum VstTimeInfoFlags : std::int32_t {
    kVstTransportChanged = 1,      // play state or position changed
    kVstTransportPlaying = 2,      // the transport is playing
    kVstTransportCycleActive = 4,  // a loop is active
    kVstTransportRecording = 8,    // recording
};

// The same 88 bytes on the 32-bit and the 64-bit ABI: the doubles come
// first, so no padding moves the integers.
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, samplePos) == 0);
static_assert(offsetof(VstTimeInfo, sampleRate) == 8);
static_assert(offsetof(VstTimeInfo, nanoSeconds) == 16);
static_assert(offsetof(VstTimeInfo, ppqPos) == 24);
static_assert(offsetof(VstTimeInfo, tempo) == 32);
static_assert(offsetof(VstTimeInfo, barStartPos) == 40);
static_assert(offsetof(VstTimeInfo, cycleStartPos) == 48);
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 68);
static_assert(offsetof(VstTimeInfo, smpteOffset) == 72);
static_assert(offsetof(VstTimeInfo, smpteFrameRate) == 76);
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(VstTimeInfo, flags) == 84);
