#pragma once
// The 16 programs: a name and the 21 normalized parameter values of each.
#include <cstdint>

#include "parameter_info.h"

constexpr int32_t kNumPrograms = 16;
constexpr int32_t kProgramNameChars = 24;

struct FactoryProgram {
    const char* name;
    float values[kNumParameters];
};

extern const FactoryProgram kFactoryPrograms[kNumPrograms];

struct ProgramBank {
    char programNames[kNumPrograms][kProgramNameChars + 1];
    // The current program's entry holds the values it had when it was chosen; the
    // live values are in the descriptors until another program is chosen.
    float programValues[kNumPrograms][kNumParameters];
    int32_t currentProgram = 0;

    ProgramBank();  // a copy of the factory table
};
