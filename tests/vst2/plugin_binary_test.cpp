// The plug-in as a host sees it: the built library loaded with dlopen and driven
// only through its entry point and effect record.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aeffect.h"
#include "effect_calls.h"
#include "plugin_library.h"

namespace {

// Drives a loaded plug-in the way a host does and checks its answers: identity, texts, parameters,
// programs and audio blocks. LoadedPlugin supplies effect, and the helpers forward to dispatchTo
// and writtenText, so a text read through them is also checked for its length and for writes past
// its terminator. Tests change that one effect step by step, so later expectations within a test
// rest on the calls before them. What the effect reported to its host is read from testHost().
class PluginLibrary : public LoadedPlugin {
protected:
    void TearDown() override {
        // The dispatcher is reached through the record, so a set-up that left effect null must
        // skip the close.
        if (effect) dispatch(effClose);
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0) {
        return dispatchTo(effect, opcode, index, value, ptr, opt);
    }
    std::string text(int32_t opcode, int32_t index, size_t maxChars, intptr_t value = 0) {
        return writtenText(effect, opcode, index, maxChars, value);
    }
    // Eight characters is the limit for a parameter text; the terminator comes on top of it.
    std::string display(int32_t index) { return text(effGetParamDisplay, index, 8); }
};

TEST_F(PluginLibrary, ReportsItsIdentity) {
    expectPeltaIdentity(effect);
    EXPECT_EQ(effect->resvd1, 0);
    EXPECT_EQ(effect->resvd2, 0);
    EXPECT_EQ(dispatch(effGetProgram), 0);
    // Index 20 is the last of the 21 parameters and 21 the first past them.
    EXPECT_EQ(dispatch(effCanBeAutomated, 20), 1);
    EXPECT_EQ(dispatch(effCanBeAutomated, 21), 0);
    for (const char* query : {"receiveVstMidiEvent", "sendVstEvents", "bypass", "plugAsChannelInsert", ""}) {
        // The dispatcher takes a pointer to non-const, so the literal is copied first; the longest
        // query has 19 characters and fits.
        char copy[64];
        std::strcpy(copy, query);
        // In VST 2 the answer 0 means "don't know", as against 1 for yes and -1 for no.
        EXPECT_EQ(dispatch(effCanDo, 0, 0, copy), 0) << query;
    }
}

TEST(PluginEntry, RefusesHostsThatAnswerNoVersion) {
    void* library = dlopen(PELTA_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // dlsym gives null for a name the library does not export. The helper's ASSERT then leaves
    // only the helper, so the loop goes on and the library is still closed.
    for (const char* name : {"VSTPluginMain", "main"})
        expectEntryRefusesHostsWithoutVersion(reinterpret_cast<PluginEntryProc>(dlsym(library, name)), name);
    dlclose(library);
}

TEST_F(PluginLibrary, UnknownOpcodesAnswerZeroAndTouchNothing) {
    // A copy of the record taken before the calls; the byte comparison at the end shows a field
    // that one of them changed.
    const AEffect before = *effect;
    for (int32_t opcode : {-1, 9, 23, 24, 25, 27, 33, 41, 44, 50, 52, 53, 56, 71, 72, 77, 80, 1000}) {
        // A fresh buffer for each opcode ties a stray write to the opcode that made it.
        std::vector<unsigned char> buffer(256, kUntouched);
        // Index, value, pointer and opt are all non-zero, so an opcode that acted on one of them
        // would have something to act on.
        EXPECT_EQ(dispatch(opcode, 3, 1, buffer.data(), 1), 0) << opcode;
        EXPECT_EQ(buffer, std::vector<unsigned char>(256, kUntouched)) << opcode;
    }
    EXPECT_EQ(std::memcmp(&before, effect, sizeof(AEffect)), 0);
}

TEST_F(PluginLibrary, TextOpcodesIgnoreNullPointers) {
    for (int32_t opcode : {effGetProgramName, effSetProgramName, effGetParamLabel, effGetParamDisplay,
                           effGetParamName, effGetProgramNameIndexed, effGetEffectName,
                           effGetVendorString, effGetProductString, effCanDo})
        EXPECT_EQ(dispatch(opcode, 0, 0, nullptr), 0) << opcode;
    // effSetProgramName was among the calls with a null pointer, so the name must still be the one
    // the program started with.
    EXPECT_EQ(text(effGetProgramName, 0, 24), "Default");
}

TEST_F(PluginLibrary, NamesAndLabels) {
    for (int32_t i = 0; i < 21; ++i) {
        // "MidScoop" and "Oversmpl" fill the eight characters exactly, which puts the terminator
        // in the ninth byte.
        EXPECT_EQ(text(effGetParamName, i, 8), kParameterNames[i]) << i;
        EXPECT_EQ(text(effGetParamLabel, i, 8), kParameterLabels[i]) << i;
    }
}

TEST_F(PluginLibrary, FreshEffectShowsTheDefaultProgram) {
    // In parameter order, rounded to the digits shown: a release of 109.5 ms reads "110" and a
    // ratio of 4.02 reads "4.0".
    const char* const shown[] = {"120",   "-10.0", "Harder", "10",  "110", "4.0", "0.0",
                                 "0.0",   "0.0",   "0",      "Stereo", "4x", "sigma", "0",
                                 "Pre",   "Ratio", "Off",    "Off", "High", "0.0", "0.0"};
    for (int32_t i = 0; i < 21; ++i) EXPECT_EQ(display(i), shown[i]) << i;
}

TEST_F(PluginLibrary, DisplayTextsAtEndsAndBetween) {
    struct Case {
        int32_t index;
        float value;
        const char* shown;
    };
    // Choice parameters cut the scaled value down to a whole step. With four oversampling choices
    // 0.999 * 3 = 2.997 gives step 2, "4x", and only 1 reaches "8x". 5/6 as a float is slightly
    // too small, so times 6 it stays below 5 and shows "Side" again. Continuous ones round: 40 +
    // 110.4 = 150.4 Hz reads "150". Filter at exactly 0 and ratio at exactly 1 have texts of their
    // own, "Off" and "inf".
    const Case cases[] = {
        {0, 0, "Off"},          {0, 1e-6f, "40"},        {0, 1, "260"},
        {0, static_cast<float>(110.4 / 220), "150"},     {1, 0, "-40.0"},
        {1, 0.75f, "-10.0"},    {1, 1, "0.0"},           {2, 0, "Softer"},
        {2, 1, "Harder"},       {2, 0.5f, "0.5"},        {3, 1, "100"},
        {5, 0, "1.1"},          {5, static_cast<float>(2.9 / 9.9), "4.0"},
        {5, 0.999f, "11.0"},    {5, 1, "inf"},           {7, 0, "-12.0"},
        {9, 0, "0"},            {9, 1, "99"},            {10, 0, "Mono-L"},
        {10, 1.0f / 6, "2 Mono"},                        {10, 2.0f / 6, "R-S.chn"},
        {10, 0.5f, "Mid."},     {10, 4.0f / 6, "Side"},  {10, 5.0f / 6, "Side"},
        {10, 0.999f, "M/S"},    {10, 1, "Stereo"},       {11, 0, "1x"},
        {11, 0.999f, "4x"},     {11, 1, "8x"},           {12, 1, "alpha"},
        {13, 0.25f, "+6"},      {13, 0.5f, "+12"},       {13, 0.75f, "-12"},
        {13, 1, "-6"},          {14, 0.5f, "Post"},      {14, 1, "Off"},
        {15, 0.5f, "Off"},      {15, 1, "On"},           {16, 1, "On"},
        {18, 1, "Low"},         {19, 0, "0.0"},          {20, 0.3f, "0.3"},
    };
    for (const Case& c : cases) {
        effect->setParameter(effect, c.index, c.value);
        EXPECT_EQ(display(c.index), c.shown) << c.index << " at " << c.value;
    }
}

TEST_F(PluginLibrary, ParameterValuesRoundTrip) {
    for (int32_t i = 0; i < 21; ++i) {
        // The two ends must read back exactly, because texts such as "Off" and "inf" depend on
        // hitting them.
        for (float v : {0.0f, 1.0f}) {
            effect->setParameter(effect, i, v);
            EXPECT_EQ(effect->getParameter(effect, i), v) << i;
        }
        effect->setParameter(effect, i, 0.37f);
        // Neighbouring floats near 0.37 lie about 3e-8 apart, so the tolerance allows an error of
        // some three steps.
        EXPECT_NEAR(effect->getParameter(effect, i), 0.37f, 1e-7) << i;
    }
}

TEST_F(PluginLibrary, ValuesOutsideTheContractAreClampedOrIgnored) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Each row gives index, value set, value read back and text. Finite and infinite values beyond
    // an end land on that end: 7 becomes 1 and minus infinity becomes 0.
    const ParameterCase cases[] = {
        {11, 1.5f, 1, "8x"},    {13, 2, 1, "-6"},     {10, 7, 1, "Stereo"}, {3, -1, 0, "1"},
        {0, inf, 1, "260"},     {0, -inf, 0, "Off"},  {14, -0.0f, 0, "Pre"},
    };
    for (const ParameterCase& c : cases) expectParameterCase(effect, c);
    expectNaNIgnored(effect);
}

TEST_F(PluginLibrary, IndicesOutOfRangeReadAndWriteNothing) {
    // The extremes of int32_t are included because index arithmetic done before the range check
    // could overflow on them.
    for (int32_t index : {21, 25, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        effect->setParameter(effect, index, 0.5f);
        EXPECT_EQ(effect->getParameter(effect, index), 0.0f) << index;
        EXPECT_EQ(text(effGetParamName, index, 8), "<untouched>") << index;
        EXPECT_EQ(text(effGetParamLabel, index, 8), "<untouched>") << index;
        EXPECT_EQ(text(effGetParamDisplay, index, 8), "<untouched>") << index;
        // There are only 16 programs, so each of these indices is out of range for program names
        // as well.
        EXPECT_EQ(text(effGetProgramNameIndexed, index, 24), "<untouched>") << index;
        EXPECT_EQ(dispatch(effGetProgramNameIndexed, index, 0, nullptr), 0);
        EXPECT_EQ(dispatch(effCanBeAutomated, index), 0);
    }
    // The program number travels in the pointer-sized value argument; 16 is the first number past
    // the last program.
    for (intptr_t program : {intptr_t{16}, intptr_t{-1}, std::numeric_limits<intptr_t>::max(),
                             std::numeric_limits<intptr_t>::min()}) {
        dispatch(effSetProgram, 0, program);
        EXPECT_EQ(dispatch(effGetProgram), 0);
        EXPECT_EQ(text(effGetProgramName, 0, 24), "Default");
    }
}

TEST_F(PluginLibrary, ProgramNames) {
    EXPECT_EQ(text(effGetProgramName, 0, 24), "Default");
    EXPECT_EQ(text(effGetProgramNameIndexed, 15, 24), "premaster");
    // The temporary vector lives until the end of the full expression, so its buffer outlasts the
    // call.
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 15, 0, std::vector<char>(32).data()), 1);
    EXPECT_EQ(text(effGetProgramNameIndexed, 10, 24, 7), "funky dbl.guitars");  // category unused
    EXPECT_EQ(text(effGetProgramNameIndexed, 16, 24), "<untouched>");

