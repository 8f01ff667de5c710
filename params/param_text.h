// Names, unit labels and value texts of the parameters, as the host's
// generic parameter view shows them. Control thread.
#pragma once

#include <cstdint>

namespace orlavex {

struct PluginInstance;

// Each writes nothing for an index outside 0..80 or a null `dest`.
void copyParamName(const PluginInstance& instance, int32_t index, char* dest);
void copyParamLabel(const PluginInstance& instance, int32_t index, char* dest);
void formatParamDisplay(PluginInstance& instance, int32_t index, char* dest);

// Builds the value text of parameter `index` with plain value `v` into a
// 40-byte scratch (status lines excepted).
void formatParamValue(int32_t index, float v, char (&scratch)[40]);

}  // namespace orlavex
