// The LV2 edition's per-instance record: the port buffers the host
// connected, the meter engine, the URIDs of the host's positions and the
// little state the shell keeps between runs. One allocation, made by
// instantiate, besides the engine's own.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstdint>

#include "../engine/meter_engine.h"
#include "port_table.h"

namespace orlavex::lv2 {

// Runs the Reset port must stand on before its fall counts as a click of a
// latching button: a host that honours pprop:trigger holds it for one.
inline constexpr uint32_t kLatchedAfterRuns = 2;

// The URIDs a time:Position is read with; written by instantiate only.
struct PositionUrids {
    bool mapped;  // the host gave urid:map: positions can be read
    LV2_URID atomBlank;
    LV2_URID atomObject;
    LV2_URID atomSequence;
    LV2_URID atomFloat;
    LV2_URID atomDouble;
    LV2_URID atomInt;
    LV2_URID atomLong;
    LV2_URID timePosition;
    LV2_URID timeSpeed;
};

struct Lv2Instance {
    // [audio] Written by connect_port, read by run(); null until connected.
    // The slot of PortPosition stays null: `position` holds that port.
    float* ports[kPortCount];
    const LV2_Atom_Sequence* position;  // [audio] as ports
    // The meter; created by instantiate, driven by run() and by activate,
    // which the host never runs during audio.
    MeterEngine* engine;
    PositionUrids urids;   // written by instantiate
    bool hostPlaying;      // [audio] the speed of the host's latest position is not 0
    bool resetHeld;        // [audio] the Reset port was on in the last run
    uint32_t resetOnRuns;  // [audio] runs the Reset port has stood on, up to kLatchedAfterRuns
    // [control] deactivate ran: the next activate continues a stream the
    // host broke off, not a new one.
    bool deactivated;
};

}  // namespace orlavex::lv2