    char longName[] = "a name of thirty characters...";
    dispatch(effSetProgramName, 0, 0, longName);
    // Thirty characters are cut to the first 24, leaving "a name of thirty charact".
    EXPECT_EQ(text(effGetProgramName, 0, 24), std::string(longName, 24));
    EXPECT_EQ(text(effGetProgramNameIndexed, 0, 24), std::string(longName, 24));
    // Renaming touches the current program only; its neighbour keeps its own name.
    EXPECT_EQ(text(effGetProgramNameIndexed, 1, 24), "kick");
}

TEST_F(PluginLibrary, ProgramNameWithoutTerminatorIsReadNoFurtherThan24) {
    // The name ends exactly at an inaccessible page: reading a 25th byte would fault.
    const long page = sysconf(_SC_PAGESIZE);
    auto* pages = static_cast<char*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
    // The 24 bytes fill the end of the readable page, with no terminator before the protected one.
    char* name = pages + page - 24;
    std::memset(name, 'x', 24);
    dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(text(effGetProgramName, 0, 24), std::string(24, 'x'));
    munmap(pages, 2 * page);
}

TEST_F(PluginLibrary, ProgramEditsSurviveSwitchingAway) {
    effect->setParameter(effect, 1, 0.2f);
    dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(dispatch(effGetProgram), 1);
    EXPECT_EQ(text(effGetProgramName, 0, 24), "kick");
    // Program 1 brings its own threshold, so the edit made in program 0 has not leaked into it.
    EXPECT_EQ(effect->getParameter(effect, 1), 0.317027f);
    dispatch(effSetProgram, 0, 0);
    EXPECT_NEAR(effect->getParameter(effect, 1), 0.2f, 1e-7);
    // The threshold runs from -40 to 0 dB, so 0.2 gives -40 + 40 * 0.2 = -32.
    EXPECT_EQ(display(1), "-32.0");
    // Choosing the current program again keeps its live values.
    effect->setParameter(effect, 2, 0.5f);
    dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(display(2), "0.5");
}

