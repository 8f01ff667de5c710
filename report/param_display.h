// The display text of a parameter, as the host asks for it
// (effGetParamDisplay): the two status lines from their hand-over, every
// other parameter's value text from params/.
#pragma once

#include <cstdint>

#include "../params/param_state.h"
#include "report_state.h"

namespace orlavex {

// [any, any number of threads at once] Writes the text (32-byte rule) into
// `dest`; nothing for an index that names no parameter or a null `dest`. Writes
// nothing shared: a status line is copied through its hand-over.
void formatParamDisplay(const ReportState& report, const ParamState& params, int32_t index,
                        char* dest);

}  // namespace orlavex
