// The effect object linked in directly, so that the tests can see what each
// parameter change, sample-rate change and process-level change did to the engine.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "noise.h"
#include "plugin.h"
#include "stereo_engine.h"
#include "test_host.h"

namespace {

// Checks what the effect object does to its engine, which the tests read through engineState().
// Most build an effect on the test host, change it as a host would, and compare the engine with a
// Reference set by hand, or with a byte image taken earlier. Others run blocks through two effects
// and compare the sound; these start both from the same noise seed counter, since otherwise their
// noise would differ. The settings are compared exactly where both sides come from the same
// arithmetic.
std::array<double, 5> coefficients(const Biquad& b) { return {b.b0, b.b1, b.b2, b.fa1, b.fa2}; }

// The byte image of an engine: equal images mean that nothing changed at all.
std::vector<unsigned char> image(const StereoEngine& engine) {
    // The bytes of an object may be read through unsigned char. They hold running state as well as
    // settings, so two images are compared only where no block ran between them.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&engine);
    return std::vector<unsigned char>(bytes, bytes + sizeof engine);
}

// An engine configured by hand through the engine's own operations.
struct Reference {
    StereoEngine engine;
    // The factor comes first because the detector and scoop designs depend on the internal rate; a
    // test then adds the settings it wants to compare.
    explicit Reference(int32_t factor) { setOversampling(engine, factor); }
};

// Looks at designed settings only, not at running values such as an envelope's level, so it also
// holds after blocks have run.
void expectSameDetector(const StereoEngine& actual, const StereoEngine& expected) {
    for (int c = 0; c < 2; ++c) {
        const ChannelProcessor& a = actual.channels[c];
        const ChannelProcessor& e = expected.channels[c];
        EXPECT_EQ(a.useHighPass, e.useHighPass) << c;
        EXPECT_EQ(a.silenceLimit, e.silenceLimit) << c;
        EXPECT_EQ(a.detectorGain, e.detectorGain) << c;
        EXPECT_EQ(a.peakEnvelope.attackCoef, e.peakEnvelope.attackCoef) << c;
        EXPECT_EQ(a.gainEnvelope.attackCoef, e.gainEnvelope.attackCoef) << c;
        EXPECT_EQ(a.gainEnvelope.releaseCoef, e.gainEnvelope.releaseCoef) << c;
        EXPECT_EQ(coefficients(a.gainEnvelope.smoother), coefficients(e.gainEnvelope.smoother)) << c;
        // Only the filter in use is redesigned.
        if (e.useHighPass)
            EXPECT_EQ(coefficients(a.sidechainHighPass[1]), coefficients(e.sidechainHighPass[1])) << c;
        else
            EXPECT_EQ(coefficients(a.sidechainShelf), coefficients(e.sidechainShelf)) << c;
        EXPECT_EQ(a.limiter.releaseFast, e.limiter.releaseFast) << c;
    }
}

void expectSameScoop(const StereoEngine& actual, const StereoEngine& expected) {
    for (int c = 0; c < 2; ++c) {
        const ChannelProcessor& a = actual.channels[c];
        const ChannelProcessor& e = expected.channels[c];
        EXPECT_EQ(a.scoopOn, e.scoopOn) << c;
        // One filter of the wet path and one of the dry path stand for their sets; both depend on
        // the scoop's gain and rate.
        EXPECT_EQ(coefficients(a.scoopWet.peak2), coefficients(e.scoopWet.peak2)) << c;
        EXPECT_EQ(coefficients(a.scoopDry.lowShelf), coefficients(e.scoopDry.lowShelf)) << c;
        EXPECT_EQ(a.scoopWet.outputGain, e.scoopWet.outputGain) << c;
    }
}

TEST(ParameterInfoTexts, LongTextsAreCutAfterEightCharacters) {
    const ParameterDefinition definition{"Long", nullptr, 0, 200000, ParameterKind::linear, nullptr, nullptr, nullptr, 3};
    ParameterInfo p(definition);
    // 0.6 of a range up to 200000 is 120000; its six digits, the point and one decimal use up the
    // eight characters.
    p.setNormalized(0.6f);
    char text[16];
    std::memset(text, 0x7f, sizeof text);
    p.displayText(text);
    EXPECT_STREQ(text, "120000.0");
    // Byte 8 holds the terminator, so the fill must be intact from byte 9 on.
    for (size_t i = 9; i < sizeof text; ++i) EXPECT_EQ(text[i], 0x7f) << i;
}

TEST(ParameterInfoTexts, DecibelsReachTheEngineAsGains) {
    ParameterInfo threshold(kParameterDefinitions[kThreshold]);
    threshold.setNormalized(0.5f);
    EXPECT_EQ(threshold.value(), -20.0);
    // Halfway between -40 and 0 dB is -20 dB, and 10^(-20/20) = 0.1.
    EXPECT_DOUBLE_EQ(threshold.engineValue(), 0.1);
    ParameterInfo attack(kParameterDefinitions[kAttack]);
    attack.setNormalized(0.5f);
    // A time has no decibel conversion: 1 + 99 * 0.5 = 50.5 ms passes through unchanged.
    EXPECT_EQ(attack.engineValue(), 50.5);
}

class Effect : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset before the effect is built, so that a process level left by an earlier test cannot
        // reach it.
        testHost() = TestHost{};
        fx = std::make_unique<plugin>(testHostCallback);
    }

    // Refers to the live engine, so a test that wants to compare with an earlier state has to take
    // an image first.
    const StereoEngine& engine() const { return fx->engineState(); }
    const ChannelProcessor& channel(int c) const { return engine().channels[c]; }
    // Reaches the engine at once as long as this thread has run no block; after runBlock the
    // change waits for the next one.
    void set(int32_t index, float value) { fx->setParameter(index, value); }
    uint32_t factor() const { return channel(0).upsampler.factor; }

    void runBlock(int32_t frames = 64) {
        std::vector<float> left(frames, 0.25f), right(frames, -0.25f);
        // Input and output share the same arrays, so the block is processed in place.
        float* io[] = {left.data(), right.data()};
        AEffect* e = fx->getAeffect();
        // Goes through the record's function pointer as a host would, and so also picks up the
        // host's process level and changes still waiting.
        e->processReplacing(e, io, io, frames);
    }

    std::unique_ptr<plugin> fx;
};

