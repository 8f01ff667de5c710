// The one-minute loudness history: a point every tenth block-closing
// callback, published relative to the current target. Audio thread.
#pragma once

#include "publish_meters.h"

namespace orlavex {

struct PluginInstance;

void appendHistory(PluginInstance& instance, const PassValues& pass);
void publishHistory(PluginInstance& instance, const PassValues& pass);

}  // namespace orlavex
