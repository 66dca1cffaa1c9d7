/*
 * The callback answers from one shared TestHost, so a test scripts the next answer by writing to
 * testHost() and reads recorded automation back from it. That object outlives each test, so
 * fixtures assign a fresh one before building an effect.
 */
#pragma once
// A scripted host for the plug-in tests: answers its version and process level,
// and records automation.
#include <cstdint>
#include <utility>
#include <vector>

#include "aeffect.h"

struct TestHost {
    intptr_t version = kVstVersion;
    int32_t processLevel = kVstProcessLevelRealtime;
    std::vector<std::pair<int32_t, float>> automated;
};

inline TestHost& testHost() {
    static TestHost host;
    return host;
}

inline intptr_t VST2_CALL testHostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t, void*,
                                           float opt) {
    TestHost& host = testHost();
    switch (opcode) {
    case audioMasterVersion:
        return host.version;
    case audioMasterGetCurrentProcessLevel:
        return host.processLevel;
    case audioMasterAutomate:
        host.automated.emplace_back(index, opt);
        return 0;
    default:
        return 0;
    }
}
