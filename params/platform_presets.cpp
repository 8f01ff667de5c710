/*
 * Holds the constant figures per platform that selectPlatformWith reads by index, copying target
 * and ceiling into the controls for every platform but Custom.
 */
#include "platform_presets.h"

namespace orlavex {

namespace {
using M = NormalizationMode;
}  // namespace

// A row's position is its identity: platformIndex, the Platform control and the saved chunk all
// hold this number, so reordering rows makes old sessions restore another platform. A row left out
// would still compile, leaving the last entry zeroed with a null name.
const PlatformPreset platformPresets[kPlatformCount] = {
    {kPlatformNames[0], -14.0f, -1.0f, M::UpAndDown, 0.5f, -2.0f},
    {kPlatformNames[1], -11.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {kPlatformNames[2], -19.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {kPlatformNames[3], -16.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {kPlatformNames[4], -14.0f, -1.0f, M::DownOnly, 0.5f, 0.0f},
    {kPlatformNames[5], -14.0f, -2.0f, M::DownOnly, 0.5f, 0.0f},
    {kPlatformNames[6], -14.0f, -1.0f, M::DownOnly, 0.5f, 0.0f},
    {kPlatformNames[7], -18.0f, -1.0f, M::DownOnly, 0.5f, 0.0f},
    {kPlatformNames[8], -15.0f, -1.0f, M::DownOnly, 0.5f, 0.0f},
    {kPlatformNames[9], -14.0f, -1.0f, M::NoNormalization, 0.5f, 0.0f},
    {kPlatformNames[10], -10.5f, -1.0f, M::TargetOnly, 1.5f, 0.0f},
    {kPlatformNames[11], -16.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {kPlatformNames[12], -14.0f, -1.0f, M::UpAndDown, 0.5f, 0.0f},
    {kPlatformNames[13], -23.0f, -1.0f, M::TargetOnly, 0.5f, 0.0f},
    {kPlatformNames[14], -24.0f, -2.0f, M::TargetOnly, 0.5f, 0.0f},
    {kPlatformNames[15], -9.0f, -0.3f, M::TargetOnly, 0.5f, 0.0f},
    // Custom keeps whatever Target and TP Ceiling are set.
    {kPlatformNames[16], 0.0f, 0.0f, M::TargetOnly, 0.5f, 0.0f},
};

}  // namespace orlavex
