#include "run.h"

#include <lv2/atom/util.h>

#include <limits>

#include "../report/readings.h"
#include "../report/status_verdict.h"
#include "controls.h"
#include "lv2_instance.h"
#include "port_table.h"

namespace orlavex::lv2 {

namespace {

// Frames per engine call, which counts in int32.
constexpr uint32_t kMeasureChunk = 1u << 20;

// Every output stays within the range its port declares, as the VST 2
// edition's outputs stay within their parameter's.
void writePort(Lv2Instance& instance, uint32_t port, float value) {
    float* p = instance.ports[port];
    if (p == nullptr) return;
    const PortInfo& info = portInfo(port);
    if (!(value >= info.min)) value = info.min;  // NaN too
    if (value > info.max) value = info.max;
    *p = value;
}

void writeOutputs(Lv2Instance& instance, const PassControls& inForce) {
    const MeterSnapshot meter = meterSnapshot(*instance.engine);
    const PassValues pass = passValuesFor(meter, inForce);
    const MeterReadings r = meterReadingsOf(meter, pass);
    writePort(instance, PortMomentary, r.momentary);
    writePort(instance, PortShortTerm, r.shortTerm);
    writePort(instance, PortIntegrated, r.integrated);
    writePort(instance, PortRange, r.range);
    writePort(instance, PortTruePeak, r.truePeak);
    writePort(instance, PortMomentaryMax, r.momentaryMax);
    writePort(instance, PortShortTermMax, r.shortTermMax);
    writePort(instance, PortTime, r.seconds);
    writePort(instance, PortGainToTarget, r.gainToTarget);
    writePort(instance, PortTpHeadroom, r.tpHeadroom);
    writePort(instance, PortTpOver, r.tpOver);
    writePort(instance, PortMeterVsTarget, r.meterVsTarget);
    writePort(instance, PortTargetInForce, pass.passTarget);
    writePort(instance, PortCeilingInForce, pass.effectiveCeiling);
    const StatusVerdict status = statusVerdictOf(pass, inForce.paused);
    writePort(instance, PortStatus, static_cast<float>(status.kind));
    writePort(instance, PortStatusAmount, status.amount);
    const PeakStatusVerdict peak = peakStatusVerdictOf(pass);
    writePort(instance, PortTpStatus, static_cast<float>(peak.kind));
    writePort(instance, PortTpStatusAmount, peak.amount);
    writePort(instance, PortPlr, r.plr);
    writePort(instance, PortPsr, r.psr);
}

// The speed of a time:Position object, when it carries one as a number.
bool speedOf(const PositionUrids& u, const LV2_Atom_Object* object, float& speed) {
    const LV2_Atom* value = nullptr;
    lv2_atom_object_get(object, u.timeSpeed, &value, 0);
    if (value == nullptr) return false;
    if (value->type == u.atomFloat && value->size >= sizeof(float)) {
        speed = reinterpret_cast<const LV2_Atom_Float*>(value)->body;
    } else if (value->type == u.atomDouble && value->size >= sizeof(double)) {
        speed = static_cast<float>(reinterpret_cast<const LV2_Atom_Double*>(value)->body);
    } else if (value->type == u.atomInt && value->size >= sizeof(int32_t)) {
        speed = static_cast<float>(reinterpret_cast<const LV2_Atom_Int*>(value)->body);
    } else if (value->type == u.atomLong && value->size >= sizeof(int64_t)) {
        speed = static_cast<float>(reinterpret_cast<const LV2_Atom_Long*>(value)->body);
    } else {
        return false;
    }
    return true;
}

// Reads the run's positions in order: the latest speed tells whether the
// host's transport plays. A position without a speed (a jump) changes
// nothing, as a jump while playing changes nothing for the measurement.
void readPositions(Lv2Instance& instance) {
    const PositionUrids& u = instance.urids;
    const LV2_Atom_Sequence* sequence = instance.position;
    if (!u.mapped || sequence == nullptr || sequence->atom.type != u.atomSequence) return;
    for (const LV2_Atom_Event* event = lv2_atom_sequence_begin(&sequence->body);
         !lv2_atom_sequence_is_end(&sequence->body, sequence->atom.size, event);
         event = lv2_atom_sequence_next(event)) {
        if (event->body.type != u.atomObject && event->body.type != u.atomBlank) continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
        if (object->body.otype != u.timePosition) continue;
        float speed = 0.0f;
        if (speedOf(u, object, speed)) instance.hostPlaying = speed != 0.0f;
    }
}

// What the host said of its transport: nothing without urid:map or with
// the position port unconnected, as a VST 2 host that answers no time info.
HostTransport hostTransportOf(const Lv2Instance& instance) {
    if (!instance.urids.mapped || instance.position == nullptr) return HostTransport::None;
    return instance.hostPlaying ? HostTransport::Playing : HostTransport::Stopped;
}

}  // namespace

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    if (handle == nullptr || port >= kPortCount) return;
    Lv2Instance& instance = *static_cast<Lv2Instance*>(handle);
    if (port == PortPosition) {
        instance.position = static_cast<const LV2_Atom_Sequence*>(data);
        return;
    }
    instance.ports[port] = static_cast<float*>(data);
}

