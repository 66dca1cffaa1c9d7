// Each unit run for one channel and in two lanes must give the same bits: the
// lanes are loaded from two records, run for a stretch, stored back and loaded
// again, over stretches of many lengths, on inputs chosen to reach every branch
// (signed zeros, denormals, huge values, levels at the units' own limits).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "downsampler.h"
#include "envelope_follower.h"
#include "gain_curve.h"
#include "limiter.h"
#include "saturation.h"
#include "scoop_eq.h"
#include "stereo_engine.h"
#include "test_support.h"
#include "upsampler.h"

using namespace pelta_test;

namespace {

// Lengths of the stretches between a load and a store.
constexpr int kStretches[] = {1, 2, 3, 7, 64, 129, 1};

// Comparing bit patterns tells 0.0 from -0.0 and lets a NaN match an identical NaN, both of which
// == on doubles would get wrong for this purpose.
uint64_t bitsOf(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// As a macro it reports a failure at the line that uses it, and callers can stream extra text
// after it.
#define EXPECT_SAME_BITS(a, b) EXPECT_EQ(bitsOf(a), bitsOf(b))

// Cycles through the stretch lengths, 207 samples a round, and shortens the last stretch to end
// exactly at the total. For 600 samples, two rounds make 414, five more stretches reach 491, and
// the 129 that follows is cut to 109.
template <typename Step>
void overStretches(int total, Step step) {
    for (int done = 0, s = 0; done < total; ++s) {
        const int length = kStretches[s % std::size(kStretches)];
        step(length < total - done ? length : total - done);
        // This adds the uncut length, so done may pass the total; that only ends the loop.
        done += length;
    }
}

// Compares the filter's stored inputs and outputs but not its coefficients.
void expectSameHistory(const Biquad& a, const Biquad& b) {
    EXPECT_SAME_BITS(a.x0, b.x0);
    EXPECT_SAME_BITS(a.x1, b.x1);
    EXPECT_SAME_BITS(a.x2, b.x2);
    EXPECT_SAME_BITS(a.y0, b.y0);
    EXPECT_SAME_BITS(a.y1, b.y1);
    EXPECT_SAME_BITS(a.y2, b.y2);
}

}  // namespace

namespace {
template <uint32_t Factor>
void upsamplerCase() {
    SeedCounterScope seeds(7);
    Upsampler first, second, plainFirst, plainSecond;
    ASSERT_TRUE(initUpsampler(first, Factor) && initUpsampler(second, Factor));
    ASSERT_TRUE(initUpsampler(plainFirst, Factor) && initUpsampler(plainSecond, Factor));
    // The plain pair must start from the noise states of the pair under test; with seeds of their
    // own, the added noise would differ from the first sample.
    plainFirst.noiseState = first.noiseState;
    plainSecond.noiseState = second.noiseState;
    HostileInput in{3, {1e30}};
    overStretches(3000, [&](int length) {
        UpsamplerOf<Lanes> lanes;
        // A new lane object is filled for each stretch, while the plain units run on without a
        // break. State that a load or store dropped would therefore show up as a difference in a
        // later stretch or in the final checks.
        loadLanes(lanes, first, second);
        for (int n = 0; n < length; ++n) {
            const double a = in.next(), b = in.next();
            Lanes out[Factor];
            double outA[Factor], outB[Factor];
            // The lanes take the factor as a template argument; the plain units use the one given
            // to initUpsampler.
            lanes.run<Factor>(Lanes(a, b), out);
            plainFirst.run(a, outA);
            plainSecond.run(b, outB);
            for (uint32_t k = 0; k < Factor; ++k) {
                EXPECT_SAME_BITS(out[k].first(), outA[k]) << "x" << Factor << " sub-sample " << k;
                EXPECT_SAME_BITS(out[k].second(), outB[k]) << "x" << Factor << " sub-sample " << k;
            }
        }
        storeLanes(lanes, first, second);
    });
    // Outputs alone would not prove that the last store was complete, so the stored history and
    // noise states are compared too.
    for (int k = 0; k < 4; ++k) {
        EXPECT_SAME_BITS(first.history[k], plainFirst.history[k]);
        EXPECT_SAME_BITS(second.history[k], plainSecond.history[k]);
    }
    EXPECT_EQ(first.noiseState, plainFirst.noiseState);
    EXPECT_EQ(second.noiseState, plainSecond.noiseState);
}

template <uint32_t Factor>
void downsamplerCase() {
    SeedCounterScope seeds(11);
    // Word lengths of 20 and 24 bits give the lanes different dither steps, so a value taken from
    // the wrong lane changes the output.
    Downsampler first = designDownsampler(Factor, 20), second = designDownsampler(Factor, 24);
    // Whole copies bring the noise states along, so unlike in the upsampler case nothing more has
    // to be matched.
    Downsampler plainFirst = first, plainSecond = second;
    HostileInput in{5, {}};
    overStretches(3000, [&](int length) {
        DownsamplerOf<Lanes> lanes;
        loadLanes(lanes, first, second);
        for (int n = 0; n < length; ++n) {
            Lanes sub[Factor];
            double subA[Factor], subB[Factor];
            for (uint32_t k = 0; k < Factor; ++k) {
                subA[k] = in.next();
                subB[k] = in.next();
                // Both lanes' sub-samples are packed from the same draws that the plain units get.
                sub[k] = Lanes(subA[k], subB[k]);
            }
            const Lanes y = lanes.run<Factor>(sub);
            EXPECT_SAME_BITS(y.first(), plainFirst.run(subA)) << "x" << Factor;
            EXPECT_SAME_BITS(y.second(), plainSecond.run(subB)) << "x" << Factor;
        }
        storeLanes(lanes, first, second);
    });
    expectSameHistory(first.lowPass, plainFirst.lowPass);
    expectSameHistory(second.shelf, plainSecond.shelf);
    EXPECT_EQ(first.noiseState, plainFirst.noiseState);
    EXPECT_EQ(second.noiseState, plainSecond.noiseState);
}
}  // namespace

TEST(LanesMatchOneChannel, Upsampler) {
    upsamplerCase<1>();
    upsamplerCase<2>();
    upsamplerCase<4>();
    upsamplerCase<8>();
}

TEST(LanesMatchOneChannel, Downsampler) {
    downsamplerCase<1>();
    downsamplerCase<2>();
    downsamplerCase<4>();
    downsamplerCase<8>();
}

TEST(LanesMatchOneChannel, Scoop) {
    const ScoopEq boost = designMidScoop(9, 176400), cut = designMidScoop(-12, 88200);
    ScoopEq first = boost, second = cut, plainFirst = boost, plainSecond = cut;
    HostileInput in{9, {}};
    overStretches(4000, [&](int length) {
        ScoopEqOf<Lanes> lanes;
        loadLanes(lanes, first, second);
        for (int n = 0; n < length; ++n) {
            const double a = in.next(), b = in.next();
            const Lanes y = lanes.run(Lanes(a, b));
            EXPECT_SAME_BITS(y.first(), plainFirst.run(a));
            EXPECT_SAME_BITS(y.second(), plainSecond.run(b));
        }
        storeLanes(lanes, first, second);
    });
    expectSameHistory(first.lowShelf, plainFirst.lowShelf);
    expectSameHistory(first.peak3, plainFirst.peak3);
    expectSameHistory(second.peak1, plainSecond.peak1);
    expectSameHistory(second.peak2, plainSecond.peak2);
}

// Each lane latches only its own clip indicator, and only on a clamp.
TEST(LanesMatchOneChannel, Saturation) {
    const double driveA = 1.7002, driveB = 3.981;
    HostileInput in{13, {kSaturationLow * driveA, kSaturationHigh * driveB, 1.9 * driveA, 7.7}, 4};
    for (int n = 0; n < 4000; ++n) {
        const double a = in.next(), b = in.next();
        Relaxed<bool> clipA{false}, clipB{false}, plainA{false}, plainB{false};
        int clipped = 0;
        const Lanes y = applySaturation(Lanes(driveA, driveB), clipped, Lanes(a, b));
        latch(clipA, clipped & 1);
        latch(clipB, clipped & 2);
        EXPECT_SAME_BITS(y.first(), applySaturation(driveA, plainA, a)) << a;
        EXPECT_SAME_BITS(y.second(), applySaturation(driveB, plainB, b)) << b;
        EXPECT_EQ(clipA.load(), plainA.load()) << a;
        EXPECT_EQ(clipB.load(), plainB.load()) << b;
    }
}

// Curves of every kind side by side (unity, a finite ratio with and without a
// knee, infinite), on levels below the knee, inside it, on the power law and
// beyond the table's limit.
TEST(LanesMatchOneChannel, GainCurve) {
    const GainCurve kinds[] = {designCurve(0.1, 1, 1), designCurve(0.1, 1, 4), designCurve(0.3, 0, 2.5),
                               designCurve(0.05, 0.5, 100)};
    for (const GainCurve& kindA : kinds)
        for (const GainCurve& kindB : kinds) {
            GainCurve first, second, plainFirst, plainSecond;
            copyCurveDesign(first, kindA);
            copyCurveDesign(plainFirst, kindA);
            copyCurveDesign(second, kindB);
            copyCurveDesign(plainSecond, kindB);
            const double limit = powerCurveTable[kindA.row][9];
            HostileInput in{17, {0.000001, kindA.kneeEnd, kindB.kneeEnd, limit, 2 * limit, 0.2}, 1};
            overStretches(600, [&](int length) {
                GainCurveOf<Lanes> lanes;
                loadLanes(lanes, first, second);
                for (int n = 0; n < length; ++n) {
                    const double a = in.next(), b = in.next();
                    // Detector values are magnitudes.
                    const double va = a < 0 ? -a : a, vb = b < 0 ? -b : b;
                    const Lanes g = staticGain(lanes, Lanes(va, vb));
                    EXPECT_SAME_BITS(g.first(), staticGain(plainFirst, va)) << va;
                    EXPECT_SAME_BITS(g.second(), staticGain(plainSecond, vb)) << vb;
                }
                storeLanes(lanes, first, second);
            });
            EXPECT_EQ(first.overRange.load(), plainFirst.overRange.load());
            EXPECT_EQ(second.overRange.load(), plainSecond.overRange.load());
        }
}

// The two-lane follower skips the fade-in where it cannot change the value; its
// values must still be the scalar follower's, bit for bit, signed zeros included.
TEST(LanesMatchOneChannel, EnvelopeFollower) {
    struct Step {
        double start, input;
    };
    const Step steps[] = {
        {0.3, 0.3},       {1.0, 1.0},    {0.0, 0.0},   {-0.0, -0.0}, {0.0, -0.0}, {-0.0, 0.0},
        {0.3, 0.31},      {0.3, 0.3125}, {0.3, 0.4},   {0.3, 0.2},   {0.0, 1e-310}, {1e-310, 1e-310},
        {-0.0, 0.01},     {0.5, 0.525},  {0.5, 0.5251},
    };
    const EnvelopeFollower design = designEnvelope(false, 0.01, 0.001, 0.1);
    for (const Step& step : steps) {
        EnvelopeFollower first = design, second = design, plain = design;
        first.value = plain.value = step.start;
        second.value = 0.7;  // the other lane elsewhere, so that the lanes take different paths
        EnvelopeFollowerOf<Lanes> lanes;
        loadLanes(lanes, first, second);
        for (int n = 0; n < 3; ++n) {
            const double expected = plain.run(step.input);
            const Lanes out = lanes.run(Lanes(step.input, 0.7));
            EXPECT_TRUE(sameBits(out.first(), expected)) << step.start << " -> " << step.input << " step " << n;
            EXPECT_TRUE(sameBits(lanes.value.first(), plain.value)) << step.start << " -> " << step.input;
        }
    }
}

// The two-lane limiter takes every branch and keeps its own per lane; it must give
// the scalar step's gains, holds and meters bit for bit, with the lanes in
// different branches, including the relax of a limiter that is off.
TEST(LanesMatchOneChannel, Limiter) {
    const Limiter l = testLimiter();
    Limiter a = l, b = l;
    b.limitCeiling = 0.4;  // the second lane triggers at other times
    Limiter scalarA = a, scalarB = b;
    LimiterOf<Lanes> lanes;
    loadLanes(lanes, a, b);
    uint32_t noise = 1;
    auto next = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
    };
    for (int n = 0; n < 6000; ++n) {
        // Bursts well over the ceiling, quiet stretches and levels near it.
        const double swell = (n / 400) % 3 == 0 ? 1.6 : (n / 400) % 3 == 1 ? 0.45 : 0.05;
        const double levelA = swell * (0.6 + 0.4 * next()), levelB = swell * (0.5 + 0.5 * next());
        const double sA = swell * next(), sB = swell * next();
        if (n % 997 < 50) {
            lanes.relax();
            scalarA.relax();
            scalarB.relax();
            continue;
        }
        const Lanes y = lanes.run(Lanes(levelA, levelB), Lanes(sA, sB));
        const double yA = scalarA.run(levelA, sA), yB = scalarB.run(levelB, sB);
        ASSERT_TRUE(sameBits(y.first(), yA)) << "step " << n;
        ASSERT_TRUE(sameBits(y.second(), yB)) << "step " << n;
    }
    storeLanes(lanes, a, b);
    for (const auto& [lane, scalar] : {std::pair<const Limiter*, const Limiter*>{&a, &scalarA}, {&b, &scalarB}}) {
        EXPECT_TRUE(sameBits(lane->gain, scalar->gain));
        EXPECT_TRUE(sameBits(lane->release, scalar->release));
        EXPECT_TRUE(sameBits(lane->holdTarget, scalar->holdTarget));
        EXPECT_EQ(lane->holdCount, scalar->holdCount);
        EXPECT_TRUE(sameBits(lane->activity.load(), scalar->activity.load()));
        EXPECT_TRUE(sameBits(lane->smoother.y0, scalar->smoother.y0));
    }
}