TEST_F(Effect, NewEffectHoldsProgramZeroInTheEngine) {
    EXPECT_EQ(engine().stereoMode.load(), kModeStereo);
    EXPECT_TRUE(engine().saturate);
    EXPECT_EQ(engine().ditherBits, 20);
    EXPECT_EQ(factor(), 4u);
    for (int c = 0; c < 2; ++c) {
        const ChannelProcessor& ch = channel(c);
        EXPECT_EQ(ch.subSamples, 4u);
        EXPECT_EQ(ch.limiter.limitCeiling, 1.0);
        // The limiter's threshold sits 0.5 dB under its ceiling: the ceiling is 0 dB, or 1, and
        // 10^(-0.5/20) = 10^-0.025.
        EXPECT_EQ(ch.limiter.limitThreshold, std::pow(10.0, -0.025));
        EXPECT_EQ(ch.wetGain, 1.0);
        EXPECT_EQ(ch.dryGain, 0.0);
        EXPECT_EQ(ch.inputGain, 1.0);
        EXPECT_TRUE(ch.limitPre);
        EXPECT_FALSE(ch.limitPost);
        EXPECT_FALSE(ch.bypass);
        EXPECT_TRUE(ch.saturateHere);
        // In "Ratio" mode the drive falls as the ratio parameter rises: 10^0.3 is about 1.995,
        // less 0.295 makes 1.70.
        EXPECT_EQ(ch.satDrive, std::pow(10.0, 0.3) - 0.295f);
        // The step is 2^-(bits + 1), here 2^-21 for 20 bits.
        EXPECT_EQ(ch.downsampler.ditherStep, std::ldexp(1.0, -21));
        EXPECT_FALSE(ch.scoopOn);
    }
    Reference ref(4);
    // Times are passed in seconds: 1 + 99 * 0.092632 = 10.17 ms becomes 0.01017. The literals stay
    // floats until widened, because the parameters are stored as floats and the comparison is
    // exact.
    configureDetector(ref.engine, 0, 44100, (1 + 99 * static_cast<double>(0.092632f)) * 0.001,
                      (50 + 950 * static_cast<double>(0.062632f)) * 0.001, 40 + 220 * static_cast<double>(0.365f));
    expectSameDetector(engine(), ref.engine);
    // Threshold -10 dB as a gain, the full knee, and a ratio of 1.1 + 9.9 * 0.295, about 4.02.
    setCurve(ref.engine, std::pow(10.0, -0.5), 1, 1.1 + 9.9 * static_cast<double>(0.295f));
    EXPECT_EQ(channel(0).curve.slope, ref.engine.channels[0].curve.slope);
    EXPECT_EQ(channel(1).curve.kneeStart, ref.engine.channels[1].curve.kneeStart);
}

