#pragma once
// Turns bytes into a sequence of host calls on Pelta.clap, through its entry,
// factory, plug-in table and extension tables as a host makes them, in any order
// and with any arguments, null pointers and hostile events included, checking
// the engine, the parameters and every event the plug-in pushed after every
// call; then ordinary audio (one second, or a brief run: recovery.h), after which
// every output must be finite.
#include <cstddef>
#include <cstdint>
#include <string>

#include "recovery.h"

// Empty when every check held; otherwise what went wrong, and at which step.
std::string runClapHostCalls(const uint8_t* data, size_t size, fuzzing::Recovery recovery = fuzzing::Recovery::full);
