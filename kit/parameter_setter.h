#pragma once
// A host's value for a parameter, applied only when it differs from the one the
// core holds: hosts repeat values (some send every saved value in each first
// block), and a value that changes nothing must redesign nothing.
#include <cstdint>

#include "effect_core.h"

// Whether `normalized` (as EffectCore::setParameter takes it) changes what the
// parameter holds; a list's value counts by the entry it selects. False for an
// unknown index and for NaN.
bool changesParameter(const EffectCore& core, int32_t index, float normalized);

// Applies the value through `target`, the core or anything with its
// setParameter, when it changes the parameter; true when it did.
template <typename Target>
bool setParameterIfChanged(const EffectCore& core, Target& target, int32_t index, float normalized) {
    if (!changesParameter(core, index, normalized)) return false;
    target.setParameter(index, normalized);
    return true;
}

inline bool setParameterIfChanged(EffectCore& core, int32_t index, float normalized) {
    return setParameterIfChanged(core, core, index, normalized);
}