TEST_F(Effect, DetectorGroupPassesFrequencyModeAndTimes) {
    set(kAttack, 1);
    set(kRelease, 0);
    set(kAttackMode, 1);
    struct Case {
        float filter;
        double hz;
    };
    for (const Case& c : {Case{0, 0}, Case{1e-6f, 40 + 220 * static_cast<double>(1e-6f)}, Case{1, 260}}) {
        set(kFilter, c.filter);
        // Only a filter value of exactly 0 turns the high-pass off and uses the shelf; 1e-6
        // already gives a high-pass just above 40 Hz.
        EXPECT_EQ(channel(0).useHighPass, c.hz > 0);
        Reference ref(4);
        // Attack at its upper end is 100 ms and release at its lower end 50 ms, with the detector
        // in mode 1.
        configureDetector(ref.engine, 1, 44100, 0.1, 0.05, c.hz);
        expectSameDetector(engine(), ref.engine);
    }
    set(kAttackMode, 0.999f);  // anything short of the end is "sigma"
    Reference ref(4);
    // The filter is still at 260 Hz from the last pass of the loop; only the mode differs.
    configureDetector(ref.engine, 0, 44100, 0.1, 0.05, 260);
    expectSameDetector(engine(), ref.engine);
}

TEST_F(Effect, CurveGroupDrivesSaturationFromTheRatio) {
    set(kThreshold, 0.5f);
    set(kKnee, 0.25f);
    set(kRatio, 1);
    Reference ref(4);
    // The top of the ratio range, shown as "inf", reaches the curve as 100 rather than 1.1 + 9.9 =
    // 11.
    setCurve(ref.engine, std::pow(10.0, -1.0), 0.25, 100);
    EXPECT_EQ(channel(0).curve.slope, ref.engine.channels[0].curve.slope);
    EXPECT_EQ(channel(1).curve.threshold, ref.engine.channels[1].curve.threshold);
    EXPECT_EQ(channel(0).curve.kneeEnd, ref.engine.channels[0].curve.kneeEnd);
    EXPECT_NEAR(channel(0).satDrive, 0.995, 1e-3);
    // With the ratio parameter at 1 the drive is 1.995 - 1, about 0.995.
    EXPECT_EQ(channel(1).satDrive, std::pow(10.0, 0.3) - 1);

    set(kSaturationMode, 0.5f);  // "Off": the drive stays where it was
    EXPECT_FALSE(engine().saturate);
    EXPECT_FALSE(channel(0).saturateHere);
    EXPECT_EQ(channel(0).satDrive, std::pow(10.0, 0.3) - 1);
    set(kRatio, 0);
    // In "Ratio" mode a ratio of 0 would raise the drive to 1.995, so the old value shows that it
    // no longer follows.
    EXPECT_EQ(channel(0).satDrive, std::pow(10.0, 0.3) - 1);

    set(kSaturationMode, 1);  // "On"
    EXPECT_TRUE(engine().saturate);
    // "On" uses a fixed drive of 10^1.2, about 15.85, whatever the ratio.
    EXPECT_EQ(channel(0).satDrive, std::pow(10.0, 1.2));
    EXPECT_TRUE(channel(1).saturateHere);
    set(kStereoMode, 4.0f / 6);  // Side never saturates
    EXPECT_FALSE(channel(0).saturateHere);
    set(kRatio, 0.5f);
    EXPECT_EQ(engine().stereoMode.load(), kModeSide);
    // The ratio change updates the curve settings again and must not switch saturation back on
    // while the mode is Side.
    EXPECT_FALSE(channel(0).saturateHere);
}

