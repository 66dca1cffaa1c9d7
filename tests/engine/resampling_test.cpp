/*
 * Tests the way from host samples up to sub-samples and back, along with the noise that both
 * converters add. For each host sample the upsampler fills one sub-sample per step of its factor,
 * and the downsampler turns the same array into one output. Noise level and dither step are set to
 * zero where delay or gain is measured, because either would blur the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "downsampler.h"
#include "noise.h"
#include "stereo_engine.h"
#include "test_support.h"
#include "upsampler.h"

using namespace pelta_test;

TEST(Noise, StaysWithinItsRangeAndReachesBothEnds) {
    int32_t state = 12345;
    const double level = 1.0;
    double lo = 1, hi = -1;
    // About two million draws are enough, from this fixed seed, to meet both extremes.
    for (int i = 0; i < (1 << 21); ++i) {
        const double v = nextNoise(state, level);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, -1.0);
    // The range is not symmetric: the top is 16384/16383, about 1.00006, while the bottom is
    // exactly -1.
    EXPECT_EQ(hi, 16384 * 0.00006103888176768602);
    EXPECT_LE(hi, 16384.0 / 16383.0);
}

TEST(Noise, FirstEngineOfAProcessGetsSeedsZeroToThree) {
    SeedCounterScope seeds(0);
    StereoEngine e;
    EXPECT_EQ(e.channels[0].upsampler.noiseState, 0);
    EXPECT_EQ(e.channels[0].downsampler.noiseState, 1);
    EXPECT_EQ(e.channels[1].upsampler.noiseState, 2);
    EXPECT_EQ(e.channels[1].downsampler.noiseState, 3);
    // Four seeds were drawn, 0 to 3, so the counter stands at the next one.
    EXPECT_EQ(noiseSeedCounterValue(), 4);
}

TEST(Resampling, DitherStepFollowsTheBits) {
    // The step is 2^-(bits + 1), here 2^-21.
    EXPECT_EQ(ditherStepForBits(20), 0.000000476837158203125);
    EXPECT_EQ(ditherStepForBits(24), std::ldexp(1.0, -25));
}

TEST(Resampling, FactorOneDelaysByExactlyTwoSamples) {
    Upsampler up;
    ASSERT_TRUE(initUpsampler(up, 1));
    Downsampler down = designDownsampler(1, 20);
    up.noiseLevel = 0;
    down.ditherStep = 0;
    const double in[6] = {0.5, -0.25, 1, 0, 0.75, 0};
    double sub[1];
    for (int n = 0; n < 6; ++n) {
        up.run(in[n], sub);
        // The first two outputs are the empty history; after that the input returns unchanged.
        EXPECT_EQ(down.run(sub), n >= 2 ? in[n - 2] : 0.0) << n;
    }
}

namespace {
// Steady-state gain of the upsampler, low-pass, decimation and (optionally) the
// shelf and gain, for a sine at `hz` and a host rate of 44100 Hz.
double chainGainDb(uint32_t factor, double hz, bool withShelf) {
    const double rate = 44100;
    Upsampler up;
    initUpsampler(up, factor);
    Downsampler down = designDownsampler(factor, 20);
    up.noiseLevel = 0;
    down.ditherStep = 0;
    if (!withShelf) {
        down.shelf = designIdentity();
        down.gain = 1;
    }
    // Only the last 8820 samples, 0.2 s, are measured, which is four whole periods even at 20 Hz.
    const int total = 30000, settle = 30000 - 8820;
    double ss = 0, sc = 0, s2 = 0, c2 = 0, sc2 = 0;
    double sub[8];
    for (int n = 0; n < total; ++n) {
        up.run(std::sin(2 * kPi * hz * n / rate), sub);
        const double y = down.run(sub);
        if (n < settle) continue;
        const double s = std::sin(2 * kPi * hz * n / rate), c = std::cos(2 * kPi * hz * n / rate);
        ss += y * s; sc += y * c; s2 += s * s; c2 += c * c; sc2 += s * c;
    }
    // Solves the least-squares fit of y = a sin + b cos. The amplitude hypot(a, b) does not depend
    // on the delay through the chain, and the cross sum sc2 corrects for windows without whole
    // periods.
    const double det = s2 * c2 - sc2 * sc2;
    const double a = (ss * c2 - sc * sc2) / det, b = (sc * s2 - ss * sc2) / det;
    return 20 * std::log10(std::hypot(a, b));
}
}  // namespace

TEST(Resampling, PairIsFlatFrom20HzTo20kHz) {
    SeedCounterScope seeds;
    for (uint32_t factor : {2u, 4u, 8u}) {
        for (double hz : {20.0, 100.0, 1000.0, 5000.0, 10000.0, 15000.0, 18000.0, 20000.0})
            EXPECT_NEAR(chainGainDb(factor, hz, true), 0, 0.07) << factor << "x at " << hz << " Hz";
        // Without shelf and gain the chain loses about 2.8 dB at 20 kHz, which is what they make
        // up for above.
        EXPECT_NEAR(chainGainDb(factor, 20000, false), -2.8, 0.3) << factor << "x without shelf";
    }
}

TEST(Resampling, CopyingADesignKeepsHistoryAndNoise) {
    SeedCounterScope seeds;
    Downsampler live = designDownsampler(4, 20);
    const double sub[4] = {0.1, 0.2, -0.3, 0.4};
    for (int n = 0; n < 10; ++n) live.run(sub);
    const Downsampler before = live;
    // Factor and word length both change while the filters hold history, so only design values may
    // be replaced.
    copyDownsamplerDesign(live, designDownsampler(2, 24));
    EXPECT_EQ(live.gain, 0.9732861399017102);
    EXPECT_EQ(live.factor, 2u);
    EXPECT_EQ(live.ditherStep, ditherStepForBits(24));
    EXPECT_EQ(live.noiseState, before.noiseState);
    EXPECT_EQ(live.lowPass.y0, before.lowPass.y0);
    EXPECT_EQ(live.lowPass.x1, before.lowPass.x1);
    EXPECT_EQ(live.shelf.y1, before.shelf.y1);
}
