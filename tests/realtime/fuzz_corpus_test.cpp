// Every input in the fuzzer's committed corpus, the inputs of mended faults
// among them, replayed through the same host calls and checks; and each fault
// the fuzzer found, pinned down on its own.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "host_calls.h"
#include "plugin.h"

namespace {

TEST(FuzzCorpus, EveryCommittedInputPassesItsChecks) {
    size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PELTA_FUZZ_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(runHostCalls(bytes.data(), bytes.size()), "") << entry.path().filename();
        ++inputs;
    }
    EXPECT_GT(inputs, 0u);
}

intptr_t VST2_CALL host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// Rates of 1 Hz (mended_tiny_sample_rate) and below a few hundred hertz made the
// detector's smoothers unstable, so the output turned non-finite; rates near the
// float maximum (mended_huge_sample_rate) overflowed the silence limit's
// conversion. Both are now ignored like 0 and NaN, and the effect keeps its rate.
TEST(FuzzFindings, SampleRatesOutsideTheSupportedRangeAreIgnored) {
    const float bad[] = {1.0f, 300.0f, 999.0f, 768001.0f, 1e9f, 3e38f,
                         std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min()};
    plugin reference(host);
    reference.setSampleRate(48000);
    const ChannelProcessor& expected = reference.engineState().channels[0];
    for (float rate : bad) {
        plugin fx(host);
        AEffect* e = fx.getAeffect();
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rate);
        const ChannelProcessor& ch = fx.engineState().channels[0];
        EXPECT_EQ(ch.peakEnvelope.attackCoef, expected.peakEnvelope.attackCoef) << rate;
        EXPECT_EQ(ch.silenceLimit, expected.silenceLimit) << rate;
        EXPECT_EQ(ch.scoopWet.peak3.b0, expected.scoopWet.peak3.b0) << rate;
        std::vector<float> left(48000), right(48000);
        for (size_t i = 0; i < left.size(); ++i) {
            left[i] = static_cast<float>(0.8 * std::sin(0.02 * static_cast<double>(i)));
            right[i] = -left[i];
        }
        float* io[] = {left.data(), right.data()};
        e->processReplacing(e, io, io, static_cast<int32_t>(left.size()));
        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << rate << " Hz, frame " << i;
    }
}

TEST(FuzzFindings, TheEndsOfTheSupportedRangeAreTaken) {
    for (float rate : {plugin::kMinSampleRate, plugin::kMaxSampleRate}) {
        plugin fx(host);
        const double before = fx.engineState().channels[0].peakEnvelope.attackCoef;
        fx.setSampleRate(rate);
        EXPECT_NE(fx.engineState().channels[0].peakEnvelope.attackCoef, before) << rate;
    }
}

}  // namespace
