// The Windows DLL as a host sees it: loaded with LoadLibrary and driven only
// through its entry point and effect record. The same checks as the Linux
// library's, and a short render against the Linux build's output.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effect_calls.h"
#include "plugin_module.h"
#include "reference_render.h"

namespace {

#include "reference_table.inc"

// Loads the DLL once for the whole suite and gives each fixture test a fresh effect, which is
// closed again afterwards. The tests reach it through the dispatcher and the function pointers of
// its effect record, going from identity, parameters and programs to audio. What the effect asks
// of or reports to its host goes through the shared testHost() record, so that is reset before
// each effect is created. The last tests render a fixed signal and compare it with tables made
// from the Linux build.
class PluginDll : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        module = loadPlugin();
        ASSERT_NE(module, nullptr) << "LoadLibrary failed with error " << GetLastError();
        entry = pluginEntry(module, "VSTPluginMain");
        ASSERT_NE(entry, nullptr);
    }
    static void TearDownTestSuite() { FreeLibrary(module); }

    void SetUp() override {
        // The reset comes before entry(), because the effect already calls the host while it is
        // being created.
        testHost() = TestHost{};
        effect = entry(testHostCallback);
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override {
        // effect is still null when SetUp failed before or in entry(), and then there is nothing
        // to close.
        if (effect) dispatch(effClose);
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0) {
        return dispatchTo(effect, opcode, index, value, ptr, opt);
    }
    std::string text(int32_t opcode, int32_t index, size_t maxChars, intptr_t value = 0) {
        return writtenText(effect, opcode, index, maxChars, value);
    }
    std::string display(int32_t index) { return text(effGetParamDisplay, index, 8); }

    // Static, because googletest builds a new fixture object for each test while the loaded module
    // has to outlive them all.
    static HMODULE module;
    static PluginEntryProc entry;
    AEffect* effect = nullptr;
};

HMODULE PluginDll::module = nullptr;
PluginEntryProc PluginDll::entry = nullptr;

TEST_F(PluginDll, ReportsItsIdentity) {
    expectPeltaIdentity(effect);
    char canDo[] = "receiveVstMidiEvent";
    EXPECT_EQ(dispatch(effCanDo, 0, 0, canDo), 0);
}

// A plain TEST, since the fixture would first create an effect with a host that does answer.
// Windows counts loads of a DLL, so the FreeLibrary here gives back only this test's own load.
TEST(PluginDllEntry, BothNamesRefuseHostsThatAnswerNoVersion) {
    HMODULE module = loadPlugin();
    ASSERT_NE(module, nullptr) << "LoadLibrary failed with error " << GetLastError();
    for (const char* name : {"VSTPluginMain", "main"})
        expectEntryRefusesHostsWithoutVersion(pluginEntry(module, name), name);
    FreeLibrary(module);
}

TEST_F(PluginDll, ParameterNamesLabelsAndDefaults) {
    const char* const shown[] = {"120",   "-10.0", "Harder", "10",  "110", "4.0", "0.0",
                                 "0.0",   "0.0",   "0",      "Stereo", "4x", "sigma", "0",
                                 "Pre",   "Ratio", "Off",    "Off", "High", "0.0", "0.0"};
    for (int32_t i = 0; i < 21; ++i) {
        EXPECT_EQ(text(effGetParamName, i, 8), kParameterNames[i]) << i;
        EXPECT_EQ(text(effGetParamLabel, i, 8), kParameterLabels[i]) << i;
        EXPECT_EQ(display(i), shown[i]) << i;
    }
    // Parameters run from 0 to 20, so 21 is the first index past the end and must not yield a
    // name.
    EXPECT_EQ(text(effGetParamName, 21, 8), "<untouched>");
}

