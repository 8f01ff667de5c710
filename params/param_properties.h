// What a host's generic parameter view is told about each parameter through
// effGetParameterProperties: full and short names, which ones are switches,
// the steps of the settable ones and the groups the view is divided into.
#pragma once

#include <cstdint>

#include "../include/aeffect.h"
#include "../include/orlavex_params.h"

namespace orlavex {

// [any] Fills `out` for parameter `index` and returns true; returns false and
// writes nothing for an index that names no parameter or a null `out`.
bool fillParamProperties(int32_t index, VstParameterProperties* out);

}  // namespace orlavex