TEST_F(PluginLibrary, FactoryProgramsShowTheirSettings) {
    dispatch(effSetProgram, 0, 15);
    const std::pair<int32_t, const char*> premaster[] = {{0, "Off"},  {10, "Stereo"}, {11, "8x"}, {12, "alpha"},
                                                         {13, "+6"},  {14, "Post"},   {15, "On"}};
    for (const auto& [index, shown] : premaster) EXPECT_EQ(display(index), shown) << index;
    dispatch(effSetProgram, 0, 8);
    // "inf" appears only with the ratio at 1, since 0.999 already reads "11.0".
    EXPECT_EQ(display(5), "inf");
    dispatch(effSetProgram, 0, 4);
    EXPECT_EQ(display(10), "2 Mono");
    EXPECT_EQ(display(2), "Softer");
}

// The host did not set a program's values itself: after each program change the
// plug-in asks it, once, to read everything back, and by then the values are the
// program's. A parameter change the host made itself asks for nothing.
TEST_F(PluginLibrary, EachProgramChangeAsksTheHostToUpdateItsDisplay) {
    // The second 0 selects the program that is already current, and that too must ask exactly
    // once.
    for (intptr_t program : {1, 4, 15, 0, 0}) {
        std::vector<float> expected(static_cast<size_t>(effect->numParams));
        testHost().displayUpdates.clear();
        dispatch(effSetProgram, 0, program);
        // Read back after the call and compared with what the host read during its callback; a
        // request sent before the values were in place would differ.
        for (int32_t i = 0; i < effect->numParams; ++i)
            expected[static_cast<size_t>(i)] = effect->getParameter(effect, i);
        ASSERT_EQ(testHost().displayUpdates.size(), 1u) << "program " << program;
        EXPECT_EQ(testHost().displayUpdates[0].program, program);
        EXPECT_EQ(testHost().displayUpdates[0].values, expected) << "program " << program;
    }
    testHost().displayUpdates.clear();
    effect->setParameter(effect, 1, 0.4f);
    // numPrograms is one past the last program, so this request is ignored and must not ask for an
    // update either.
    dispatch(effSetProgram, 0, effect->numPrograms);
    EXPECT_TRUE(testHost().displayUpdates.empty());
}