TEST_F(PluginDll, ParameterValuesRoundTripAndClamp) {
    for (int32_t i = 0; i < 21; ++i) {
        effect->setParameter(effect, i, 0.37f);
        EXPECT_NEAR(effect->getParameter(effect, i), 0.37f, 1e-7) << i;
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Each case holds the index, the value set, the value expected back and its display text.
    // Values outside 0 to 1 must come back clamped: 1.5 and 2 as 1, minus infinity as 0.
    const ParameterCase cases[] = {{0, 0, 0, "Off"},       {5, 1, 1, "inf"},     {10, 0.5f, 0.5f, "Mid."},
                          {11, 1.5f, 1, "8x"},    {13, 2, 1, "-6"},     {0, -inf, 0, "Off"},
                          {1, 0, 0, "-40.0"},     {5, static_cast<float>(2.9 / 9.9), static_cast<float>(2.9 / 9.9), "4.0"}};
    for (const ParameterCase& c : cases) expectParameterCase(effect, c);
    expectNaNIgnored(effect);
    // Changes made by the host itself must not be reported back to it as automation.
    EXPECT_TRUE(testHost().automated.empty());
}

TEST_F(PluginDll, ProgramsKeepTheirNamesAndEdits) {
    EXPECT_EQ(text(effGetProgramName, 0, 24), "Default");
    EXPECT_EQ(text(effGetProgramNameIndexed, 15, 24), "premaster");
    EXPECT_EQ(text(effGetProgramNameIndexed, 16, 24), "<untouched>");
    effect->setParameter(effect, 1, 0.2f);
    dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(dispatch(effGetProgram), 1);
    EXPECT_EQ(text(effGetProgramName, 0, 24), "kick");
    EXPECT_EQ(effect->getParameter(effect, 1), 0.317027f);
    dispatch(effSetProgram, 0, 0);
    // The edit made before switching away must still be there. The text fits a scale 40 wide that
    // starts at -40.0: -40 + 0.2 * 40 = -32.
    EXPECT_EQ(display(1), "-32.0");
    dispatch(effSetProgram, 0, 15);
    EXPECT_EQ(display(11), "8x");
    EXPECT_EQ(display(14), "Post");
    // Programs run from 0 to 15, so selecting 16 must leave 15 current.
    dispatch(effSetProgram, 0, 16);
    EXPECT_EQ(dispatch(effGetProgram), 15);
    // The name has 30 characters, and only the first 24 are expected to be kept.
    char longName[] = "a name of thirty characters...";
    dispatch(effSetProgramName, 0, 0, longName);
    EXPECT_EQ(text(effGetProgramName, 0, 24), std::string(longName, 24));
}

TEST_F(PluginDll, BlocksOfEveryKindStayFinite) {
    // The buffers are null, so the effect has to return before touching them. The smallest int32_t
    // is included because it has no positive counterpart: negating it overflows.
    for (int32_t frames : {0, -1, std::numeric_limits<int32_t>::min()}) {
        effect->processReplacing(effect, nullptr, nullptr, frames);
        effect->processDoubleReplacing(effect, nullptr, nullptr, frames);
    }
    std::vector<double> left(300), right(300);
    for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = 0.8 * std::sin(0.07 * static_cast<double>(i));
    // Every size below reads from frame 0 again, so the blocks of 1 and 7 frames stay clear of
    // both bad samples and only the block of 300 contains them. All its output frames must still
    // be finite, those after the bad input included.
    left[17] = std::numeric_limits<double>::quiet_NaN();
    right[40] = std::numeric_limits<double>::infinity();
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effMainsChanged, 0, 1);
    for (int32_t size : {1, 7, 300}) {
        std::vector<double> outLeft(300), outRight(300);
        double* inputs[] = {left.data(), right.data()};
        double* outputs[] = {outLeft.data(), outRight.data()};
        effect->processDoubleReplacing(effect, inputs, outputs, size);
        for (int32_t i = 0; i < size; ++i)
            ASSERT_TRUE(std::isfinite(outLeft[i]) && std::isfinite(outRight[i])) << size << " at " << i;
    }
}

// The Linux build's output, sample for sample, up to the dither: each instance
// draws its own noise, of a few steps of 2^-21 at most.
void expectMatchesReference(const std::vector<float>& output, const float* reference, size_t count) {
    ASSERT_EQ(output.size(), count);
    // 2^-19 is four dither steps of 2^-21, about 1.9e-6.
    constexpr double tolerance = 1.0 / (1 << 19);
    int differing = 0;
    // The negated comparison makes a NaN count as a difference. Only the first five are printed,
    // but all are counted. The index is turned back into a frame for the message: entry 7 is frame
    // 7 / 2 * 32 = 96, right channel.
    for (size_t i = 0; i < count; ++i)
        if (!(std::fabs(static_cast<double>(output[i]) - reference[i]) <= tolerance) && ++differing <= 5)
            ADD_FAILURE() << "frame " << (i / 2) * reference::kStride << (i % 2 ? " right: " : " left: ")
                          << output[i] << ", Linux " << reference[i];
    EXPECT_EQ(differing, 0);
}

TEST_F(PluginDll, RenderMatchesTheLinuxBuild) {
    expectMatchesReference(reference::render(effect, false), kRealtimeReference, std::size(kRealtimeReference));
}

TEST_F(PluginDll, Render8xRendersOfflineAtEightTimes) {
    // SetUp has reset the host record and created the effect by now, so the offline level is set
    // here, before render() switches processing on.
    testHost().processLevel = kVstProcessLevelOffline;
    expectMatchesReference(reference::render(effect, true), kRender8xReference, std::size(kRender8xReference));
}

}  // namespace
