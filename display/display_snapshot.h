// What the meter's face shows, as one plain record: the readings, the two
// status lines, the history, the platform with its target, ceiling and
// tolerance, and the state of the controls. Each edition fills it from its
// own outputs (the VST 2 instance's parameter values and status lines, the
// LV2 UI's port events); the drawing code in display/ reads nothing else.
// No pointers in it: it is copied whole between threads and modules and
// compared byte for byte (fill it from a zeroed record).
#pragma once

#include <cstdint>

#include "../include/orlavex_params.h"

namespace orlavex::display {

inline constexpr int32_t kSnapshotTextSize = 40;  // a status line: 39 characters and a NUL
inline constexpr int32_t kSnapshotHistoryPoints = kHistoryPoints;  // 60, one a second
// A control the edition does not offer (the LV2 edition has no Host
// Updates).
inline constexpr int32_t kNotOffered = -1;

struct DisplaySnapshot {
    // Readings. Loudness in LUFS and true peak in dBTP sit at kMeterFloor
    // while nothing is measured; PLR and PSR at kRatioFloor.
    float momentary;
    float shortTerm;
    float integrated;
    float range;     // LU
    float truePeak;  // maximum since the reset, dBTP
    float momentaryMax;
    float shortTermMax;
    float seconds;       // measured time
    float gainToTarget;  // dB
    float tpHeadroom;    // dB
    float plr;           // LU
    float psr;           // LU
    int32_t tpOver;      // 1: the true peak is over the ceiling in force

    // The platform and what is judged against.
    int32_t platform;  // 0 .. kPlatformCount - 1
    float target;      // LUFS, in force
    float ceiling;     // dBTP, in force
    float tolerance;   // LU either side of the target

    // Controls.
    int32_t paused;       // 0 or 1
    int32_t transport;    // TransportMode, or kNotOffered
    int32_t hostUpdates;  // HostUpdates, or kNotOffered

    // Short-term loudness once a second relative to the target, oldest
    // first; kHistoryFloor where nothing was measured. historyCount is 0 when
    // the edition keeps no history (the view then draws only its own trace).
    int32_t historyCount;
    float history[kSnapshotHistoryPoints];

    char status[kSnapshotTextSize];
    char peakStatus[kSnapshotTextSize];
};

// What a click, a wheel step or a key asks of the controls. The view
// computes the new value from the snapshot it shows; the edition's adapter
// turns it into a host edit.
enum class ControlKind : int32_t {
    None = 0,
    Platform = 1,     // value: the platform index
    Reset = 2,        // value unused
    Pause = 3,        // value: 0 or 1
    Transport = 4,    // value: TransportMode
    HostUpdates = 5,  // value: HostUpdates
};

struct ControlAction {
    ControlKind kind;
    int32_t value;
};

}  // namespace orlavex::display
