#pragma once
// The effect's saved state, the same in every format that saves a blob: our own
// small binary format, little-endian so that a session moves between platforms.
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

namespace state_codec {

constexpr uint32_t kStateVersion = 1;
constexpr size_t kStateHeaderBytes = 12;
constexpr size_t kStateBodyBytes = 4 + 4 * kNumParameters + kNumPrograms * (kProgramNameChars + 4 * kNumParameters);
constexpr size_t kStateBytes = kStateHeaderBytes + kStateBodyBytes;

void encodeState(const EffectCore::Snapshot& snapshot, uint8_t (&bytes)[kStateBytes]);
// False for a wrong magic, another version or length, or any value out of range.
bool decodeState(const uint8_t (&bytes)[kStateBytes], EffectCore::Snapshot& snapshot);

// A host's stream, one call at a time: the bytes moved (possibly fewer than
// asked), 0 at its end, or a negative number on error.
using StreamCall = int64_t (*)(void* stream, void* buffer, size_t bytes);

// Writes the whole state, call after call; false when the stream fails or stalls.
bool writeState(StreamCall write, void* stream, const EffectCore::Snapshot& snapshot);
// Reads one state, taking only its own bytes, call after call; false, with the
// snapshot undefined, for a short, corrupt or newer stream.
bool readState(StreamCall read, void* stream, EffectCore::Snapshot& snapshot);

}  // namespace state_codec