TEST_F(Effect, LimiterGainsAndPositionGroups) {
    set(kLimiter, 0.5f);
    for (int c = 0; c < 2; ++c) {
        // Half the limiter range is -6 dB, a ceiling of about 0.501, with the threshold again 0.5
        // dB lower.
        EXPECT_DOUBLE_EQ(channel(c).limiter.limitCeiling, std::pow(10.0, -6.0 / 20));
        EXPECT_DOUBLE_EQ(channel(c).limiter.limitThreshold, std::pow(10.0, -6.5 / 20));
    }
    set(kMakeup, 0.75f);
    set(kDryWet, 1);
    for (int c = 0; c < 2; ++c) {
        // Dry/Wet ends at 99 percent, so 0.01 of the wet signal remains, multiplied by the makeup
        // of 6 dB, about 1.995.
        EXPECT_NEAR(channel(c).wetGain, 0.01 * std::pow(10.0, 0.3), 1e-15);
        EXPECT_DOUBLE_EQ(channel(c).dryGain, 0.99);
    }
    // The input choices are exact powers of two: the "+6" step gives 2, not 10^(6/20) = 1.995,
    // which allows an exact comparison.
    const std::pair<float, double> inputs[] = {{0, 1}, {0.25f, 2}, {0.5f, 4}, {0.75f, 0.25}, {1, 0.5}};
    for (const auto& [value, gain] : inputs) {
        set(kInput, value);
        EXPECT_EQ(channel(0).inputGain, gain);
        EXPECT_EQ(channel(1).inputGain, gain);
    }
    struct Position {
        float value;
        bool pre, post;
    };
    for (const Position& p : {Position{0, true, false}, Position{0.5f, false, true}, Position{1, false, false}}) {
        set(kLimiterMode, p.value);
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(channel(c).limitPre, p.pre) << p.value;
            EXPECT_EQ(channel(c).limitPost, p.post) << p.value;
        }
    }
    set(kBypass, 1);
    EXPECT_TRUE(channel(0).bypass && channel(1).bypass);
    set(kBypass, 0.999f);
    // A switch counts as on only at the very end of its range, so 0.999 is off.
    EXPECT_FALSE(channel(0).bypass || channel(1).bypass);
}

TEST_F(Effect, MidScoopAndStereoModeGroups) {
    set(kMidScoop, 0.25f);
    Reference ref(4);
    // The scoop runs from -12 to 12 dB, so 0.25 is -6 dB; the factor 0.05 is the division by 20.
    setMidScoop(ref.engine, std::pow(10.0, -6.0 * 0.05), 44100);
    expectSameScoop(engine(), ref.engine);
    EXPECT_TRUE(channel(0).scoopOn);
    for (int32_t mode = 0; mode <= 6; ++mode) {
        set(kStereoMode, static_cast<float>(mode) / 6);
        EXPECT_EQ(engine().stereoMode.load(), mode == 5 ? 4 : mode);  // 5/6 as a float lands just below 5
    }
}

TEST_F(Effect, DitherGroupSetsDepthAndMovesTheSeedCounter) {
    const int32_t before = noiseSeedCounterValue();
    set(kDither, 1);
    // The counter moves by two for the two channels. Anything that rebuilds a noise source
    // therefore shows up here, which other tests use to prove that nothing was rebuilt.
    EXPECT_EQ(noiseSeedCounterValue(), before + 2);
    EXPECT_EQ(engine().ditherBits, 24);
    EXPECT_EQ(channel(0).downsampler.ditherStep, std::ldexp(1.0, -25));
    EXPECT_EQ(channel(1).downsampler.ditherStep, std::ldexp(1.0, -25));
    // A rebuilt oversampling stage keeps the depth.
    set(kOversampling, 0);
    // The stage was rebuilt for factor 1, and the 24-bit step 2^-25 had to be carried over to it.
    EXPECT_EQ(channel(0).downsampler.ditherStep, std::ldexp(1.0, -25));
    set(kDither, 0);
    EXPECT_EQ(engine().ditherBits, 20);
    EXPECT_EQ(channel(1).downsampler.ditherStep, std::ldexp(1.0, -21));
}

TEST_F(Effect, SpareParametersAndBadIndicesChangeNoEngineSetting) {
    const std::vector<unsigned char> before = image(engine());
    const int32_t seeds = noiseSeedCounterValue();
    set(kSpare1, 0.3f);
    set(kSpare2, 1);
    set(21, 0.5f);
    set(-1, 0.5f);
    set(kOversampling, std::numeric_limits<float>::quiet_NaN());
    // Besides the two spare parameters, the calls before this used an index on either side of the
    // range and a NaN; none may leave a trace, not even in running state.
    EXPECT_EQ(image(engine()), before);
    // A rebuild with the same factor would still draw new seeds, so the counter is checked apart
    // from the image.
    EXPECT_EQ(noiseSeedCounterValue(), seeds);
    // The engine ignores a spare parameter, but its value is still kept for the host.
    EXPECT_EQ(fx->getParameter(kSpare1), 0.3f);
}

