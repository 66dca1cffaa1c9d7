/*
 * Checks what each configuration call changes in the engine and what it must leave running. The
 * tests usually build an engine with makeEngine, often play a signal through processChannel or
 * processSample to move filters, envelopes and meters away from rest, then call a setter or reset
 * and compare the channel fields. Many comparisons of doubles are exact, so even a reordered
 * calculation in a setter can fail them. State is copied out before the call under test, because
 * the setters work on the same channel objects in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "stereo_engine.h"
#include "test_support.h"

using namespace pelta_test;

static_assert(!std::is_copy_constructible_v<StereoEngine>, "the engine owns its tables");

TEST(Engine, ConstructionDefaults) {
    // Declared before the engine, so it is constructed first and destroyed last.
    SeedCounterScope seeds;
    StereoEngine e;
    EXPECT_EQ(e.stereoMode.load(), 6);
    EXPECT_TRUE(e.saturate);
    EXPECT_EQ(e.ditherBits, 20);
    for (const ChannelProcessor& ch : e.channels) {
        EXPECT_FALSE(ch.active);
        EXPECT_EQ(ch.subSamples, 4u);
        EXPECT_EQ(ch.upsampler.factor, 4u);
        EXPECT_EQ(ch.downsampler.factor, 4u);
        // With 20 dither bits the step is 2^-21, half of 2^-20.
        EXPECT_EQ(ch.downsampler.ditherStep, std::ldexp(1.0, -21));
        EXPECT_TRUE(ch.meterShowsGain);
        EXPECT_EQ(ch.meterValue.load(), 0.0);
        EXPECT_EQ(ch.gainEnvelope.value, 1.0);
        EXPECT_EQ(ch.limiter.smoother.y1, 1.0);
        // Frequencies are passed as a fraction of the sample rate. About -3.01 dB is the
        // half-power point, so this pins the meter filter's cutoff at 2.443 Hz for 44.1 kHz.
        EXPECT_NEAR(responseDb(ch.meterLowPass, 2.443 / 44100), -3.01, 0.01);
    }
}

// Reset divides the channel in two: envelopes, limiter gain and filter histories return to rest,
// while the meter, the limiter activity, the over-range flag and the active state keep their
// values.
TEST(Engine, ResetClearsRunningStateOnceAndForAll) {
    auto e = makeEngine();
    ChannelProcessor& ch = e->channels[0];
    // The loud run moves the state away from rest; on a fresh channel the checks below could pass
    // without reset doing anything.
    for (int n = 0; n < 3000; ++n) processChannel(ch, 3 * testSignal(n, 44100));
    ch.curve.overRange.store(true);
    const double meter = ch.meterValue, activity = ch.limiter.activity;
    reset(ch);
    // The resting value is taken from the first reset instead of being written out. The second
    // reset must reproduce it exactly, so repeating the call causes no drift.
    const double settled = ch.gainEnvelope.smoother.y0;
    reset(ch);
    EXPECT_EQ(ch.gainEnvelope.smoother.y0, settled);
    EXPECT_EQ(ch.gainEnvelope.value, 1.0);
    EXPECT_EQ(ch.limiter.gain, 1.0);
    EXPECT_EQ(ch.peakEnvelope.value, 0.0);
    EXPECT_EQ(ch.upsampler.history[3], 0.0);
    EXPECT_EQ(ch.downsampler.lowPass.y0, 0.0);
    EXPECT_EQ(ch.limitPre, true);
    EXPECT_EQ(ch.meterValue.load(), meter);
    EXPECT_EQ(ch.limiter.activity.load(), activity);
    EXPECT_TRUE(ch.curve.overRange);
    EXPECT_TRUE(ch.active);
}

TEST(Engine, AfterResetAQuietInputPassesAtUnityGain) {
    Patch p = defaultPatch();
    p.oversampling = 1;
    p.satDrive = 0;
    auto e = makeEngine(p);
    setStereoMode(*e, kModeDualMono);
    silenceNoise(*e);
    ChannelProcessor& ch = e->channels[0];
    for (int n = 0; n < 3000; ++n) processChannel(ch, 3 * testSignal(n, 44100));
    reset(ch);
    for (int n = 0; n < 100; ++n) {
        const double y = processChannel(ch, 0.001);
        // Without oversampling the strip is two samples late: outputs 0 and 1 are silent, and from
        // n = 2 the input comes back at 0.001. Gain reduction left over from the loud passage
        // would make it smaller.
        EXPECT_NEAR(y, n >= 2 ? 0.001 : 0.0, 1e-9) << n;
    }
}

// Resumed while the limiter holds a loud sine, a strip continues exactly as a
// fresh one on a quiet input: no hold survives the reset.
TEST(Engine, ResetEndsALimiterHold) {
    Patch p = defaultPatch();
    // A ceiling of -12 dB is about 0.25, well below the sine's peak of 1, so the limiter has to
    // work.
    p.ceilingDb = -12;
    auto used = makeEngine(p), fresh = makeEngine(p);
    silenceNoise(*used);
    silenceNoise(*fresh);
    ChannelProcessor& ch = used->channels[0];
    const double step = 2 * kPi * 1000 / 44100;
    int n = 0;
    // Runs at least 2000 samples, then continues until a hold is in progress. The bound of 20000
    // ends the loop if none ever starts, and the assertion after it reports that.
    for (; n < 2000 || (ch.limiter.holdCount == 0 && n < 20000); ++n) processChannel(ch, std::sin(step * n));
    ASSERT_NE(ch.limiter.holdCount, 0);
    reset(ch);
    // k counts the comparisons while n carries on from the loud passage, so the sine's phase does
    // not jump. Both engines receive the same x.
    for (int k = 0; k < 200; ++k, ++n) {
        const double x = 0.001 * std::sin(step * n);
        ASSERT_TRUE(sameBits(processChannel(ch, x), processChannel(fresh->channels[0], x))) << k;
    }
}

TEST(DetectorConfiguration, TimingTableBoundaries) {
    struct Case { int32_t alpha; double attack, exponent; };
    // The rows come in pairs. With alpha 1 the attack makes no difference from 0.001 to 0.1; with
    // alpha 0 each pair straddles a step, between 0.0095 and 0.0096 and between 0.0245 and 0.0246.
    // The gain is ten to the exponent, so 0.0439 gives about 1.106.
    const Case cases[] = {
        {1, 0.001, 0.0439}, {1, 0.1, 0.0439},
        {0, 0.0095, 0.02735}, {0, 0.0096, 0.0768},
        {0, 0.0245, 0.0768}, {0, 0.0246, 0.11185},
    };
    auto e = makeEngine();
    for (const Case& c : cases) {
        configureDetector(*e, c.alpha, 44100, c.attack, 0.1, 100);
        EXPECT_EQ(e->channels[0].detectorGain, std::pow(10.0, c.exponent)) << c.attack;
        EXPECT_EQ(e->channels[1].detectorGain, std::pow(10.0, c.exponent)) << c.attack;
    }
}

TEST(DetectorConfiguration, SilenceLimitAndHoldLength) {
    auto e = makeEngine();
    struct Case { int32_t factor, hold; };
    // The hold lengths equal 0.2 ms of sub-samples rounded down: 44100 * 0.0002 = 8.82 gives 8,
    // and at factor 4 35.28 gives 35.
    for (Case c : {Case{1, 8}, Case{2, 17}, Case{4, 35}, Case{8, 70}}) {
        setOversampling(*e, c.factor);
        configureDetector(*e, 0, 44100, 0.01, 0.1, 100);
        // The limit is twice the release time in host samples, 2 * 0.1 * 44100 = 8820, and does
        // not grow with the oversampling factor.
        EXPECT_EQ(e->channels[0].silenceLimit, 8820u) << c.factor;
        EXPECT_EQ(e->channels[0].limiter.holdLength, c.hold) << c.factor;
        configureDetector(*e, 0, 44100, 0.01, 1.0, 100);
        EXPECT_EQ(e->channels[1].silenceLimit, 88200u) << c.factor;
        // Alpha mode puts the gain smoother at the host's Nyquist frequency.
        configureDetector(*e, 1, 44100, 0.05, 0.5, 100);
        // At factor 4 the host's Nyquist frequency is 22050 / 176400 = 0.125. At factor 1 the
        // quotient would be 0.5, the very edge of the band, so 0.49 stands in.
        const double x = c.factor > 1 ? 0.5 / c.factor : 0.49;
        EXPECT_EQ(e->channels[0].gainEnvelope.smoother.b0, designBesselLowPass(x).b0) << c.factor;
        EXPECT_EQ(e->channels[0].gainEnvelope.smoother.fa1, designBesselLowPass(x).fa1) << c.factor;
    }
}

TEST(DetectorConfiguration, FilterOffSelectsTheShelfAndKeepsTheHighPass) {
    auto e = makeEngine();
    ChannelProcessor& ch = e->channels[0];
    const Biquad highPass = ch.sidechainHighPass[0];
    // A last argument of 0 turns the high-pass off. Its coefficients stay as they were, and the
    // shelf takes over with -3.02 dB at zero frequency.
    configureDetector(*e, 0, 44100, 0.01, 0.1, 0);
    EXPECT_FALSE(ch.useHighPass);
    EXPECT_EQ(ch.sidechainHighPass[0].b0, highPass.b0);
    EXPECT_NEAR(responseDb(ch.sidechainShelf, 0), -3.02, 1e-9);
    configureDetector(*e, 0, 44100, 0.01, 0.1, 40);
    EXPECT_TRUE(ch.useHighPass);
}

TEST(DetectorConfiguration, RunningStateSurvives) {
    auto e = makeEngine();
    ChannelProcessor& ch = e->channels[1];
    for (int n = 0; n < 3000; ++n) {
        double l, r;
        processSample(*e, &l, &r, 2 * testSignal(n, 44100), 2 * testSignal(n + 9, 44100));
    }
    // These must be copies: references would compare the channel with itself after the
    // reconfiguration.
    const EnvelopeFollower peak = ch.peakEnvelope, gain = ch.gainEnvelope;
    const Biquad highPass = ch.sidechainHighPass[1];
    const Limiter limiter = ch.limiter;
    const double meter = ch.meterValue;
    // Mode, rate, times and filter choice change together, so coefficients may move but the signal
    // memory and meters may not.
    configureDetector(*e, 1, 48000, 0.05, 0.7, 0);
    EXPECT_EQ(ch.peakEnvelope.value, peak.value);
    EXPECT_EQ(ch.peakEnvelope.smoother.y1, peak.smoother.y1);
    EXPECT_EQ(ch.gainEnvelope.value, gain.value);
    EXPECT_EQ(ch.gainEnvelope.smoother.y0, gain.smoother.y0);
    EXPECT_EQ(ch.sidechainHighPass[1].y1, highPass.y1);
    EXPECT_EQ(ch.limiter.gain, limiter.gain);
    EXPECT_EQ(ch.limiter.smoother.x0, limiter.smoother.x0);
    EXPECT_EQ(ch.limiter.activity.load(), limiter.activity.load());
    EXPECT_EQ(ch.limiter.holdCount, limiter.holdCount);
    EXPECT_EQ(ch.limiter.holdTarget, limiter.holdTarget);
    EXPECT_EQ(ch.meterValue.load(), meter);
    EXPECT_EQ(ch.limiter.release, ch.limiter.releaseFast);
}

TEST(MidScoop, ZeroIsFlatAndOff) {
    auto e = makeEngine();
    // The scoop amount is a linear gain, so 1.0 means 0 dB. Both filter chains must be flat as
    // well as switched off.
    setMidScoop(*e, 1.0, 44100);
    for (const ChannelProcessor& ch : e->channels) {
        EXPECT_FALSE(ch.scoopOn);
        for (double x : {0.001, 0.01, 0.1, 0.3}) {
            EXPECT_NEAR(responseDb(ch.scoopWet, x), 0, 1e-9);
            EXPECT_NEAR(responseDb(ch.scoopDry, x), 0, 1e-9);
        }
    }
}

TEST(MidScoop, SixDbScalesTheBoostAndCutSettings) {
    auto e = makeEngine();
    setMidScoop(*e, dbToGain(6), 44100);
    const ChannelProcessor& ch = e->channels[0];
    EXPECT_TRUE(ch.scoopOn);
    // The scoop filters run at the oversampled rate, 4 * 44100.
    const double rate = 176400;
    EXPECT_NEAR(std::abs(response(ch.scoopWet.peak2, 3470 / rate)), dbToGain(-6.5), 1e-9);
    EXPECT_NEAR(std::abs(response(ch.scoopDry.peak2, 3659 / rate)), dbToGain(6), 1e-9);
    EXPECT_EQ(ch.scoopWet.peak3.b1, designPeak(8200 / rate, 0.3, dbToGain(4.5)).b1);
    // The output gain takes half of the decibel figure: -6.57 / 2 = -3.285 dB, about 0.685.
    EXPECT_NEAR(ch.scoopWet.outputGain, dbToGain(-6.57 / 2), 1e-12);
    EXPECT_NEAR(ch.scoopDry.outputGain, dbToGain(3.48 / 2), 1e-12);
}

TEST(CurveConfiguration, InfiniteRatiosAgree) {
    auto e = makeEngine();
    setCurve(*e, 0.1, 0.5, 11);
    // A copy, since the next setCurve overwrites this curve. The second result is read from
    // channel 1, which also shows that both channels are set.
    const GainCurve eleven = e->channels[0].curve;
    setCurve(*e, 0.1, 0.5, 100);
    const GainCurve& hundred = e->channels[1].curve;
    EXPECT_EQ(eleven.slope, 0.0);
    EXPECT_EQ(hundred.slope, 0.0);
    EXPECT_EQ(eleven.kneeCubic, hundred.kneeCubic);
    EXPECT_EQ(eleven.kneeQuartic, hundred.kneeQuartic);

    e->channels[0].curve.overRange.store(true);
    setCurve(*e, 0.2, 1, 2);
    EXPECT_TRUE(e->channels[0].curve.overRange);  // a latched indication survives
}

TEST(StereoModeConfiguration, SaturationSwitchFollowsModeAndSetting) {
    auto e = makeEngine();
    for (int32_t m = 0; m <= 6; ++m) {
        setStereoMode(*e, m);
        EXPECT_EQ(e->channels[0].saturateHere, m != kModeSide && m != kModeMidSide) << m;
    }
    // The setting is changed first because setStereoMode is the call that works it into
    // saturateHere.
    e->saturate = false;
    setStereoMode(*e, kModeMid);
    EXPECT_FALSE(e->channels[1].saturateHere);
}

TEST(Oversampling, SwitchingKeepsHistoriesAndNoiseRunning) {
    auto e = makeEngine();
    ChannelProcessor& ch = e->channels[0];
    double l, r;
    for (int n = 0; n < 500; ++n) processSample(*e, &l, &r, testSignal(n, 44100), testSignal(n + 3, 44100));
    const int32_t seeds = noiseSeedCounterValue();
    EXPECT_TRUE(setOversampling(*e, 4));
    EXPECT_EQ(noiseSeedCounterValue(), seeds);  // the factor in use: nothing consumed

    // The engine starts at factor 4, so going to 2 and back to 4 makes both calls real switches.
    for (int32_t factor : {2, 4}) {
        const double history = ch.upsampler.history[3];
        const int32_t upNoise = ch.upsampler.noiseState, downNoise = ch.downsampler.noiseState;
        const double lowPass = ch.downsampler.lowPass.y0;
        ASSERT_TRUE(setOversampling(*e, factor));
        EXPECT_EQ(ch.subSamples, static_cast<uint32_t>(factor));
        EXPECT_EQ(ch.upsampler.history[3], history);
        EXPECT_EQ(ch.upsampler.noiseState, upNoise);
        EXPECT_EQ(ch.downsampler.noiseState, downNoise);
        EXPECT_EQ(ch.downsampler.lowPass.y0, lowPass);
        EXPECT_EQ(ch.downsampler.gain, factor == 2 ? 0.9732861399017102 : 0.9720464088505786);
        EXPECT_EQ(ch.upsampler.powers[3], 1.0 / factor);
        for (int n = 0; n < 500; ++n) {
            processSample(*e, &l, &r, testSignal(n, 44100), testSignal(n + 3, 44100));
            ASSERT_TRUE(std::isfinite(l) && std::isfinite(r));
        }
    }
    // The two switches advance the seed counter by eight in total, although the running noise
    // states were kept.
    EXPECT_EQ(noiseSeedCounterValue(), seeds + 8);
    EXPECT_FALSE(setOversampling(*e, 16));  // no frame has room for it
    EXPECT_EQ(ch.subSamples, 4u);
}

TEST(ClipIndicators, TakenOnceFromTheChannelsInUse) {
    auto e = makeEngine();
    struct Case { int32_t mode; bool channelOneCounts; };
    for (Case c : {Case{kModeMonoLeft, false}, Case{kModeRightKeyed, false}, Case{kModeMid, false},
                   Case{kModeSide, false}, Case{kModeDualMono, true}, Case{kModeMidSide, true},
                   Case{kModeStereo, true}}) {
        setStereoMode(*e, c.mode);
        e->channels[1].satClipped.store(true);
        EXPECT_EQ(takeClipFlags(*e), c.channelOneCounts) << c.mode;
        // Lowered by hand so that the next take can only report channel 0, which counts in every
        // mode listed.
        e->channels[1].satClipped.store(false);
        e->channels[0].curve.overRange.store(true);
        EXPECT_TRUE(takeClipFlags(*e)) << c.mode;
        EXPECT_FALSE(takeClipFlags(*e)) << c.mode;  // cleared by the first take
    }
}
