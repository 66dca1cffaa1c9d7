#pragma once
// The component's saved state: our own small binary format, little-endian so
// that a session moves between platforms.
//
//   "PLT3"  magic
//   uint32  version (1)
//   uint32  bytes that follow (1816 for version 1)
//   int32   current program
//   21 x float32  the live normalized values
//   16 x { 24 bytes name, zero-padded; 21 x float32 stored values }
#include <cstddef>
#include <cstdint>

#include "effect_core.h"
#include "vst3_abi.h"

namespace pelta3 {

constexpr uint32_t kStateVersion = 1;
constexpr size_t kStateHeaderBytes = 12;
constexpr size_t kStateBodyBytes = 4 + 4 * kNumParameters + kNumPrograms * (kProgramNameChars + 4 * kNumParameters);
constexpr size_t kStateBytes = kStateHeaderBytes + kStateBodyBytes;

void encodeState(const EffectCore::Snapshot& snapshot, uint8_t (&bytes)[kStateBytes]);
// False for a wrong magic, another version or length, or any value out of range.
bool decodeState(const uint8_t (&bytes)[kStateBytes], EffectCore::Snapshot& snapshot);

// Writes the state at the stream's current position.
bool writeState(vst3::IBStream* stream, const EffectCore::Snapshot& snapshot);
// Reads a state from the stream's current position, taking only its own bytes;
// false, with the snapshot undefined, for a short, corrupt or newer stream.
bool readState(vst3::IBStream* stream, EffectCore::Snapshot& snapshot);

}  // namespace pelta3
