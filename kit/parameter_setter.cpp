#include "parameter_setter.h"

#include <cmath>

bool setParameterIfChanged(EffectCore& core, int32_t index, float normalized) {
    if (index < 0 || index >= kNumParameters || std::isnan(normalized)) return false;
    const ParameterInfo& parameter = core.parameter(index);
    const ParameterDefinition& definition = parameter.definition();
    const float clamped = normalized < 0 ? 0.0f : normalized > 1 ? 1.0f : normalized;
    const bool same = stepCount(definition) > 0
                          ? std::floor(plainForNormalized(definition, clamped)) == parameter.valueIndex()
                          : clamped == core.getParameter(index);
    if (same) return false;
    core.setParameter(index, normalized);
    return true;
}
