// Names, unit labels and value texts of the parameters, as the host's
// generic parameter view shows them. The display text of a parameter, status
// lines included, is put together in report/param_display.h.
#pragma once

#include <cstdint>

namespace orlavex {

// [control] Each writes nothing for an index that names no parameter or a
// null `dest`.
void copyParamName(int32_t index, char* dest);
void copyParamLabel(int32_t index, char* dest);

// [any] Builds the value text of parameter `index` (isParamIndex) with plain value
// `v` into a 40-byte scratch (status lines excepted). Allocation-free once
// prepareTextFormatting has run.
void formatParamValue(int32_t index, float v, char (&scratch)[40]);

}  // namespace orlavex
