#include "run.h"

#include <cstring>

#include "../loudness/measure_frames.h"
#include "../report/readings.h"
#include "../report/status_verdict.h"
#include "controls.h"
#include "lv2_instance.h"
#include "port_table.h"

namespace orlavex::lv2 {

namespace {

// Frames measured per call of the measuring loop, which counts in int32.
constexpr uint32_t kMeasureChunk = 1u << 20;

void passThrough(const float* in, float* out, uint32_t frames) {
    if (out == nullptr) return;
    if (in == nullptr) {
        std::memset(out, 0, static_cast<std::size_t>(frames) * sizeof(float));
    } else if (in != out) {
        std::memmove(out, in, static_cast<std::size_t>(frames) * sizeof(float));
    }
}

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
    const PassValues pass = passValuesFor(instance.meter, inForce);
    const MeterReadings r = meterReadingsOf(instance.meter.measurement, pass);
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

}  // namespace

void resetMeasurement(Lv2Instance& instance) {
    resetLoudness(instance.meter.measurement);
    resetTruePeak(instance.meter.truePeak);
}

void restartMeasurement(Lv2Instance& instance) {
    resetLoudness(instance.meter.measurement);
    restartTruePeak(instance.meter.truePeak);
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    if (handle == nullptr || port >= kPortCount) return;
    static_cast<Lv2Instance*>(handle)->ports[port] = static_cast<float*>(data);
}

void run(LV2_Handle handle, uint32_t frames) {
    if (handle == nullptr) return;
    Lv2Instance& instance = *static_cast<Lv2Instance*>(handle);
    const ControlValues controls = readControls(instance);
    // Reset acts once per press: on the run that first sees the port on.
    if (controls.reset && !instance.resetHeld) restartMeasurement(instance);
    instance.resetHeld = controls.reset;

    const float* inLeft = instance.ports[PortInLeft];
    const float* inRight = instance.ports[PortInRight];
    if (!controls.paused && inLeft != nullptr && inRight != nullptr) {
        for (uint32_t start = 0; start < frames; start += kMeasureChunk) {
            const uint32_t n = frames - start < kMeasureChunk ? frames - start : kMeasureChunk;
            measureFrames(instance.meter.measurement, instance.meter.truePeak, inLeft + start,
                          inRight + start, static_cast<int32_t>(n));
        }
    } else if (frames > 0) {
        // Frames the meter does not see break the stream it measures.
        markTruePeakBreak(instance.meter.truePeak);
    }
    passThrough(inLeft, instance.ports[PortOutLeft], frames);
    passThrough(inRight, instance.ports[PortOutRight], frames);

    writeOutputs(instance, controlsInForce(controls));
}

}  // namespace orlavex::lv2