TEST_F(Effect, OversamplingRedesignsForTheNewInternalRate) {
    set(kOversampling, 1);
    EXPECT_EQ(factor(), 8u);
    EXPECT_EQ(channel(1).subSamples, 8u);
    Reference ref(8);
    configureDetector(ref.engine, 0, 44100, (1 + 99 * static_cast<double>(0.092632f)) * 0.001,
                      (50 + 950 * static_cast<double>(0.062632f)) * 0.001, 40 + 220 * static_cast<double>(0.365f));
    // A gain of 1 is the 0 dB default; the filters are still designed, and for eight times the
    // host rate.
    setMidScoop(ref.engine, 1, 44100);
    expectSameDetector(engine(), ref.engine);
    expectSameScoop(engine(), ref.engine);
    // The value times 3 is cut to a whole step: 0.34 * 3 = 1.02 gives step 1, factor 2, and 2.997
    // gives step 2, factor 4.
    const std::pair<float, uint32_t> factors[] = {{0, 1}, {0.34f, 2}, {0.999f, 4}};
    for (const auto& [value, n] : factors) {
        set(kOversampling, value);
        EXPECT_EQ(factor(), n);
    }
}

TEST_F(Effect, SampleRateChangeRedesignsDetectorAndScoop) {
    set(kMidScoop, 0.75f);
    fx->setSampleRate(48000);
    Reference ref(4);
    configureDetector(ref.engine, 0, 48000, (1 + 99 * static_cast<double>(0.092632f)) * 0.001,
                      (50 + 950 * static_cast<double>(0.062632f)) * 0.001, 40 + 220 * static_cast<double>(0.365f));
    setMidScoop(ref.engine, std::pow(10.0, 6.0 * 0.05), 48000);
    expectSameDetector(engine(), ref.engine);
    expectSameScoop(engine(), ref.engine);
    // Later updates use the new rate as well.
    set(kOversampling, 0);
    // At factor 1 the internal rate equals the host rate, so a design still made for 44100 or for
    // factor 4 would not match.
    Reference once(1);
    setMidScoop(once.engine, std::pow(10.0, 6.0 * 0.05), 48000);
    expectSameScoop(engine(), once.engine);
}

