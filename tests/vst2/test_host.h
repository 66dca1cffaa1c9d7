#pragma once
// A scripted host for the plug-in tests: answers its version and process level,
// and records automation and display updates.
#include <cstdint>
#include <utility>
#include <vector>

#include "aeffect.h"

struct TestHost {
    intptr_t version = kVstVersion;
    int32_t processLevel = kVstProcessLevelRealtime;
    std::vector<std::pair<int32_t, float>> automated;
    // What the host reads back at each display update: the program and every value.
    struct DisplayUpdate {
        intptr_t program;
        std::vector<float> values;
    };
    std::vector<DisplayUpdate> displayUpdates;
};

inline TestHost& testHost() {
    static TestHost host;
    return host;
}

inline intptr_t VST2_CALL testHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void*,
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
    case audioMasterUpdateDisplay: {
        TestHost::DisplayUpdate update{effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0), {}};
        for (int32_t i = 0; i < effect->numParams; ++i) update.values.push_back(effect->getParameter(effect, i));
        host.displayUpdates.push_back(std::move(update));
        return 1;
    }
    default:
        return 0;
    }
}
