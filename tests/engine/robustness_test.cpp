/*
 * Puts the engine through extreme conditions: non-finite and huge samples, low host rates, scoop
 * sections near half the sampling rate, and bypass with a key on the right input. Engines come
 * from makeEngine with a Patch, fresh for each combination, so no filter or envelope state carries
 * over from one to the next. Audio goes through processSample frame by frame, and an ASSERT leaves
 * the test at the first bad sample, while the coefficient checks use EXPECT and carry on. The
 * scoop test needs no engine, since it measures designMidScoop's result with responseDb.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stereo_engine.h"
#include "test_support.h"

using namespace pelta_test;

namespace {
// Patches that between them reach every path the rate affects: both attack
// modes, every factor, filter on and off, scoop boost and cut, both limiter
// positions, strong saturation and input gain.
Patch patch(int variant) {
    // Starts from Patch's defaults, so a case lists only what it changes; a variant outside 1 to 3
    // returns them untouched.
    Patch p;
    switch (variant) {
        case 0: break;  // like the default program
        case 1:
            p.oversampling = 8; p.alpha = true; p.filterHz = 0; p.inputGain = 2;
            p.limiterPosition = 1; p.satDrive = 15.848931924611133; p.thresholdDb = -30;
            p.ratio = 100; p.midScoopDb = 4;
            break;
        case 2:
            p.oversampling = 1; p.alpha = true; p.attack = 0.001; p.release = 0.05;
            p.midScoopDb = 12; p.thresholdDb = -40; p.knee = 0;
            break;
        case 3:
            p.oversampling = 2; p.attack = 0.1; p.release = 1; p.filterHz = 260;
            p.midScoopDb = -12; p.dry = 0.5; p.makeupDb = 12; p.ceilingDb = -12;
            break;
    }
    return p;
}

struct Out {
    double l, r;
};
}  // namespace

TEST(Robustness, NonFiniteAndHugeInputsLeaveEveryModeFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 1e308 is finite on entry, but a gain of 2 already overflows it, as a double ends near
    // 1.8e308.
    const double bad[] = {nan, inf, -inf, 1e308, -1e308, 1e31};
    for (int32_t factor : {1, 2, 4, 8}) {
        for (int32_t mode = 0; mode <= 6; ++mode) {
            Patch p = defaultPatch();
            p.oversampling = factor;
            p.mode = mode;
            p.midScoopDb = 3;
            p.dry = 0.2;
            auto e = makeEngine(p);
            // Ordinary signal first, so that the bad samples meet filters and envelopes already in
            // motion.
            for (int n = 0; n < 200; ++n) {
                Out o;
                const double x = testSignal(n, 44100);
                processSample(*e, &o.l, &o.r, x, -x);
            }
            // Each value arrives on both inputs, then on the right alone, then on the left alone;
            // the outputs are not checked until afterwards.
            for (double b : bad) {
                Out o;
                processSample(*e, &o.l, &o.r, b, b);
                processSample(*e, &o.l, &o.r, 0.3, b);
                processSample(*e, &o.l, &o.r, b, 0.3);
            }
            // A NaN held in recursive state feeds back on itself, so one left behind would still
            // show here. The right at half the left keeps both their sum and their difference
            // alive.
            for (int n = 0; n < 2000; ++n) {
                Out o;
                const double x = testSignal(n, 44100);
                processSample(*e, &o.l, &o.r, x, 0.5 * x);
                ASSERT_TRUE(std::isfinite(o.l) && std::isfinite(o.r))
                    << "mode " << mode << " at " << factor << "x, sample " << n;
            }
        }
    }
}

TEST(Robustness, LowHostRatesStayStableAndFinite) {
    for (double rate : {8000.0, 16000.0, 22050.0, 32000.0}) {
        for (int v = 0; v < 4; ++v) {
            const Patch p = patch(v);
            auto e = makeEngine(p, rate);
            for (const ChannelProcessor& ch : e->channels) {
                // A radius below 1 makes the response decay. NaN coefficients fail as well,
                // because comparisons with NaN are false.
                EXPECT_LT(poleRadius(ch.peakEnvelope.smoother), 1.0) << rate << " patch " << v;
                EXPECT_LT(poleRadius(ch.gainEnvelope.smoother), 1.0) << rate << " patch " << v;
                EXPECT_LT(poleRadius(ch.limiter.smoother), 1.0) << rate << " patch " << v;
                for (const Biquad* q : {&ch.scoopWet.lowShelf, &ch.scoopWet.peak1, &ch.scoopWet.peak2,
                                        &ch.scoopWet.peak3, &ch.scoopDry.peak3}) {
                    EXPECT_TRUE(std::isfinite(q->b0) && std::isfinite(q->fa1) && std::isfinite(q->fa2));
                    EXPECT_LT(poleRadius(*q), 1.0);
                }
            }
            // One second of audio, for example 8000 frames at 8 kHz.
            const int64_t frames = static_cast<int64_t>(rate);
            for (int64_t n = 0; n < frames; ++n) {
                Out o;
                processSample(*e, &o.l, &o.r, 1.5 * testSignal(n, rate), testSignal(n + 101, rate));
                ASSERT_TRUE(std::isfinite(o.l) && std::isfinite(o.r))
                    << rate << " Hz, patch " << v << ", sample " << n;
            }
        }
    }
}

TEST(Robustness, ScoopSectionsAboveNyquistStayFlatAndLeaveTheLowMidsAlone) {
    // peak3 (8200 Hz) reaches 0.49 of these internal rates: designed as it is, it
    // would turn into a broadband gain. Flat, it leaves the low mids as they are at
    // an ample rate.
    for (double rate : {16000.0, 2 * 8000.0}) {
        for (double db : {12.0, -12.0, 4.0}) {
            const ScoopEq low = designMidScoop(db, rate);
            // 0.49 * 16000 is 7840 Hz, below peak3's 8200 Hz, so the section must pass its input
            // unchanged.
            EXPECT_EQ(low.peak3.b0, 1.0);
            EXPECT_EQ(low.peak3.b1, 0.0);
            EXPECT_EQ(low.peak3.fa1, 0.0);
            const ScoopEq ample = designMidScoop(db, 176400);
            // Each response takes frequency as a fraction of its own rate: 100 Hz is 0.00625 at 16
            // kHz.
            for (double hz : {100.0, 200.0})
                EXPECT_NEAR(responseDb(low, hz / rate), responseDb(ample, hz / 176400), 0.5)
                    << rate << " Hz, " << db << " dB, at " << hz;
        }
    }
    const ScoopEq nyquist = designMidScoop(-12, 16400);  // peak3 exactly at half the rate
    for (double x : {0.001, 0.1, 0.4}) EXPECT_TRUE(std::isfinite(responseDb(nyquist, x)));
}

TEST(Robustness, BypassInRightKeyedModeReturnsTheMusicNotTheKey) {
    Patch p = defaultPatch();
    p.mode = kModeRightKeyed;
    p.oversampling = 1;
    auto e = makeEngine(p);
    silenceNoise(*e);
    for (ChannelProcessor& ch : e->channels) ch.bypass = true;
    double l[2] = {0, 0};
    for (int n = 0; n < 100; ++n) {
        const double music = testSignal(n, 44100), key = 0.9 * std::sin(n * 0.1);
        Out o;
        processSample(*e, &o.l, &o.r, music, key);
        // At n = 2, l[0] holds the music of frame 0; the first two frames must give the initial
        // zeros. Exact equality needs the 1x factor and the silenced noise.
        ASSERT_EQ(o.l, l[0]) << n;  // the left input, two samples back
        ASSERT_EQ(o.r, l[0]) << n;
        l[0] = l[1];
        l[1] = music;
    }
}
