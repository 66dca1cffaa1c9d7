/*
 * Feeds runDetector one sample at a time and checks its silence gate, the sub-sample frame it
 * fills, the meter and the choice of sidechain filter. A true result means the sample was
 * processed; false means the channel took the idle path and the frame is all zeros. The frame
 * holds audio in entries 0 to 7 and the detector signal in 8 to 15. Tests set channel fields
 * directly after SetUp has applied the default patch at 44.1 kHz.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stereo_engine.h"
#include "test_support.h"

using namespace pelta_test;

namespace {
struct DetectorFixture : public ::testing::Test {
    SeedCounterScope seeds;
    StereoEngine e;
    // Bound to the engine above, so the engine has to be declared first.
    ChannelProcessor& ch = e.channels[0];
    SubSampleFrame frame;
    void SetUp() override { apply(e, defaultPatch(), 44100); }

    bool run(double x) {
        for (double& v : frame.v) v = 7;  // sentinel: shows which entries were written
        return runDetector(ch, x, frame);
    }
    bool frameIsZero() const {
        // Negative zero compares equal to 0, so the sign bit is tested too: only positive zeros
        // pass.
        for (double v : frame.v)
            if (v != 0 || std::signbit(v)) return false;
        return true;
    }
};
}  // namespace

TEST_F(DetectorFixture, IdleChannelStaysIdleOnZerosOfEitherSign) {
    ASSERT_FALSE(ch.active);
    const double history = ch.upsampler.history[3];
    EXPECT_FALSE(run(0.0));
    EXPECT_TRUE(frameIsZero());
    EXPECT_FALSE(run(-0.0));
    EXPECT_TRUE(frameIsZero());
    EXPECT_EQ(ch.upsampler.history[3], history);
    EXPECT_EQ(processChannel(ch, 0.0), 0.0);
    // The idle path keeps the sign of a zero input.
    EXPECT_TRUE(std::signbit(processChannel(ch, -0.0)));
}

TEST_F(DetectorFixture, GateCountsExactZerosUpToTheSilenceLimit) {
    // With a limit of five, four zeros are still processed and the fifth is not. If 1e-300 did not
    // restart the count, the first zero after it would already be the fifth.
    ch.silenceLimit = 5;
    EXPECT_TRUE(run(0.25));  // no start-up delay
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(run(0.0)) << i;
    EXPECT_TRUE(run(1e-300));  // a tiny value still counts as signal and restarts the count
    EXPECT_EQ(ch.zeroRun, 0u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(run(0.0)) << i;
    EXPECT_FALSE(run(0.0));  // the L-th zero already takes the idle path
    EXPECT_TRUE(frameIsZero());
    EXPECT_FALSE(ch.active);
    EXPECT_EQ(ch.zeroRun, 5u);
}

TEST_F(DetectorFixture, NanWakesAnIdleChannelAndRestartsTheCount) {
    // A count already under way makes the restart visible.
    ch.zeroRun = 3;
    EXPECT_TRUE(run(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(ch.active);
    EXPECT_EQ(ch.zeroRun, 0u);
}

TEST_F(DetectorFixture, IdleRelaxesTheLimiterButTheTransitionDoesNot) {
    ch.silenceLimit = 2;
    run(0.5);
    ch.limiter.gain = 0.5;
    run(0.0);
    // Read after the first zero, which is still processed and may move the gain. The second zero
    // reaches the limit of 2, and only the third finds the channel already idle.
    const double before = ch.limiter.gain;
    EXPECT_FALSE(run(0.0));  // the transition
    EXPECT_EQ(ch.limiter.gain, before);
    EXPECT_FALSE(run(0.0));
    EXPECT_GT(ch.limiter.gain, before);
}

TEST_F(DetectorFixture, WritesTheFirstNEntriesOfEachHalf) {
    // The two extremes: factor 1 writes only entries 0 and 8, factor 8 overwrites all sixteen.
    for (int32_t factor : {1, 8}) {
        setOversampling(e, factor);
        ASSERT_TRUE(run(0.5));
        for (int i = 0; i < 8; ++i) {
            const bool used = i < factor;
            EXPECT_EQ(frame.v[i] != 7, used) << factor << " audio " << i;
            EXPECT_EQ(frame.v[8 + i] != 7, used) << factor << " detector " << i;
        }
    }
}

TEST_F(DetectorFixture, BypassFillsAudioOnlyAndFeedsTheInputMeterZero) {
    ch.meterShowsGain = false;
    for (int n = 0; n < 20000; ++n) run(testSignal(n, 44100));
    const double meter = ch.meterValue, envelope = ch.peakEnvelope.value;
    ASSERT_GT(meter, 0.1);
    ch.bypass = true;
    ASSERT_TRUE(run(0.5));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(frame.v[i], 7.0);
        EXPECT_EQ(frame.v[8 + i], 0.0);
    }
    EXPECT_EQ(ch.peakEnvelope.value, envelope);
    // The input stays at 0.5, yet the meter falls below half, because bypass feeds it zeros.
    for (int n = 0; n < 20000; ++n) run(0.5);
    EXPECT_LT(ch.meterValue.load(), 0.5 * meter);
}

TEST_F(DetectorFixture, InputMeterDecaysWhileIdleAndIsLeftAloneInGainMode) {
    ch.meterShowsGain = false;
    for (int n = 0; n < 20000; ++n) run(testSignal(n, 44100));
    ch.silenceLimit = 1;
    run(0.0);
    ASSERT_FALSE(ch.active);
    const double meter = ch.meterValue;
    for (int n = 0; n < 20000; ++n) run(0.0);
    EXPECT_LT(ch.meterValue.load(), 0.5 * meter);
    ch.meterShowsGain = true;
    const double held = ch.meterValue;
    for (int n = 0; n < 100; ++n) run(0.0);
    EXPECT_EQ(ch.meterValue.load(), held);
}

TEST_F(DetectorFixture, FilterChoiceSwitchesAtOnceAndTheOtherKeepsItsHistory) {
    // One sub-sample per call moves the filter history by exactly one step, which the last check
    // relies on: the old y0 must have become y1.
    setOversampling(e, 1);
    for (int n = 0; n < 100; ++n) run(testSignal(n, 44100));
    const Biquad shelf = ch.sidechainShelf;
    ch.useHighPass = false;
    const Biquad highPass = ch.sidechainHighPass[1];
    run(0.3);
    EXPECT_EQ(ch.sidechainHighPass[1].y0, highPass.y0);
    EXPECT_NE(ch.sidechainShelf.x0, shelf.x0);
    ch.useHighPass = true;
    run(0.3);
    EXPECT_EQ(ch.sidechainHighPass[1].y1, highPass.y0);  // resumed from where it stopped
}
