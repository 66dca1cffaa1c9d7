#pragma once
// What the module tests ask of a loaded effect record, the same for the Linux
// library and the Windows DLLs: the texts opcodes write, the identity every build
// reports, and entry points that refuse a host without a version.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aeffect.h"
#include "test_host.h"

// The names and labels every build shows a host, written out here rather than
// read from the parameter table, so that a change to the table shows.
inline const char* const kParameterNames[21] = {
    "Filter",   "Thresh.", "Knee",     "Attack",   "Release", "Ratio",    "Limiter",
    "Makeup",   "MidScoop", "Dry/Wet", "St.mode",  "Oversmpl", "Att.mode", "Input",
    "Lim.mode", "Sat.mode", "Bypass",  "Render8x", "Dither",  "n/a",      "n/a"};
inline const char* const kParameterLabels[21] = {"Hz", "dB", "", "ms", "ms", ": 1", "dB", "dB", "dB", "%", "",
                                                 "",   "",   "dB", "", "", "", "", "", "", ""};

// What a host's buffer holds where the effect wrote nothing.
constexpr unsigned char kUntouched = 0x7f;

inline intptr_t dispatchTo(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// The text an opcode writes, checking that it stays within maxChars and a
// terminator; "<untouched>" when the opcode wrote nothing.
inline std::string writtenText(AEffect* effect, int32_t opcode, int32_t index, size_t maxChars,
                               intptr_t value = 0) {
    std::vector<unsigned char> buffer(256, kUntouched);
    dispatchTo(effect, opcode, index, value, buffer.data());
    if (buffer[0] == kUntouched) return "<untouched>";
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    EXPECT_LE(static_cast<size_t>(end - buffer.begin()), maxChars) << "opcode " << opcode;
    for (auto it = end + 1; it < buffer.end(); ++it)
        EXPECT_EQ(*it, kUntouched) << "opcode " << opcode << " wrote past its text";
    return std::string(buffer.begin(), end);
}

// A parameter set to `value` reads back as `stored` and shows `shown`; NaN, from
// a host's arithmetic, leaves the value before it in place.
struct ParameterCase {
    int32_t index;
    float value;
    float stored;
    const char* shown;
};

inline void expectParameterCase(AEffect* effect, const ParameterCase& c) {
    effect->setParameter(effect, c.index, c.value);
    EXPECT_EQ(effect->getParameter(effect, c.index), c.stored) << c.index << " at " << c.value;
    EXPECT_EQ(writtenText(effect, effGetParamDisplay, c.index, 8), c.shown) << c.index << " at " << c.value;
}

inline void expectNaNIgnored(AEffect* effect) {
    effect->setParameter(effect, 5, 0.25f);
    effect->setParameter(effect, 5, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(effect->getParameter(effect, 5), 0.25f);
}

// The record's fields and the answers by which a host knows Pelta.
inline void expectPeltaIdentity(AEffect* effect) {
    EXPECT_EQ(effect->magic, vst2FourCharCode("VstP"));
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->numPrograms, 16);
    EXPECT_EQ(effect->numParams, 21);
    EXPECT_EQ(effect->flags, 0x1019);
    EXPECT_EQ(effect->initialDelay, 2);
    EXPECT_EQ(effect->uniqueID, 0x50454C32);
    EXPECT_EQ(effect->version, 1);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_NE(effect->processDoubleReplacing, nullptr);
    EXPECT_EQ(dispatchTo(effect, effGetVstVersion), 2400);
    EXPECT_EQ(dispatchTo(effect, effGetVendorVersion), 200);
    EXPECT_EQ(dispatchTo(effect, effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(writtenText(effect, effGetEffectName, 0, 32), "Pelta");
    EXPECT_EQ(writtenText(effect, effGetProductString, 0, 64), "Pelta");
    EXPECT_EQ(writtenText(effect, effGetVendorString, 0, 64), PELTA_VENDOR_STRING);
}

// An entry point gives no effect to a host that answers no version (or to no host
// at all), and a working effect to one that does.
inline void expectEntryRefusesHostsWithoutVersion(PluginEntryProc entry, const char* name) {
    ASSERT_NE(entry, nullptr) << name;
    testHost() = TestHost{};
    testHost().version = 0;
    EXPECT_EQ(entry(testHostCallback), nullptr) << name;
    EXPECT_EQ(entry(nullptr), nullptr) << name;
    testHost().version = kVstVersion;
    AEffect* effect = entry(testHostCallback);
    ASSERT_NE(effect, nullptr) << name;
    EXPECT_EQ(dispatchTo(effect, effClose), 1);
}
