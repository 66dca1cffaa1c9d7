#pragma once
// Turns bytes into a sequence of host calls on a fresh effect, through its
// AEffect record as a host makes them, checking the engine after every call;
// then ordinary audio (one second, or a brief run: recovery.h), after which
// every output must be finite.
#include <cstddef>
#include <cstdint>
#include <string>

#include "recovery.h"

// Empty when every check held; otherwise what went wrong, and at which step.
std::string runHostCalls(const uint8_t* data, size_t size, fuzzing::Recovery recovery = fuzzing::Recovery::full);
