#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "stereo_engine.h"
#include "test_support.h"

using namespace pelta_test;

namespace {
struct Out {
    double l, r;
};

Out step(StereoEngine& e, double l, double r) {
    Out o;
    processSample(e, &o.l, &o.r, l, r);
    return o;
}

struct ModeFixture : public ::testing::Test {
    SeedCounterScope seeds;
    StereoEngine e;
    void SetUp() override { apply(e, defaultPatch(), 44100); }
    void mode(int32_t m) { setStereoMode(e, m); }
};

// The largest dither and noise a resampling pair adds to a silent signal.
constexpr double kNoiseBound = 1e-5;
}  // namespace

TEST_F(ModeFixture, MonoLeftNeverReadsTheRightInput) {
    mode(kModeMonoLeft);
    for (int n = 0; n < 1000; ++n) {
        const Out o = step(e, 0.0, testSignal(n, 44100));
        ASSERT_EQ(o.l, 0.0);
        ASSERT_EQ(o.r, 0.0);
    }
}

TEST_F(ModeFixture, DualMonoChannelsAreIndependent) {
    mode(kModeDualMono);
    ChannelProcessor& c0 = e.channels[0];
    ChannelProcessor& c1 = e.channels[1];
    c1.upsampler.noiseState = c0.upsampler.noiseState;
    c1.downsampler.noiseState = c0.downsampler.noiseState;
    for (int n = 0; n < 2000; ++n) {
        const double x = testSignal(n, 44100);
        const Out o = step(e, x, x);
        ASSERT_EQ(o.l, o.r) << n;
    }
    c1.silenceLimit = 10;
    for (int n = 0; n < 20; ++n) step(e, testSignal(n, 44100), 0.0);
    EXPECT_FALSE(c1.active);
    EXPECT_TRUE(c0.active);
}

TEST_F(ModeFixture, RightKeyedPassesLeftUntouchedWhileTheKeyIsSilent) {
    mode(kModeRightKeyed);
    for (ChannelProcessor& ch : e.channels) ch.silenceLimit = 8;
    for (int n = 0; n < 20; ++n) {
        const double x = testSignal(n, 44100);
        const Out o = step(e, x, 0.0);
        if (n >= 8) {
            ASSERT_EQ(o.l, x);
            ASSERT_EQ(o.r, x);
        }
    }
    // Keyed: the left audio, resampled and delayed; the Input gain only drives detection.
    silenceNoise(e);
    setCurve(e, 1, 1, 2);  // threshold 0 dB: no compression at this level
    for (ChannelProcessor& ch : e.channels) ch.limitPre = false;
    double peak = 0;
    for (int n = 0; n < 4410; ++n) {
        const Out o = step(e, 0.25 * std::sin(2 * kPi * 441 * n / 44100.0), 0.01);
        EXPECT_EQ(o.l, o.r);
        if (n > 2000) peak = std::max(peak, std::fabs(o.l));
    }
    for (ChannelProcessor& ch : e.channels) ch.inputGain = 4;
    double peakWithGain = 0;
    for (int n = 4410; n < 8820; ++n) {
        const Out o = step(e, 0.25 * std::sin(2 * kPi * 441 * n / 44100.0), 0.01);
        if (n > 6000) peakWithGain = std::max(peakWithGain, std::fabs(o.l));
    }
    EXPECT_NEAR(peak, 0.25 * 1.043653138515045, 0.01);  // the saturation's small-signal gain
    EXPECT_NEAR(peakWithGain, peak, 1e-3);
}

TEST(StereoModes, MidWithoutSideIsMonoLeftOnTheMidPlusDither) {
    Patch mid = defaultPatch(), mono = defaultPatch();
    mid.mode = kModeMid;
    mono.mode = kModeMonoLeft;
    auto a = makeEngine(mid), b = makeEngine(mono);
    for (int n = 0; n < 3000; ++n) {
        const double x = testSignal(n, 44100);
        const Out m = step(*a, x, x);
        const Out y = step(*b, x, 0.3);
        ASSERT_NEAR((m.l + m.r) / 2, y.l, 1e-15) << n;
        ASSERT_LE(std::fabs(m.l - m.r) / 2, kNoiseBound) << n;
    }
}

TEST_F(ModeFixture, SideWithoutSideCompressesSilenceAndResamplesTheMid) {
    mode(kModeSide);
    setOversampling(e, 1);  // an exact two-sample delay makes the comparison exact
    silenceNoise(e);
    double previous[2] = {0, 0};
    for (int n = 0; n < 2000; ++n) {
        const double x = testSignal(n, 44100);
        const Out o = step(e, x, x);
        ASSERT_EQ(o.l, previous[0]) << n;
        ASSERT_EQ(o.r, previous[0]) << n;
        previous[0] = previous[1];
        previous[1] = x;
    }
    EXPECT_FALSE(e.channels[0].active);
}

