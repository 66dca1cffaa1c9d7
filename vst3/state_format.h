#pragma once
// The component's saved state: the kit's state codec over the host's IBStream.
#include "effect_core.h"
#include "state_codec.h"
#include "vst3_abi.h"

namespace pelta3 {

using state_codec::decodeState;
using state_codec::encodeState;
using state_codec::kStateBytes;

// Writes the state at the stream's current position.
bool writeState(vst3::IBStream* stream, const EffectCore::Snapshot& snapshot);
// Reads a state from the stream's current position, taking only its own bytes;
// false, with the snapshot undefined, for a short, corrupt or newer stream.
bool readState(vst3::IBStream* stream, EffectCore::Snapshot& snapshot);

}  // namespace pelta3
