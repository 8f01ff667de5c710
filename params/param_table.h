// The mappings between plain values and the normalized [0, 1] values hosts
// see, as the plug-in applies them to each parameter's row (kParamSpecs in
// include/orlavex_params.h, the one description of every parameter).
#pragma once

#include <cstdint>

#include "../include/orlavex_params.h"

namespace orlavex {

// Bound of a parameter's name as the plug-in writes it, terminator included.
inline constexpr int32_t kParamNameSize = 20;

// [any] The mappings between plain and normalized values.
float normalizeValue(const ParamSpec& d, float plain);
// [any] `normalized` must already lie in [0, 1].
float denormalizeValue(const ParamSpec& d, float normalized);

}  // namespace orlavex