TEST_F(PluginLibrary, AutomationFromTheHostIsNotEchoed) {
    effect->setParameter(effect, 7, 0.75f);
    // An entry here would mean that the effect reported the host's own change back to it.
    EXPECT_TRUE(testHost().automated.empty());
}

TEST_F(PluginLibrary, BadSampleRatesKeepTheOutputFinite) {
    std::vector<float> left(512), right(512);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
        right[i] = -left[i];
    }
    float* inputs[] = {left.data(), right.data()};
    for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()}) {
        dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        dispatch(effMainsChanged, 0, 1);
        std::vector<float> outLeft(512), outRight(512);
        float* outputs[] = {outLeft.data(), outRight.data()};
        // Each block overwrites the outputs, so the checks below see the last of 20 blocks, after
        // 10240 frames.
        for (int block = 0; block < 20; ++block) effect->processReplacing(effect, inputs, outputs, 512);
        for (size_t i = 0; i < outLeft.size(); ++i) {
            ASSERT_TRUE(std::isfinite(outLeft[i]) && std::isfinite(outRight[i])) << rate;
        }
        // Silence is finite too, so the output must also carry signal.
        EXPECT_GT(*std::max_element(outLeft.begin(), outLeft.end()), 0.01f) << rate;
    }
}

TEST_F(PluginLibrary, BlocksWithoutFramesReadNoChannelPointer) {
    for (int32_t frames : {0, -1, std::numeric_limits<int32_t>::min()}) {
        // Null channel arrays would fault if read, so the frame count has to be checked first,
        // negative counts included.
        effect->processReplacing(effect, nullptr, nullptr, frames);
        effect->processDoubleReplacing(effect, nullptr, nullptr, frames);
    }
}

}  // namespace