TEST_F(Effect, RatesThatAreNotFinitePositiveAreIgnored) {
    // A rate other than the initial 44100 is set first, so that falling back to the default would
    // show as a change.
    fx->setSampleRate(48000);
    const std::vector<unsigned char> before = image(engine());
    for (float rate : {0.0f, -0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        fx->setSampleRate(rate);
        EXPECT_EQ(image(engine()), before) << rate;
    }
    set(kMidScoop, 0.25f);
    Reference ref(4);
    // The unchanged image does not show which rate the effect remembers. A new scoop design does:
    // it has to come out for 48000.
    setMidScoop(ref.engine, std::pow(10.0, -6.0 * 0.05), 48000);
    expectSameScoop(engine(), ref.engine);
}

TEST_F(Effect, ResumeClearsRunningStateOnly) {
    // Enough signal to move the histories, envelopes and gains away from rest, so that clearing
    // them has something to do.
    runBlock(4096);
    fx->dispatcher(effMainsChanged, 0, 1, nullptr, 0);
    const std::vector<unsigned char> once = image(engine());
    fx->dispatcher(effMainsChanged, 0, 1, nullptr, 0);
    // A second resume finds nothing left to clear, so it must leave the engine byte for byte the
    // same.
    EXPECT_EQ(image(engine()), once);
    for (int c = 0; c < 2; ++c) {
        for (double h : channel(c).upsampler.history) EXPECT_EQ(h, 0.0);
        EXPECT_EQ(channel(c).peakEnvelope.value, 0.0);
        // Gains rest at 1, meaning no reduction, while levels and filter memories rest at 0.
        EXPECT_EQ(channel(c).gainEnvelope.value, 1.0);
        EXPECT_EQ(channel(c).limiter.gain, 1.0);
        EXPECT_EQ(channel(c).rectifierLowPass.y0, 0.0);
    }
    Reference ref(4);
    configureDetector(ref.engine, 0, 44100, (1 + 99 * static_cast<double>(0.092632f)) * 0.001,
                      (50 + 950 * static_cast<double>(0.062632f)) * 0.001, 40 + 220 * static_cast<double>(0.365f));
    // The designed coefficients survive; losing them would leave the engine without its settings
    // until the next parameter change.
    expectSameDetector(engine(), ref.engine);
    EXPECT_EQ(channel(1).limiter.limitThreshold, std::pow(10.0, -0.025));
}

TEST_F(Effect, Render8xFollowsOfflineRendering) {
    set(kRender8x, 1);
    EXPECT_EQ(factor(), 4u);  // realtime so far: the Oversmpl factor
    testHost().processLevel = kVstProcessLevelOffline;
    runBlock();
    // The process level is noticed when a block runs, so the factor follows in the same call.
    EXPECT_EQ(factor(), 8u);
    set(kOversampling, 0);  // offline, an Oversmpl change still gives 8
    EXPECT_EQ(factor(), 8u);
    testHost().processLevel = kVstProcessLevelRealtime;
    runBlock();
    // Back in realtime the oversampling parameter counts again, including its change to 0 made
    // while offline.
    EXPECT_EQ(factor(), 1u);
    set(kRender8x, 0);
    testHost().processLevel = kVstProcessLevelOffline;
    runBlock();
    // With the render option off, offline blocks keep the chosen factor.
    EXPECT_EQ(factor(), 1u);
}

TEST_F(Effect, LevelChangesAwayFromOfflineChangeNothingElse) {
    set(kRender8x, 1);
    for (int32_t level : {kVstProcessLevelRealtime, kVstProcessLevelPrefetch, kVstProcessLevelUser}) {
        testHost().processLevel = level;
        const int32_t seeds = noiseSeedCounterValue();
        runBlock();
        EXPECT_EQ(factor(), 4u) << level;
        // A factor of 4 alone could hide a rebuild to the same value; an unchanged seed counter
        // rules that out.
        EXPECT_EQ(noiseSeedCounterValue(), seeds) << level;
    }
}

// Two effects built from the same seed counter value run identically.
std::unique_ptr<plugin> effectFromSeed(int32_t seed) {
    // Must come before the construction, which draws the seeds for the effect's noise.
    setNoiseSeedCounterForTest(seed);
    return std::make_unique<plugin>(testHostCallback);
}

std::vector<float> testSignal(size_t frames, double phase) {
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i)
        s[i] = static_cast<float>(0.8 * std::sin(phase + 0.031 * static_cast<double>(i)) *
                                  std::sin(0.0007 * static_cast<double>(i)));
    // A fast sine under a slow one, peaking at 0.8. The slow one starts at 0 and needs about 2244
    // frames to its first maximum, so the level moves within a run.
    return s;
}

TEST(EffectBlocks, FirstOfflineBlockAlreadyRunsAtFactor8) {
    testHost() = TestHost{};
    auto rendering = effectFromSeed(3000);
    auto at8x = effectFromSeed(3000);
    rendering->setParameter(kRender8x, 1);
    // Both build their 8x stages from the same seeds.
    setNoiseSeedCounterForTest(4000);
    at8x->setParameter(kOversampling, 1);
    // The change just made used up seeds, so the counter goes back to 4000 for the rebuild that
    // the other effect makes inside its first offline block.
    setNoiseSeedCounterForTest(4000);
    testHost().processLevel = kVstProcessLevelOffline;
    std::vector<float> left = testSignal(512, 0), right = testSignal(512, 1);
    std::vector<float> outA(512), outB(512), spare(512);
    float* in[] = {left.data(), right.data()};
    float* a[] = {outA.data(), spare.data()};
    float* b[] = {outB.data(), spare.data()};
    AEffect* e = rendering->getAeffect();
    e->processReplacing(e, in, a, 512);
    // The factor alone would not show when the switch happened; the equal output below shows that
    // it came before the first sample.
    EXPECT_EQ(rendering->engineState().channels[0].upsampler.factor, 8u);
    e = at8x->getAeffect();
    e->processReplacing(e, in, b, 512);
    EXPECT_EQ(outA, outB);
}

