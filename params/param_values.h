// Per-instance parameter values, the host's get/set entry points, the
// trigger buttons and the announcement of control values to the host.
#pragma once

#include <cstdint>

#include "../include/aeffect.h"

namespace orlavex {

struct PluginInstance;

// Stores a plain value and then normalizeValue of it (whole-word atomic
// stores). Either thread, for the parameters that thread owns.
void storePlainValue(PluginInstance& instance, int32_t index, float plain);

// Control thread. Pushes the seven control values to the host with
// audioMasterAutomate, then asks for audioMasterUpdateDisplay. Does nothing
// without a host callback or while an announcement is already under way.
void announceControls(PluginInstance& instance);

// AEffect entry points. Control thread.
void setParameter(AEffect* effect, int32_t index, float value);
float getParameter(AEffect* effect, int32_t index);

}  // namespace orlavex
