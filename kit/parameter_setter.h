#pragma once
// A host's value for a parameter, applied only when it differs from the one the
// core holds: hosts repeat values (some send every saved value in each first
// block), and a value that changes nothing must redesign nothing.
#include <cstdint>

#include "effect_core.h"

// normalized as EffectCore::setParameter takes it; a list's value counts by the
// entry it selects. True when the core took the value.
bool setParameterIfChanged(EffectCore& core, int32_t index, float normalized);