TEST_F(ModeFixture, MidSideLinksToTheLargerDetectorAndSaturatesAfterDecoding) {
    mode(kModeMidSide);
    EXPECT_FALSE(e.channels[0].saturateHere);
    EXPECT_FALSE(e.channels[1].saturateHere);
    // The decoded value is saturated once per side, with that channel's drive.
    for (ChannelProcessor& ch : e.channels) ch.satDrive = 0.1;
    takeClipFlags(e.channels[0]);
    takeClipFlags(e.channels[1]);
    for (int n = 0; n < 200; ++n) step(e, 0.9, -0.6);
    EXPECT_TRUE(e.channels[0].satClipped);
    EXPECT_TRUE(e.channels[1].satClipped);
}

TEST(StereoModes, MidSideWithASilentSideFollowsTheMidDetector) {
    // With L = R the side detector is idle and the link is the mid detector itself:
    // without saturation the mid comes out as in "Mid." mode.
    Patch ms = defaultPatch(), mid = defaultPatch();
    ms.mode = kModeMidSide;
    mid.mode = kModeMid;
    ms.satDrive = mid.satDrive = 0;
    auto a = makeEngine(ms), b = makeEngine(mid);
    bool compressed = false;
    for (int n = 0; n < 3000; ++n) {
        const double x = 4 * testSignal(n, 44100);
        const Out p = step(*a, x, x);
        const Out q = step(*b, x, x);
        ASSERT_NEAR((p.l + p.r) / 2, (q.l + q.r) / 2, 1e-15) << n;
        ASSERT_LE(std::fabs(p.l - p.r) / 2, kNoiseBound) << n;
        compressed = compressed || a->channels[0].gainEnvelope.value > 1.1;
    }
    EXPECT_FALSE(a->channels[1].active);
    EXPECT_TRUE(compressed);
}

TEST_F(ModeFixture, StereoLinksLimiterGainsAndHalvesALoneChannelsLevel) {
    mode(kModeStereo);
    for (int n = 0; n < 3000; ++n) {
        step(e, 1.5 * testSignal(n, 44100), 0.0);
        ASSERT_EQ(e.channels[0].limiter.gain, e.channels[1].limiter.gain) << n;
    }

    // A lone left channel is detected at half its level: the same as dual mono with
    // half the detector gain on the left.
    Patch stereo = defaultPatch(), dualMono = defaultPatch();
    stereo.limiterPosition = dualMono.limiterPosition = 2;
    dualMono.mode = kModeDualMono;
    auto a = makeEngine(stereo), b = makeEngine(dualMono);
    StereoEngine& linked = *a;
    StereoEngine& dual = *b;
    dual.channels[0].detectorGain *= 0.5;
    bool compressed = false;
    for (int n = 0; n < 3000; ++n) {
        const double x = 4 * testSignal(n, 44100);
        const Out a = step(linked, x, 0.0);
        const Out b = step(dual, x, 0.0);
        ASSERT_EQ(a.l, b.l) << n;
        ASSERT_LE(std::fabs(a.r), kNoiseBound) << n;
        compressed = compressed || linked.channels[0].gainEnvelope.value > 1.1;
    }
    EXPECT_TRUE(compressed);
}

TEST_F(ModeFixture, StereoOutputsExactZerosOnceBothChannelsAreIdle) {
    mode(kModeStereo);
    for (ChannelProcessor& ch : e.channels) ch.silenceLimit = 16;
    for (int n = 0; n < 100; ++n) step(e, testSignal(n, 44100), testSignal(n + 5, 44100));
    for (int n = 0; n < 16; ++n) step(e, 0.0, 0.0);
    for (int n = 0; n < 100; ++n) {
        const Out o = step(e, 0.0, 0.0);
        ASSERT_EQ(o.l, 0.0);
        ASSERT_EQ(o.r, 0.0);
    }
}

