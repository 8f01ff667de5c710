/*
 * Both accessors resolve the instance through instanceOf first, so a null effect or null object
 * pointer makes a write do nothing and a read return 0.
 */
#include "parameter_callbacks.h"

#include "../params/param_values.h"
#include "plugin_instance.h"

namespace orlavex {

void setParameter(AEffect* effect, int32_t index, float value) {
    PluginInstance* instance = instanceOf(effect);
    if (instance == nullptr) return;
    setParamValue(instance->params, hostLinkOf(*instance), index, value);
}

float getParameter(AEffect* effect, int32_t index) {
    PluginInstance* instance = instanceOf(effect);
    if (instance == nullptr) return 0.0f;
    return getParamValue(instance->params, index);
}

}  // namespace orlavex