// On the thread that runs the blocks a change is the parameter's value at once
// and reaches the engine with the next block, in order and before a program
// chosen on another thread; elsewhere it reaches the engine at once.
TEST(EffectBlocks, ChangesOnTheAudioThreadWaitForTheNextBlock) {
    testHost() = TestHost{};
    plugin fx(testHostCallback);
    AEffect* e = fx.getAeffect();
    std::vector<float> left(64), right(64);
    float* io[] = {left.data(), right.data()};
    // Running a block marks this thread as the one that processes audio; the effect treats its
    // later changes accordingly.
    e->processReplacing(e, io, io, 64);
    const bool bypassBefore = fx.engineState().channels[0].bypass;
    e->setParameter(e, kBypass, bypassBefore ? 0.0f : 1.0f);
    EXPECT_EQ(fx.getParameter(kBypass), bypassBefore ? 0.0f : 1.0f);
    EXPECT_EQ(fx.engineState().channels[0].bypass, bypassBefore);
    e->processReplacing(e, io, io, 64);
    EXPECT_NE(fx.engineState().channels[0].bypass, bypassBefore);

    e->setParameter(e, kStereoMode, 0.0f);
    // Joined before the next block, so the order is certain: stereo mode first, still waiting,
    // then the program. Applied the other way round, the waiting 0 would overwrite the program's
    // mode.
    std::thread([&] { e->dispatcher(e, effSetProgram, 0, 3, nullptr, 0); }).join();
    e->processReplacing(e, io, io, 64);
    plugin reference(testHostCallback);
    reference.setProgram(3);
    // If program 3 used mode 0 itself, the comparison below could not tell which change came last.
    ASSERT_NE(reference.engineState().stereoMode.load(), 0);
    EXPECT_EQ(fx.engineState().stereoMode.load(), reference.engineState().stereoMode.load());
    EXPECT_EQ(fx.getParameter(kStereoMode), reference.getParameter(kStereoMode));

    std::thread([&] { e->setParameter(e, kBypass, bypassBefore ? 1.0f : 0.0f); }).join();
    // No block has run since the change, so it went straight to the engine.
    EXPECT_EQ(fx.engineState().channels[0].bypass, bypassBefore);
}

TEST(EffectBlocks, InPlaceEqualsSeparateBuffers) {
    testHost() = TestHost{};
    auto separate = effectFromSeed(1000);
    auto inPlace = effectFromSeed(1000);
    const std::vector<float> left = testSignal(8192, 0), right = testSignal(8192, 1);
    std::vector<float> outLeft(512), outRight(512);
    for (size_t start = 0; start < left.size(); start += 512) {
        std::vector<float> l(left.begin() + start, left.begin() + start + 512);
        std::vector<float> r(right.begin() + start, right.begin() + start + 512);
        float* in[] = {l.data(), r.data()};
        float* out[] = {outLeft.data(), outRight.data()};
        AEffect* a = separate->getAeffect();
        // The separate run has to come first, because the in-place run overwrites the input they
        // share.
        a->processReplacing(a, in, out, 512);
        AEffect* b = inPlace->getAeffect();
        b->processReplacing(b, in, in, 512);
        ASSERT_EQ(l, outLeft) << start;
        ASSERT_EQ(r, outRight) << start;
    }
    // Two silent outputs would be equal as well, so the last block has to contain signal.
    EXPECT_NE(*std::max_element(outLeft.begin(), outLeft.end()), 0.0f);
}

TEST(EffectBlocks, FloatAndDoubleDifferOnlyByRounding) {
    testHost() = TestHost{};
    auto single = effectFromSeed(2000);
    auto twice = effectFromSeed(2000);
    const std::vector<float> left = testSignal(4096, 0.3), right = testSignal(4096, 2);
    // Widening a float to double is exact, so both effects receive the same input.
    std::vector<double> dLeft(left.begin(), left.end()), dRight(right.begin(), right.end());
    std::vector<float> fOutLeft(4096), fOutRight(4096);
    std::vector<double> dOutLeft(4096), dOutRight(4096);
    std::vector<float> fl = left, fr = right;
    for (int32_t start = 0; start < 4096; start += 1024) {
        float* fin[] = {fl.data() + start, fr.data() + start};
        float* fout[] = {fOutLeft.data() + start, fOutRight.data() + start};
        double* din[] = {dLeft.data() + start, dRight.data() + start};
        double* dout[] = {dOutLeft.data() + start, dOutRight.data() + start};
        AEffect* a = single->getAeffect();
        a->processReplacing(a, fin, fout, 1024);
        AEffect* b = twice->getAeffect();
        b->processDoubleReplacing(b, din, dout, 1024);
    }
    for (size_t i = 0; i < 4096; ++i) {
        // Exact equality: the float result has to be the double result rounded once, so the
        // processing itself may not run in lower precision.
        ASSERT_EQ(fOutLeft[i], static_cast<float>(dOutLeft[i])) << i;
        ASSERT_EQ(fOutRight[i], static_cast<float>(dOutRight[i])) << i;
    }
}

