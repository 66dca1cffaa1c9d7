/*
 * Decides whether a host's value would change a parameter, comparing list entries by index and
 * other values exactly after clamping; it only reads the core.
 */
#include "parameter_setter.h"

#include <cmath>

bool changesParameter(const EffectCore& core, int32_t index, float normalized) {
    // NaN must go here: it would pass the clamp below and then compare unequal to whatever is
    // held.
    if (index < 0 || index >= kNumParameters || std::isnan(normalized)) return false;
    const ParameterInfo& parameter = core.parameter(index);
    const ParameterDefinition& definition = parameter.definition();
    const float clamped = normalized < 0 ? 0.0f : normalized > 1 ? 1.0f : normalized;
    if (stepCount(definition) > 0) return std::floor(plainForNormalized(definition, clamped)) != parameter.valueIndex();
    return clamped != core.getParameter(index);
}
