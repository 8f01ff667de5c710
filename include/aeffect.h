// VST 2.4 host interface as Orlavex uses it: the AEffect descriptor, the
// callback signatures and the opcode numbers. Written from the published
// binary interface; the layout is pinned down by the static assertions below.
#pragma once

#include <cstddef>
#include <cstdint>

struct AEffect;

// Pointer-sized integer of the interface (32 bits on i686, 64 on x86-64).
using VstIntPtr = std::intptr_t;

// Host -> plug-in and plug-in -> host entry points. All use the platform's
// default C calling convention.
using audioMasterCallback = VstIntPtr (*)(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                          VstIntPtr value, void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr (*)(AEffect* effect, std::int32_t opcode,
                                            std::int32_t index, VstIntPtr value, void* ptr,
                                            float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs,
                                    std::int32_t sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                          std::int32_t sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, std::int32_t index, float value);
using AEffectGetParameterProc = float (*)(AEffect* effect, std::int32_t index);

struct AEffect {
    std::int32_t magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    std::int32_t initialDelay;
    std::int32_t realQualities;
    std::int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    std::int32_t uniqueID;
    std::int32_t version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

#if INTPTR_MAX == INT32_MAX
// The 32-bit host ABI.
static_assert(sizeof(AEffect) == 144);
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 4);
static_assert(offsetof(AEffect, process) == 8);
static_assert(offsetof(AEffect, setParameter) == 12);
static_assert(offsetof(AEffect, getParameter) == 16);
static_assert(offsetof(AEffect, numPrograms) == 20);
static_assert(offsetof(AEffect, numParams) == 24);
static_assert(offsetof(AEffect, numInputs) == 28);
static_assert(offsetof(AEffect, numOutputs) == 32);
static_assert(offsetof(AEffect, flags) == 36);
static_assert(offsetof(AEffect, resvd1) == 40);
static_assert(offsetof(AEffect, resvd2) == 44);
static_assert(offsetof(AEffect, initialDelay) == 48);
static_assert(offsetof(AEffect, realQualities) == 52);
static_assert(offsetof(AEffect, offQualities) == 56);
static_assert(offsetof(AEffect, ioRatio) == 60);
static_assert(offsetof(AEffect, object) == 64);
static_assert(offsetof(AEffect, user) == 68);
static_assert(offsetof(AEffect, uniqueID) == 72);
static_assert(offsetof(AEffect, version) == 76);
static_assert(offsetof(AEffect, processReplacing) == 80);
static_assert(offsetof(AEffect, processDoubleReplacing) == 84);
static_assert(offsetof(AEffect, future) == 88);
#elif INTPTR_MAX == INT64_MAX
// The natural 64-bit layout: pointer-sized members widen and align to 8.
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);
#else
#error "unsupported pointer size"
#endif

// 'VstP', first character in the most significant byte.
inline constexpr std::int32_t kEffectMagic = 0x56737450;
// The plug-in has its own editor window (effEditOpen and the others below).
inline constexpr std::int32_t effFlagsHasEditor = 1 << 0;
// The plug-in processes 32-bit float audio through processReplacing.
inline constexpr std::int32_t effFlagsCanReplacing = 1 << 4;
// The plug-in's state, programs included, travels as one opaque chunk
// (effGetChunk / effSetChunk) instead of parameter by parameter.
inline constexpr std::int32_t effFlagsProgramChunks = 1 << 5;

// Dispatcher opcodes (host -> plug-in).
enum DispatcherOpcode : std::int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,  // ptr: ERect** the plug-in points at its size
    effEditOpen = 14,     // ptr: the host's parent window (an X11 window id)
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effCanBeAutomated = 26,
    effGetProgramNameIndexed = 29,
    effGetPlugCategory = 35,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effCanDo = 51,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetProcessPrecision = 77,
};

// Host callback opcodes (plug-in -> host). Orlavex sends only these.
enum HostOpcode : std::int32_t {
    audioMasterAutomate = 0,
    // value = the VstTimeInfo fields wanted beyond the play state (none: 0);
    // returns a pointer to the host's VstTimeInfo, or 0 (vst_time_info.h).
    audioMasterGetTime = 7,
    audioMasterUpdateDisplay = 42,
    // Around an edit made in the plug-in's own editor (index: the parameter).
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// The editor's size as effEditGetRect hands it over, in pixels.
struct ERect {
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};
static_assert(sizeof(ERect) == 8);

// What effGetParameterProperties fills in for one parameter. No pointer in
// it, so the layout is the same on both builds: 152 bytes.
struct VstParameterProperties {
    float stepFloat;          // step in normalized units (flag kVstParameterUsesFloatStep)
    float smallStepFloat;     // fine step
    float largeStepFloat;     // coarse step
    char label[64];           // full name, NUL-terminated
    std::int32_t flags;       // kVstParameter* below
    std::int32_t minInteger;  // integer range (flag kVstParameterUsesIntegerMinMax)
    std::int32_t maxInteger;
    std::int32_t stepInteger;  // integer steps (flag kVstParameterUsesIntStep)
    std::int32_t largeStepInteger;
    char shortLabel[8];         // short name, at most 7 characters and a NUL
    std::int16_t displayIndex;  // flag kVstParameterSupportsDisplayIndex
    std::int16_t category;      // 1-based; flag kVstParameterSupportsDisplayCategory
    std::int16_t numParametersInCategory;
    std::int16_t reserved;
    char categoryLabel[24];  // NUL-terminated
    char future[16];
};

static_assert(sizeof(VstParameterProperties) == 152);
static_assert(offsetof(VstParameterProperties, stepFloat) == 0);
static_assert(offsetof(VstParameterProperties, smallStepFloat) == 4);
static_assert(offsetof(VstParameterProperties, largeStepFloat) == 8);
static_assert(offsetof(VstParameterProperties, label) == 12);
static_assert(offsetof(VstParameterProperties, flags) == 76);
static_assert(offsetof(VstParameterProperties, minInteger) == 80);
static_assert(offsetof(VstParameterProperties, maxInteger) == 84);
static_assert(offsetof(VstParameterProperties, stepInteger) == 88);
static_assert(offsetof(VstParameterProperties, largeStepInteger) == 92);
static_assert(offsetof(VstParameterProperties, shortLabel) == 96);
static_assert(offsetof(VstParameterProperties, displayIndex) == 104);
static_assert(offsetof(VstParameterProperties, category) == 106);
static_assert(offsetof(VstParameterProperties, numParametersInCategory) == 108);
static_assert(offsetof(VstParameterProperties, reserved) == 110);
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112);
static_assert(offsetof(VstParameterProperties, future) == 136);

// VstParameterProperties::flags.
inline constexpr std::int32_t kVstParameterIsSwitch = 1 << 0;
inline constexpr std::int32_t kVstParameterUsesIntegerMinMax = 1 << 1;
inline constexpr std::int32_t kVstParameterUsesFloatStep = 1 << 2;
inline constexpr std::int32_t kVstParameterUsesIntStep = 1 << 3;
inline constexpr std::int32_t kVstParameterSupportsDisplayIndex = 1 << 4;
inline constexpr std::int32_t kVstParameterSupportsDisplayCategory = 1 << 5;
inline constexpr std::int32_t kVstParameterCanRamp = 1 << 6;

inline constexpr VstIntPtr kPlugCategEffect = 1;
inline constexpr VstIntPtr kVstProcessPrecision32 = 0;

// The entry point a Linux VST 2 host looks up with dlsym.
extern "C" AEffect* VSTPluginMain(audioMasterCallback hostCallback);
