// What a host's generic parameter view is told about each parameter through
// effGetParameterProperties: full and short names, which ones are switches,
// the steps of the settable ones and the groups the view is divided into.
#pragma once

#include <cstdint>

#include "../include/aeffect.h"

namespace orlavex {

// The groups of the view, in display order (1-based, as hosts number them).
enum class ParamCategory : int16_t {
    Controls = 1,
    Readings = 2,
    Verdict = 3,
    History = 4,
};

// [any] Fills `out` for parameter `index` and returns true; returns false and
// writes nothing for an index that names no parameter or a null `out`.
bool fillParamProperties(int32_t index, VstParameterProperties* out);

}  // namespace orlavex
