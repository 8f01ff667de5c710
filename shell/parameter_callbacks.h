// The AEffect's parameter accessors: find the instance and hand its
// parameter state to params/.
#pragma once

#include <cstdint>

#include "../include/aeffect.h"
#include "../include/host_entry.h"

namespace orlavex {

// [control, any number of threads] Any index and value; see setParamValue.
ORLAVEX_HOST_ENTRY void setParameter(AEffect* effect, int32_t index, float value);
// [any] The normalized value; 0 for a null effect or an index that names no
// parameter.
ORLAVEX_HOST_ENTRY float getParameter(AEffect* effect, int32_t index);

}  // namespace orlavex