// Blocks run the paired modes' frames in two lanes; single frames take the
// one-strip path. Both must give the same bits, outputs and meters.
namespace {
enum Shape { kStereoMusic, kLeftOnly, kRightOnly, kMono, kAntiphase };
constexpr Shape kShapes[] = {kStereoMusic, kLeftOnly, kRightOnly, kMono, kAntiphase};

void shapedInput(Shape shape, int n, double& left, double& right) {
    const double a = 1.4 * testSignal(n, 44100), b = 1.4 * testSignal(n + 77, 44100);
    // Stretches of digital silence on one side or both, long enough for the gate
    // to close (after 8820 frames here) and open again inside a block.
    const bool leftSilent = n % 30000 > 16000, rightSilent = n % 20000 > 7500 && n < 30000;
    switch (shape) {
        case kStereoMusic: left = leftSilent ? 0 : a; right = rightSilent ? 0 : b; break;
        case kLeftOnly: left = leftSilent ? 0 : a; right = 0; break;
        case kRightOnly: left = 0; right = rightSilent ? 0 : b; break;
        case kMono: left = right = leftSilent ? 0 : a; break;
        case kAntiphase: left = a; right = -a; break;
    }
}

uint64_t bitsOf(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// Runs `frames` frames of `shape` through an engine in blocks of 1000 and through
// another a frame at a time; expects the same outputs, meters, gates and clip
// indicators. Returns the indicators the frame-at-a-time engine set, so that a
// caller can tell that the comparison of them counted.
struct Latched {
    int clamped = 0, overRange = 0;
};
Latched expectBlocksMatchFrames(const Patch& p, Shape shape, int frames, const std::string& label) {
    auto blocks = makeEngine(p), single = makeEngine(p);
    std::vector<double> inL(frames), inR(frames), outL(frames), outR(frames);
    for (int n = 0; n < frames; ++n) shapedInput(shape, n, inL[n], inR[n]);
    for (int start = 0; start < frames; start += 1000)
        processBlock(*blocks, inL.data() + start, inR.data() + start, outL.data() + start, outR.data() + start,
                     frames - start < 1000 ? frames - start : 1000);
    for (int n = 0; n < frames; ++n) {
        double l, r;
        processSample(*single, &l, &r, inL[n], inR[n]);
        if (bitsOf(l) != bitsOf(outL[n]) || bitsOf(r) != bitsOf(outR[n])) {
            ADD_FAILURE() << label << " shape " << shape << ": first differing frame " << n;
            break;
        }
    }
    Latched latched;
    for (int c = 0; c < 2; ++c) {
        const ChannelProcessor &b = blocks->channels[c], &f = single->channels[c];
        EXPECT_EQ(bitsOf(b.meterValue.load()), bitsOf(f.meterValue.load())) << label << " shape " << shape;
        EXPECT_EQ(bitsOf(b.limiter.activity.load()), bitsOf(f.limiter.activity.load())) << label;
        EXPECT_EQ(b.active, f.active) << label << " shape " << shape;
        EXPECT_EQ(b.satClipped.load(), f.satClipped.load()) << label << " shape " << shape;
        EXPECT_EQ(b.curve.overRange.load(), f.curve.overRange.load()) << label << " shape " << shape;
        latched.clamped += f.satClipped.load() ? 1 : 0;
        latched.overRange += f.curve.overRange.load() ? 1 : 0;
    }
    return latched;
}

// The modes whose strips can run paired: every row with a whole second strip.
std::vector<int32_t> pairedModes() {
    std::vector<int32_t> modes;
    for (int32_t m = 0; m < kStereoModeCount; ++m)
        if (usesBothChannels(m)) modes.push_back(m);
    return modes;
}

std::string modeLabel(const Patch& p) {
    return "mode " + std::to_string(p.mode) + " x" + std::to_string(p.oversampling) + " limiter " +
           std::to_string(p.limiterPosition);
}
}  // namespace

// In every paired mode and factor, with both gates open, with either strip idle
// beside an open one (a hard-panned source; mono material, whose side is exactly
// zero, in M/S; material whose mid is zero), and across gates waking and closing
// inside a block, with the limiter before the mix, after it and off; and driven
// hot enough to clamp the saturation and run the curve past its table, so that
// both clip indicators count too.
TEST(PairedBlocks, MatchTheOneStripPathBitForBit) {
    int clamped = 0, overRange = 0;
    for (int32_t mode : pairedModes())
        for (int32_t factor : {1, 2, 4, 8})
            for (int limiter : {0, 1, 2})
                for (Shape shape : kShapes)
                    for (double inputGain : {1.0, 24.0}) {
                        // The limiter after the mix, or off, at one factor; hot on two shapes.
                        if (limiter != 0 && factor != 2) continue;
                        if (inputGain != 1 && (limiter != 0 || (shape != kStereoMusic && shape != kLeftOnly)))
                            continue;
                        Patch p;
                        p.inputGain = inputGain;
                        p.mode = mode;
                        p.oversampling = factor;
                        p.limiterPosition = limiter;
                        p.ceilingDb = -3;
                        p.release = 0.02;
                        const Latched l = expectBlocksMatchFrames(p, shape, 36000, modeLabel(p));
                        clamped += l.clamped;
                        overRange += l.overRange;
                    }
    EXPECT_GT(clamped, 0);
    EXPECT_GT(overRange, 0);
}

// Make-up, a dry share and the scoop, each beside every limiter position: with
// make-up or a dry share, limiting before and after the mix give different bits,
// so a paired path that took the wrong position (or skipped the dry scoop) shows.
TEST(PairedBlocks, MatchTheOneStripPathWithMakeUpDryAndScoop) {
    struct Case {
        double makeupDb, dry, scoopDb;
    };
    const Case cases[] = {{6, 0, 0}, {0, 0.4, 0}, {0, 0, 6}, {4, 0.3, -8}, {-3, 0.6, 9}};
    for (const Case& c : cases)
        for (int limiter : {0, 1, 2})
            for (int32_t mode : pairedModes())
                for (int32_t factor : {1, 4}) {
                    Patch p;
                    p.mode = mode;
                    p.oversampling = factor;
                    p.limiterPosition = limiter;
                    p.ceilingDb = -3;
                    p.release = 0.02;
                    p.makeupDb = c.makeupDb;
                    p.dry = c.dry;
                    p.midScoopDb = c.scoopDb;
                    const std::string label = modeLabel(p) + " make-up " + std::to_string(c.makeupDb) + " dry " +
                                              std::to_string(c.dry) + " scoop " + std::to_string(c.scoopDb);
                    expectBlocksMatchFrames(p, kStereoMusic, 12000, label);
                }
}