namespace {

// One click of Reset is one reset, in both kinds of host. A host that
// honours pprop:trigger turns the port on for a run and back to 0: one
// press, at the rise. A host that shows the port as a latching button
// (Ardour 7.3, Qtractor: the first click lights it, the next unlights it)
// turns it on and off in turn, a click each: the fall is a press too once the
// port has stood on for more than a run.
bool resetPressed(Lv2Instance& instance, bool on) {
    bool press;
    if (on) {
        press = !instance.resetHeld;
        if (instance.resetOnRuns < kLatchedAfterRuns) ++instance.resetOnRuns;
    } else {
        press = instance.resetHeld && instance.resetOnRuns >= kLatchedAfterRuns;
        instance.resetOnRuns = 0;
    }
    instance.resetHeld = on;
    return press;
}

}  // namespace

void run(LV2_Handle handle, uint32_t frames) {
    if (handle == nullptr) return;
    Lv2Instance& instance = *static_cast<Lv2Instance*>(handle);
    const ControlValues controls = readControls(instance);
    readPositions(instance);

    MeterBlockControls block{};
    block.callbackFrames = frames > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())
                               ? std::numeric_limits<int32_t>::max()
                               : static_cast<int32_t>(frames);
    block.transport = controls.transport;
    block.host = controls.transport == TransportMode::Free ? HostTransport::NotAsked
                                                           : hostTransportOf(instance);
    block.resetRequested = resetPressed(instance, controls.reset);
    block.paused = controls.paused;

    const float* inLeft = instance.ports[PortInLeft];
    const float* inRight = instance.ports[PortInRight];
    float* outLeft = instance.ports[PortOutLeft];
    float* outRight = instance.ports[PortOutRight];
    MeterBlockResult result{};
    uint32_t start = 0;
    do {
        const uint32_t n = frames - start < kMeasureChunk ? frames - start : kMeasureChunk;
        const float* l = inLeft != nullptr ? inLeft + start : nullptr;
        const float* r = inRight != nullptr ? inRight + start : nullptr;
        const auto count = static_cast<int32_t>(n);
        result = processMeterBlock(*instance.engine, l, r, count, block);
        passMeterAudio(l, outLeft != nullptr ? outLeft + start : nullptr, count);
        passMeterAudio(r, outRight != nullptr ? outRight + start : nullptr, count);
        // The rest of the run is the same host callback.
        block.host = HostTransport::LaterChunk;
        block.resetRequested = false;
        start += n;
    } while (start < frames);

    PassControls inForce = controlsInForce(controls);
    inForce.noTransportNotice = result.noTransportNotice;
    inForce.waitingForPlay = result.waitingForPlay;
    writeOutputs(instance, inForce);
}

}  // namespace orlavex::lv2
