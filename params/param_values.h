// Per-instance parameter values: the host's get and set, the trigger buttons
// and the announcement of control values to the host.
#pragma once

#include <cstdint>

#include "host_link.h"
#include "param_state.h"

namespace orlavex {

// [any] Stores a plain value and then normalizeValue of it (whole-word atomic
// stores). Called by the thread that owns the parameter: the control thread
// for controls, the audio thread (or the measurement reset) for outputs.
void storePlainValue(ParamState& params, int32_t index, float plain);

// [control, any number of threads] Pushes the seven control values to the
// host with audioMasterAutomate, then asks for audioMasterUpdateDisplay; if
// a write from inside left Platform showing another platform than the one
// in force, shows the one in force again and tells the host once. Does
// nothing without a host callback or from inside this thread's own
// announcement; other threads' announcements run side by side.
void announceControls(ParamState& params, HostLink host);

// [control, any number of threads] The same for the `count` parameters at
// `indices`, in that order: the host is told exactly these.
void announceParams(ParamState& params, HostLink host, const int32_t* indices, int32_t count);

// [control, any number of threads] Asks the host to read every value again
// (audioMasterUpdateDisplay alone): values changed that the host is not to
// take as edits. Nothing from inside this thread's own announcement.
void askHostToReread(ParamState& params, HostLink host);

// [any] True while this thread is inside an announcement of `params`.
bool announcingOnThisThread(const ParamState& params);

// [control, any number of threads] What the AEffect's setParameter does with
// a value the host sends for parameter `index` (any index, any value): a
// NaN is ignored; otherwise stores it, and for a new platform or a button
// press acts on it and announces the controls.
void setParamValue(ParamState& params, HostLink host, int32_t index, float value);

// [any] The normalized value of parameter `index`; 0 for an index that names no parameter.
float getParamValue(const ParamState& params, int32_t index);

}  // namespace orlavex
