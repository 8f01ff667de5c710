/*
 * Maps each parameter's plain value to the host's [0, 1] and back, choosing the formula by the
 * row's kind.
 */
#include "param_table.h"

#include <cmath>

namespace orlavex {

float normalizeValue(const ParamSpec& d, float plain) {
    float n = 0.0f;
    switch (d.kind) {
        case ParamKind::Toggle:
        case ParamKind::Trigger:
            return plain >= 0.5f ? 1.0f : 0.0f;
        case ParamKind::List:
            // A list of one item has no span, and the division below would be by zero.
            if (listItemCount(d) < 2) return 0.0f;
            n = plain / static_cast<float>(listItemCount(d) - 1);
            break;
        default:
            n = (plain - d.min) / (d.max - d.min);
            break;
    }
    if (n < 0.0f) return 0.0f;
    if (n > 1.0f) return 1.0f;
    return n;
}

float denormalizeValue(const ParamSpec& d, float normalized) {
    if (d.kind == ParamKind::List) {
        return std::floor(0.5f + static_cast<float>(listItemCount(d) - 1) * normalized);
    }
    float p = d.min + (d.max - d.min) * normalized;
    // Steps count from min, not from zero: with min -24 and step 0.5, -13.8 becomes step 20, so
    // -14.0.
    if (d.step > 0.0f) p = d.min + d.step * std::floor((p - d.min) / d.step + 0.5f);
    if (p < d.min) return d.min;
    if (p > d.max) return d.max;
    return p;
}

}  // namespace orlavex