TEST(EffectBlocks, BlocksRunWhileAnotherThreadChangesEverything) {
    // The user-interface thread's changes (parameters, programs, rates, resume)
    // interleave with blocks only between them; neither side may stall or
    // corrupt the other.
    testHost() = TestHost{};
    plugin fx(testHostCallback);
    AEffect* e = fx.getAeffect();
    std::thread ui([&] {
        for (int round = 0; round < 200; ++round) {
            e->setParameter(e, round % kNumParameters, static_cast<float>(round % 7) / 6);
            // Eight characters and the terminator, the most a display text takes.
            char text[9];
            e->dispatcher(e, effGetParamDisplay, round % kNumParameters, 0, text, 0);
            if (round % 25 == 0) e->dispatcher(e, effSetProgram, 0, round / 25, nullptr, 0);
            // Round 0 and multiples of 80 set 44100, the multiples of 40 between them 48000, so
            // each call after the first changes the rate.
            if (round % 40 == 0) e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, round % 80 ? 48000.0f : 44100.0f);
            if (round % 50 == 0) e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);
        }
    });
    const std::vector<float> left = testSignal(256, 0), right = testSignal(256, 1);
    std::vector<float> outLeft(256), outRight(256);
    for (int block = 0; block < 200; ++block) {
        // Every third block is offline, so while the render option is on, the audio side rebuilds
        // its oversampling in the middle of the other thread's changes.
        testHost().processLevel = block % 3 ? kVstProcessLevelRealtime : kVstProcessLevelOffline;
        std::vector<float> l = left, r = right;
        float* in[] = {l.data(), r.data()};
        float* out[] = {outLeft.data(), outRight.data()};
        e->processReplacing(e, in, out, 256);
        for (size_t i = 0; i < 256; ++i) ASSERT_TRUE(std::isfinite(outLeft[i]) && std::isfinite(outRight[i]));
    }
    // The thread uses e, which belongs to fx, so it has to end before fx is destroyed.
    ui.join();
}

}  // namespace

// Every factory program at the low host rates where the follower's and the
// limiter's smoothers would leave their stable range and the scoop's top peak
// would pass half the rate: the output stays finite, loud input and all.
TEST(EffectBlocks, FactoryProgramsStayFiniteAtLowHostRates) {
    testHost() = TestHost{};
    for (float rate : {8000.0f, 16000.0f, 22050.0f, 32000.0f}) {
        for (int32_t program = 0; program < kNumPrograms; ++program) {
            // A new effect for each pair of rate and program, so that a failure cannot come from
            // the state an earlier pair left behind.
            plugin fx(testHostCallback);
            fx.setSampleRate(rate);
            fx.setProgram(program);
            fx.resume();
            std::vector<float> left = testSignal(512, 0), right = testSignal(512, 2);
            // Only the left channel is doubled, so the two channels run at different levels.
            for (float& s : left) s *= 2;
            float* in[] = {left.data(), right.data()};
            std::vector<float> outLeft(512), outRight(512);
            float* out[] = {outLeft.data(), outRight.data()};
            AEffect* e = fx.getAeffect();
            // Close to one second of sound at each rate: 8000 / 512 gives 15 blocks and 32000 /
            // 512 gives 62. The same 512 frames are repeated each time.
            for (int block = 0; block < static_cast<int>(rate) / 512; ++block) {
                e->processReplacing(e, in, out, 512);
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE(std::isfinite(outLeft[i]) && std::isfinite(outRight[i]))
                        << rate << " Hz, program " << program << ", block " << block;
            }
        }
    }
}
