/*
 * Checks the filter designs through their coefficients and their response at chosen frequencies,
 * given as fractions of the sample rate so that 0.5 is Nyquist. The envelope follower and the
 * scoop are run sample by sample, because their state decides the next output. The follower is
 * also stepped beside a branching reference that starts as a copy of it, and the two must agree to
 * the last bit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "biquad.h"
#include "envelope_follower.h"
#include "scoop_eq.h"
#include "stereo_engine.h"
#include "test_support.h"

using namespace pelta_test;

TEST(BiquadDesign, BesselIsExactlyUnityAtDcAndZeroAtNyquist) {
    for (double x : {0.001, 0.0625, 0.125, 0.3, 0.45}) {
        const Biquad q = designBesselLowPass(x);
        // At DC each delay term sees the same value, so the gain is the sum of the b terms over 1
        // - fa1 - fa2; the feedback terms carry the sign that adds them to the output.
        EXPECT_NEAR((q.b0 + q.b1 + q.b2) / (1 - q.fa1 - q.fa2), 1.0, 1e-11) << x;
        // At Nyquist the samples alternate in sign, hence the minus before b1. The comparison is
        // exact, so the coefficients must cancel without a rounding residue.
        EXPECT_EQ(q.b0 - q.b1 + q.b2, 0.0) << x;
    }
}

TEST(BiquadDesign, ButterworthIsThreeDbDownAtItsCorner) {
    for (double x : {0.0001, 0.01, 0.0625, 0.25, 0.45})
        EXPECT_NEAR(responseDb(designButterworthLowPass(x), x), -3.0103, 1e-3) << x;
}

TEST(BiquadDesign, ShelvesAndPeaksReachTheirGains) {
    const Biquad flat = designLowShelf(0.01, 0.9, 1.0);
    for (double x : {0.0001, 0.01, 0.1, 0.3, 0.49}) EXPECT_NEAR(responseDb(flat, x), 0, 1e-12) << x;

    const Biquad shelf = designLowShelf(0.005, 0.98, 0.5);
    EXPECT_NEAR(std::abs(response(shelf, 0)), 0.5, 1e-12);
    EXPECT_NEAR(std::abs(response(shelf, 0.5)), 1.0, 1e-12);

    const Biquad comp = designCompensationShelf(0.36, 0.64, 1.3);
    EXPECT_EQ(comp.b0, std::sqrt(1.3));

    const Biquad peak = designPeak(0.02, 0.5, 2.5);
    EXPECT_NEAR(std::abs(response(peak, 0.02)), 2.5, 1e-9);
    EXPECT_NEAR(std::abs(response(peak, 0)), 1.0, 1e-12);
}

TEST(BiquadDesign, OnePoleCoefficient) {
    EXPECT_DOUBLE_EQ(onePoleCoefficient(0.01), 2 * kPi * 0.01 / (1 + 2 * kPi * 0.01));
}

TEST(BiquadDesign, SidechainHighPassPairQAndCorner) {
    struct Case { double hz, q; };
    for (Case c : {Case{40, 0.75288}, Case{100, 0.43731}, Case{260, 0.20144}})
        EXPECT_NEAR(highPassPairQ(c.hz), c.q, 5e-6) << c.hz;
    const double rate = 4 * 44100.0;
    const HighPassPair pair = designHighPassPair(100, rate);
    EXPECT_NEAR(responseDb(pair.first, 100 / rate) + responseDb(pair.second, 100 / rate), -3.01, 0.005);
}

class EnvelopeStep : public ::testing::Test {
protected:
    EnvelopeFollower f = designEnvelope(false, 0.01, 0.001, 0.1);
    // The change of `value` for one step of size e from a value of 0.3.
    double stepBy(double e) {
        // Resetting the value makes each step independent of the previous call. The smoother keeps
        // its history, but that only shapes what run returns, which is not read here.
        f.value = 0.3;
        f.run(0.3 + e);
        return f.value - 0.3;
    }
};

TEST_F(EnvelopeStep, AttackShareFadesInOverTheBlendWidth) {
    EXPECT_EQ(stepBy(0), 0.0);
    EXPECT_NEAR(stepBy(0.025), (f.releaseCoef + f.attackCoef) * 0.025, 1e-12);
    // Half the blend width is the midpoint of the smoothstep, where it is 1/2, so a rise of 0.0125
    // gets half of the attack share.
    EXPECT_NEAR(stepBy(0.0125), f.releaseCoef * 0.0125 + f.attackCoef * 0.0125 / 2, 1e-12);
    EXPECT_NEAR(stepBy(0.05), (f.releaseCoef + f.attackCoef) * 0.05, 1e-15);
    EXPECT_NEAR(stepBy(-0.05), -f.releaseCoef * 0.05, 1e-15);
    const double partial = stepBy(0.02);
    EXPECT_GT(partial, f.releaseCoef * 0.02);
    EXPECT_LT(partial, (f.releaseCoef + f.attackCoef) * 0.02);
}

namespace {
// The follower's step as a reader would write it.
double referenceFollowerStep(EnvelopeFollower& f, double in) {
    const double e = in - f.value;
    double attack;
    if (e > f.blendWidth) {
        attack = e;  // a full step: all of the attack
    } else if (e < 0 || e == 0) {
        attack = 0;  // a fall, or no step: release alone
    } else {
        // A small rise: the attack faded in, e * smoothstep(e / blendWidth).
        const double e2 = e * e, e4 = e2 * e2, e8 = e4 * e4;
        // Horner evaluation from the highest term down. The smoothstep starts at e to the eighth,
        // so eight coefficients cover the powers 8 to 15 and e8 is multiplied in afterwards. The
        // order of the products matters, as the result is compared bit for bit.
        double p = f.blendPoly[7];
        for (int k = 6; k >= 0; --k) p = p * e + f.blendPoly[k];
        attack = p * e8 * e;
    }
    f.value = f.value + f.releaseCoef * e + f.attackCoef * attack;
    return f.smoother.run(f.value);
}
}  // namespace

// The unit's masks against the reference, on rises inside and beyond the blend
// width, falls, exact zero steps, signed zeros, denormals and huge values.
TEST(EnvelopeFollowerRules, FollowsTheBranchByBranchReference) {
    EnvelopeFollower unit = designEnvelope(false, 0.01, 0.001, 0.1), reference = unit;
    HostileInput in{23, {0.025, 0.0125, 0.02499999, 0.025000001, 1e-300}, 0.05};
    double held = 0;
    for (int n = 0; n < 20000; ++n) {
        // Now and then the same input again, so that the follower settles on it.
        const double x = n % 7 == 3 ? held : held + in.next();
        // Going back to 0 every 500 steps keeps a huge input from swallowing the small rises added
        // after it.
        held = n % 500 == 0 ? 0 : x;
        const double y = unit.run(x), expected = referenceFollowerStep(reference, x);
        ASSERT_TRUE(sameBits(y, expected)) << "step " << n << " input " << x;
        ASSERT_TRUE(sameBits(unit.value, reference.value)) << "step " << n;
    }
}

TEST(EnvelopeDesign, SmootherFrequencyFollowsTheAlphaFlag) {
    const EnvelopeFollower sigma = designEnvelope(false, 0.001, 0.004, 0.2);
    const EnvelopeFollower alpha = designEnvelope(true, 0.001, 0.004, 0.2);
    EXPECT_EQ(sigma.smoother.b0, designBesselLowPass(0.004).b0);
    EXPECT_EQ(alpha.smoother.b0, designBesselLowPass(0.2).b0);
    // The blend width, 0.025, is divided into the coefficients beforehand: the term in e^8 carries
    // width^8 and the last, in e^15, width^15. The follower can then use e directly instead of e /
    // width.
    EXPECT_EQ(sigma.blendPoly[0], 6435 / std::pow(0.025, 8));
    EXPECT_EQ(sigma.blendPoly[7], -3432 / std::pow(0.025, 15));
}

TEST(ScoopEqDesign, CopyKeepsTheRunningHistory) {
    ScoopEq live = designMidScoop(6, 176400);
    ScoopEq twin = live;
    for (int n = 0; n < 200; ++n) {
        const double x = std::sin(n * 0.05);
        live.run(x);
        twin.run(x);
    }
    const ScoopEq fresh = designMidScoop(-9, 176400);
    copyScoopCoefficients(live, fresh);
    // The same new coefficients on the old history, by hand.
    Biquad sections[4] = {twin.lowShelf, twin.peak1, twin.peak2, twin.peak3};
    const Biquad* designs[4] = {&fresh.lowShelf, &fresh.peak1, &fresh.peak2, &fresh.peak3};
    double expected = std::sin(200 * 0.05);
    for (int s = 0; s < 4; ++s) {
        copyCoefficients(sections[s], *designs[s]);
        expected = sections[s].run(expected);
    }
    // Using fresh.outputGain shows that the copy must bring the output gain along with the four
    // sections.
    EXPECT_EQ(live.run(std::sin(200 * 0.05)), expected * fresh.outputGain);
}
