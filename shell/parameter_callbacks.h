// The AEffect's parameter accessors: find the instance and hand its
// parameter state to params/.
#pragma once

#include <cstdint>

#include "../include/aeffect.h"

namespace orlavex {

// [control] Any index and value; see setParamValue.
void setParameter(AEffect* effect, int32_t index, float value);
// [any] The normalized value; 0 for a null effect or an index outside 0..80.
float getParameter(AEffect* effect, int32_t index);

}  // namespace orlavex
