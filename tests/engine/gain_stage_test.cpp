/*
 * Drives the level-dependent stages with known levels: the static gain curve, the saturation, the
 * limiter, and one channel of the engine with its bypass, dry path and meter. The limiter's gain,
 * hold and release and the channel's delays carry over between calls, so the order of the calls
 * within a test is part of what it checks. The limiter is finally run beside a branching
 * reference, comparing outputs and state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "gain_curve.h"
#include "limiter.h"
#include "saturation.h"
#include "stereo_engine.h"
#include "test_support.h"

using namespace pelta_test;

TEST(GainCurve, RatioFourThresholdMinus20dBHardKnee) {
    // The threshold 0.1 is -20 dB, and the hard knee ends 5 percent above it. The scale is 0.1^(1
    // - 1/4) = 0.17782794, and the row counts tenths of the ratio from 1.1: 40 - 11 = 29.
    GainCurve c = designCurve(0.1, 1, 4);
    EXPECT_DOUBLE_EQ(c.kneeEnd, 0.105);
    EXPECT_NEAR(c.scale, 0.17782794, 1e-8);
    EXPECT_EQ(c.row, 29);
    EXPECT_NEAR(staticGain(c, 1.0), 0.17718643, 1e-8);

    // A steady level of 1.0 lets the smoothed gain settle on the static gain.
    EnvelopeFollower env = designEnvelope(false, 0.001, 0.0002, 0.1);
    env.value = 1;
    settleHistory(env.smoother, 1);
    double g = 1;
    // The follower smooths 2 - gain, so that a falling gain is a rise to it and gets the attack;
    // taking the result from 2 again gives the gain back. Here its value moves from 1 toward about
    // 1.8228.
    for (int n = 0; n < 200000; ++n) g = 2 - env.run(2 - staticGain(c, 1.0));
    EXPECT_NEAR(g, 0.17718643, 1e-8);
}

TEST(GainCurve, KneeMeetsThePowerLawAndUnityBelowTheKnee) {
    for (double knee : {0.0, 0.5, 1.0}) {
        GainCurve c = designCurve(0.05, knee, 3);
        const double k = c.kneeEnd;
        EXPECT_NEAR(staticGain(c, k * (1 - 1e-9)), staticGain(c, k), 1e-6) << knee;
        EXPECT_EQ(staticGain(c, 0.0000009), 1.0);
        EXPECT_NEAR(staticGain(c, 1e-5), 1.0, 1e-6);
    }
}

TEST(GainCurve, InfiniteRatioHoldsTheLevelAtTheThreshold) {
    for (double ratio : {11.0, 100.0}) {
        GainCurve c = designCurve(0.2, 1, ratio);
        EXPECT_EQ(c.slope, 0.0);
        // Slope 0 means the gain is threshold / level: at a level of 8 it is 0.2 / 8 = 0.025, and
        // the product is the threshold again.
        for (double v : {0.3, 1.0, 8.0}) EXPECT_DOUBLE_EQ(staticGain(c, v) * v, 0.2) << ratio;
    }
}

TEST(GainCurve, RatioIsCutToOneDecimalAndFloatNoiseKeepsItsRow) {
    // The cut is downward, so 4.0999 becomes 4.0, yet 3.99999998 still counts as 4.0 while 3.9999
    // drops to 3.9. Finite ratios end at 10.9: beyond float noise, 10.9001 is already infinite and
    // not cut back to 10.9.
    const struct {
        double ratio;
        int32_t row;  // -1 for the infinite ratio
    } cases[] = {
        {1.1, 0},     {1.15, 0},         {4.0, 29},         {3.99999998, 29}, {3.9999, 28},
        {4.0999, 29}, {10.8999999, 98}, {10.9000005, 98}, {10.9001, -1},    {10.95, -1},
    };
    for (const auto& c : cases) {
        const GainCurve curve = designCurve(0.1, 1, c.ratio);
        if (c.row < 0) {
            EXPECT_EQ(curve.slope, 0.0) << c.ratio;
            continue;
        }
        EXPECT_EQ(curve.row, c.row) << c.ratio;
        EXPECT_EQ(curve.slope, 1 / ((11 + c.row) * 0.1)) << c.ratio;
    }
}

TEST(GainCurve, LevelsAboveTheTableLimitLatchOverRange) {
    GainCurve c = designCurve(0.1, 1, 2);
    const double limit = powerCurveTable[c.row][9];
    staticGain(c, limit);
    EXPECT_FALSE(c.overRange);
    const double atLimit = staticGain(c, limit) * limit;
    // Past the limit the output level stays at its value for the limit, so the gain at twice the
    // limit is half as large.
    EXPECT_DOUBLE_EQ(staticGain(c, 2 * limit) * 2 * limit, atLimit);
    EXPECT_TRUE(c.overRange);
}

TEST(Saturation, ClampsAndFlagsOnlyBeyondItsRange) {
    struct Case { double s; bool flagged; double out; };
    const Case cases[] = {
        {kSaturationHigh, false, 0.5617931525464581},
        {kSaturationLow, false, -0.9222648555933864},
        {2.5, true, 0.5617931525464581},
        {-7, true, -0.9222648555933864},
    };
    for (double d : {1.0, 15.848931924611133}) {
        for (const Case& c : cases) {
            Relaxed<bool> clipped{false};
            EXPECT_NEAR(applySaturation(d, clipped, c.s * d), c.out * d, 1e-14 * d) << c.s;
            EXPECT_EQ(clipped.load(), c.flagged) << c.s;
        }
        Relaxed<bool> clipped{false};
        EXPECT_NEAR(applySaturation(d, clipped, 1e-9 * d) / (1e-9 * d), 1.043653138515045, 1e-9);
    }
}

class LimiterRules : public ::testing::Test {
protected:
    Limiter l = testLimiter();
};

TEST_F(LimiterRules, TriggerAtUnityJumpsThenHoldsThePull) {
    ASSERT_EQ(l.holdLength, 35);
    // A release of 0 cannot be mistaken for the fast rate, so the check below proves that the
    // trigger reset it.
    l.release = 0;
    EXPECT_DOUBLE_EQ(l.run(1.0, 0.2), l.limitThreshold / 1.0 * 0.2);
    // Reset to the fast rate, then one drift step: the level is above the ceiling.
    EXPECT_EQ(l.release, l.releaseFast - (l.releaseFast - l.releaseSlow) * l.releaseAdapt);
    EXPECT_EQ(l.holdCount, 35);
    EXPECT_EQ(l.activity.load(), 1.0);
    // The level falls away, but for holdLength sub-samples the gain keeps pulling.
    for (int i = 0; i < 35; ++i) {
        l.run(0.01, 0.01);
        EXPECT_EQ(l.holdCount, 34 - i);
        EXPECT_EQ(l.activity.load(), 1.0);
    }
    // Then it relaxes back to exactly unity, and the activity decays.
    for (int i = 0; i < 2000 && l.gain != 1; ++i) l.run(0.01, 0.01);
    EXPECT_EQ(l.gain, 1.0);
    EXPECT_LT(l.activity.load(), 1.0);
}

TEST_F(LimiterRules, ReleaseDriftsTowardTheSlowRateWhileTheLevelStaysHot) {
    l.run(2.0, 0.0);
    const double fast = l.release;
    // The signal is 0, so only the level argument drives the gain. Triggers after the first start
    // below unity and do not reset the release, which lets the drift build up.
    for (int i = 0; i < 1000; ++i) l.run(2.0, 0.0);
    EXPECT_LT(l.release, fast);
    EXPECT_GT(l.release, l.releaseSlow);
}

namespace {
struct OutputStageFixture : public ::testing::Test {
    SeedCounterScope seeds;
    StereoEngine e;
    ChannelProcessor& ch = e.channels[0];
    void SetUp() override {
        apply(e, defaultPatch(), 44100);
        // Noise would defeat the exact comparison of the bypassed output.
        silenceNoise(e);
        ch.inputGain = 2;
    }
};
}  // namespace

TEST_F(OutputStageFixture, BypassReturnsTheScaledInputTwoSamplesLate) {
    for (int n = 0; n < 44100; ++n) processChannel(ch, 0.01);
    const double meter = ch.meterValue;
    ASSERT_GT(meter, 0.9);
    ch.bypass = true;
    ch.limiter.gain = 0.5;
    const double in[5] = {0.1, 0.3, -0.2, 0.4, 0.25};
    // The first two outputs still carry the steady 0.01 from before the bypass, 2 * 0.01 = 0.02;
    // at n = 2 comes in[0], 2 * 0.1 = 0.2. The limiter gain of 0.5 must not show in them.
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(processChannel(ch, in[n]), n >= 2 ? 2 * in[n - 2] : 2 * 0.01) << n;
    EXPECT_GT(ch.limiter.gain, 0.5);
    for (int n = 0; n < 4410; ++n) processChannel(ch, 0.01);
    EXPECT_LT(ch.meterValue.load(), 0.5 * meter);  // the gain meter is fed 0
}

TEST_F(OutputStageFixture, DryScoopRunsOnlyWithADryShare) {
    setMidScoop(e, dbToGain(6), 44100);
    ASSERT_TRUE(ch.scoopOn);
    ch.dryGain = 0;
    for (int n = 0; n < 64; ++n) processChannel(ch, testSignal(n, 44100));
    // An input history still at 0 proves that the dry copy was not run, though the wet one was.
    EXPECT_EQ(ch.scoopDry.lowShelf.x0, 0.0);
    EXPECT_NE(ch.scoopWet.lowShelf.x0, 0.0);
    ch.dryGain = 0.3;
    processChannel(ch, 0.5);
    EXPECT_NE(ch.scoopDry.lowShelf.x0, 0.0);
}

TEST_F(OutputStageFixture, LimiterOffRecoversAndDecays) {
    ch.limitPre = ch.limitPost = false;
    ch.limiter.gain = 0.2;
    ch.limiter.activity = 1.0;
    for (int n = 0; n < 4410; ++n) processChannel(ch, 0.9 * std::sin(n * 0.3));
    EXPECT_EQ(ch.limiter.gain, 1.0);
    EXPECT_LT(ch.limiter.activity.load(), 0.7);
}

namespace {
// The limiter's step as a reader would write it, branch by branch.
double referenceLimiterStep(Limiter& l, double level, double s) {
    const double size = s < 0 ? -s : s;
    if (size > level) level = size;
    auto decayActivity = [&l] { l.activity.store(l.activity.load() - l.activity.load() * l.activityDecay); };
    // Idle case: unity gain, no hold and a level not over the ceiling. The sample passes unscaled
    // and the smoother is not run; only the activity changes.
    if (l.gain == 1 && l.holdCount == 0 && !(level > l.limitCeiling)) {
        decayActivity();
        return s;
    }
    if (l.gain != 1) l.gain = l.smoother.run(l.gain);
    const bool atUnity = l.gain == 1;
    if (l.gain * level > l.limitCeiling) {
        // A trigger: the new target, a jump from unity or an attack toward it, a new hold.
        l.holdTarget = l.limitThreshold / level;
        // From unity the gain drops to the target at once, for example to 0.25 if the threshold
        // were 0.5 and the level 2. Below unity it covers only the share attackCoef of the
        // distance.
        if (atUnity) {
            l.gain = l.holdTarget;
            l.release = l.releaseFast;
        } else {
            l.gain = l.gain - (l.gain - l.holdTarget) * l.attackCoef;
        }
        l.holdCount = l.holdLength;
        l.activity.store(1);
    } else if (l.holdCount != 0) {
        // Held: still pulling toward the target.
        l.gain = l.gain - (l.gain - l.holdTarget) * l.attackCoef;
        l.holdCount = l.holdCount - 1;
        l.activity.store(1);
    } else if (l.gain * level > l.limitThreshold && !atUnity) {
        // Hot: the fast release toward the target, the release rate adapting back to fast.
        l.gain = l.gain - (l.gain - l.holdTarget) * l.releaseFast;
        l.release = l.release + (l.releaseFast - l.release) * l.releaseAdapt;
        l.activity.store(1);
    } else {
        // Recovery toward unity, snapping to it above 0.99.
        const double relaxed = l.gain + (1 - l.gain) * l.release;
        // Without the snap the gain would creep toward 1, and the exact test for unity that allows
        // the idle case would keep failing.
        l.gain = relaxed > 0.99 ? 1 : relaxed;
        decayActivity();
    }
    // Applies after each branch above, so a trigger from unity ends one drift step below the fast
    // rate.
    if (level > l.limitCeiling) l.release = l.release - (l.release - l.releaseSlow) * l.releaseAdapt;
    return l.gain * s;
}
}  // namespace

// The unit's masks against the ladder, over bursts, quiet stretches and hostile
// levels (signed zeros, denormals, huge values, levels at the ceiling and the
// threshold), gains, holds, rates and meters sample for sample.
TEST_F(LimiterRules, FollowsTheBranchByBranchReference) {
    Limiter reference = l;
    HostileInput in{21, {l.limitCeiling, l.limitThreshold, 0.99 * l.limitCeiling, 1e300}, 0.8};
    for (int n = 0; n < 20000; ++n) {
        // Sustained levels over, near and under the ceiling, with hostile values among them.
        const double swells[] = {2.0, 0.53, 0.5, 0.47, 0.02};
        const double swell = swells[(n / 300) % 5];
        const double a = in.next(), s = swell * in.next();
        // For a between -1 and 1 the level stays within 97 to 100 percent of the swell, so it is
        // nearly steady through the 300 steps of each swell.
        const double level = swell * (0.97 + 0.03 * (a < 0 ? -a : a));
        const double y = l.run(level, s), expected = referenceLimiterStep(reference, level, s);
        ASSERT_TRUE(sameBits(y, expected)) << "step " << n << " level " << level << " s " << s;
        ASSERT_TRUE(sameBits(l.gain, reference.gain)) << "step " << n;
        // Compared at each step as well, because an error in the release rate would reach the
        // output only once the gain recovers.
        ASSERT_TRUE(sameBits(l.release, reference.release)) << "step " << n;
        ASSERT_EQ(l.holdCount, reference.holdCount) << "step " << n;
        ASSERT_TRUE(sameBits(l.activity.load(), reference.activity.load())) << "step " << n;
    }
}
