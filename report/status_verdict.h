// The verdicts behind the two status lines, as a kind and the amount the
// line prints, so that a format without text outputs can show them too. The
// kinds' numbers are published (LV2 enumeration outputs): never renumber.
// [audio]
#pragma once

#include <cstdint>

#include "readings.h"

namespace orlavex {

// What the selected platform does with the programme.
enum class StatusKind : int32_t {
    Measuring = 0,        // "Measuring..."
    Paused = 1,           // "Paused"
    NotNormalized = 2,    // "Not normalized: plays as is"
    OnTarget = 3,         // "On target"
    AboveTarget = 4,      // "%.1f LU above target"
    TurnedDown = 5,       // "Turned down %.1f dB"
    TurnedUp = 6,         // "Turned up %.1f dB"
    PlaysQuieter = 7,     // "Plays %.1f dB quieter"
    BelowTarget = 8,      // "%.1f LU below target"
    NoTransport = 9,      // "Host has no transport", for a few seconds, before every other line
    WaitingForPlay = 10,  // "Waiting for playback": "While playing", the transport stands
};
inline constexpr int32_t kStatusKindCount = 11;

// How the true peak stands against the ceiling in force.
enum class PeakStatusKind : int32_t {
    NoPeak = 0,          // "True peak --"
    PeaksOk = 1,         // "Peaks OK, %.1f dB headroom"
    LoudMasterOver = 2,  // "Loud master: peaks %.1f over -2"
    OverCeiling = 3,     // "Peaks over ceiling by %.1f dB"
};
inline constexpr int32_t kPeakStatusKindCount = 4;

struct StatusVerdict {
    StatusKind kind;
    float amount;  // LU or dB as the line prints it; 0 where it prints none
};

struct PeakStatusVerdict {
    PeakStatusKind kind;
    float amount;  // dB; 0 where the line prints none
};

// [audio] `paused` is the Pause control as the status step reads it.
StatusVerdict statusVerdictOf(const PassValues& pass, bool paused);
PeakStatusVerdict peakStatusVerdictOf(const PassValues& pass);

}  // namespace orlavex
