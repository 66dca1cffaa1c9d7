#include "paired_strips.h"

#include "saturation.h"

namespace {

// A channel's gate moved on as passGate moves it on a frame that leaves it open.
struct GateCopy {
    bool active;
    uint32_t zeroRun;
    uint32_t silenceLimit;

    explicit GateCopy(const ChannelProcessor& ch)
        : active(ch.active), zeroRun(ch.zeroRun), silenceLimit(ch.silenceLimit) {}

    // False, changing nothing, when passGate would go idle or stay idle on x.
    bool staysOpen(double x) {
        if (x != 0) {
            active = true;
            zeroRun = 0;
            return true;
        }
        if (!active || zeroRun + 1 >= silenceLimit) return false;
        ++zeroRun;
        return true;
    }

    void store(ChannelProcessor& ch) const {
        ch.active = active;
        ch.zeroRun = zeroRun;
    }
};

// What each strip takes as its input in the paired modes.
template <int32_t Mode>
Lanes stripInputs(double left, double right) {
    if (Mode == kModeMidSide) return Lanes((left + right) * 0.5, (left - right) * 0.5);
    return Lanes(left, right);
}

// Every coefficient and history of both strips, held in lanes for a run of frames.
struct StripPair {
    ChannelProcessor& first;
    ChannelProcessor& second;
    UpsamplerLanes upsampler;
    Lanes inputGain;
    BiquadLanes highPassLow, highPassHigh, shelf, rectifier;
    EnvelopeLanes peakEnvelope;
    Lanes detectorGain;
    GainCurveLanes curve;
    EnvelopeLanes gainEnvelope;
    Lanes drive, wet, dry;
    ScoopLanes scoopWet, scoopDry;
    DownsamplerLanes downsampler;
    BiquadLanes meter;
    bool useHighPass, saturate, limitPre, limitPost, scoopOn, dryOn, meterShowsGain;

    explicit StripPair(StereoEngine& engine)
        : first(engine.channels[0]), second(engine.channels[1]), upsampler(first.upsampler, second.upsampler),
          inputGain(first.inputGain, second.inputGain),
          highPassLow(first.sidechainHighPass[0], second.sidechainHighPass[0]),
          highPassHigh(first.sidechainHighPass[1], second.sidechainHighPass[1]),
          shelf(first.sidechainShelf, second.sidechainShelf),
          rectifier(first.rectifierLowPass, second.rectifierLowPass),
          peakEnvelope(first.peakEnvelope, second.peakEnvelope), detectorGain(first.detectorGain, second.detectorGain),
          curve(first.curve, second.curve), gainEnvelope(first.gainEnvelope, second.gainEnvelope),
          drive(first.satDrive, second.satDrive), wet(first.wetGain, second.wetGain), dry(first.dryGain, second.dryGain),
          scoopWet(first.scoopWet, second.scoopWet), scoopDry(first.scoopDry, second.scoopDry),
          downsampler(first.downsampler, second.downsampler), meter(first.meterLowPass, second.meterLowPass),
          useHighPass(first.useHighPass), saturate(first.saturateHere), limitPre(first.limitPre),
          limitPost(first.limitPost), scoopOn(first.scoopOn), dryOn(first.scoopOn && first.dryGain != 0),
          meterShowsGain(first.meterShowsGain) {}

    void store() const {
        upsampler.store(first.upsampler, second.upsampler);
        highPassLow.store(first.sidechainHighPass[0], second.sidechainHighPass[0]);
        highPassHigh.store(first.sidechainHighPass[1], second.sidechainHighPass[1]);
        shelf.store(first.sidechainShelf, second.sidechainShelf);
        rectifier.store(first.rectifierLowPass, second.rectifierLowPass);
        peakEnvelope.store(first.peakEnvelope, second.peakEnvelope);
        gainEnvelope.store(first.gainEnvelope, second.gainEnvelope);
        scoopWet.store(first.scoopWet, second.scoopWet);
        scoopDry.store(first.scoopDry, second.scoopDry);
        downsampler.store(first.downsampler, second.downsampler);
        meter.store(first.meterLowPass, second.meterLowPass);
    }

    void showMeter(Lanes level) {
        const Lanes shown = meter.run(level);
        first.meterValue.store(shown.first());
        second.meterValue.store(shown.second());
    }

    // The detector: upsampling, side-chain filter, rectifier and peak follower.
    template <uint32_t Factor>
    void detect(Lanes x, Lanes* audio, Lanes* detector) {
        upsampler.run<Factor>(inputGain * finiteInput(x), audio);
        Lanes side = Lanes::both(0);
        for (uint32_t i = 0; i < Factor; ++i) {
            const Lanes s = useHighPass ? highPassHigh.run(highPassLow.run(audio[i])) : shelf.run(audio[i]);
            detector[i] = detectorGain * peakEnvelope.run(rectifier.run(magnitude(s)));
            side = s;
        }
        if (!meterShowsGain) showMeter(magnitude(side) * Lanes::both(kInputMeterGain));
    }

    // Gain, saturation, limiter, scoop, mix and downsampling.
    template <uint32_t Factor>
    Lanes output(const Lanes* audio, const Lanes* detector) {
        const Lanes u = magnitude(upsampler.newestInput());
        Limiter& firstLimiter = first.limiter;
        Limiter& secondLimiter = second.limiter;
        Lanes out[Factor];
        Lanes meterGain = Lanes::both(0);
        for (uint32_t i = 0; i < Factor; ++i) {
            Lanes a = audio[i];
            const Lanes g = curve.staticGain(detector[i]);
            meterGain = Lanes::both(2) - gainEnvelope.run(Lanes::both(2) - g);
            Lanes y = a * meterGain;
            if (saturate) y = applySaturation(drive, first.satClipped, second.satClipped, y);
            if (limitPre) y = runLimiters(firstLimiter, secondLimiter, u * g, y);
            if (scoopOn) {
                y = scoopWet.run(y);
                if (dryOn) a = scoopDry.run(a);
            }
            Lanes o = wet * y + dry * a;
            if (limitPost) {
                o = runLimiters(firstLimiter, secondLimiter, u * (wet * g + dry), o);
            } else if (!limitPre) {
                firstLimiter.relax();
                secondLimiter.relax();
            }
            out[i] = o;
        }
        const Lanes result = downsampler.run<Factor>(out);
        if (meterShowsGain) showMeter(meterGain);
        return result;
    }
};

// One frame of both strips, with the mode's link between the detectors and its
// decoding after the output stages.
template <int32_t Mode, uint32_t Factor>
Lanes runFrame(StripPair& pair, StereoEngine& engine, Lanes x) {
    Lanes audio[Factor], detector[Factor];
    pair.detect<Factor>(x, audio, detector);
    // Each link is the one-strip code's expression on channel 0's and channel 1's
    // entries, taken from the first lane and given to both.
    for (uint32_t i = 0; i < Factor; ++i) {
        const Lanes d = detector[i], other = exchanged(d);
        if (Mode == kModeStereo) detector[i] = firstInBoth(d + other) * Lanes::both(0.5);
        if (Mode == kModeMidSide) detector[i] = firstInBoth(select(d > other, d, other));
    }
    const Lanes y = pair.output<Factor>(audio, detector);
    if (Mode == kModeStereo) {
        Limiter& l0 = engine.channels[0].limiter;
        Limiter& l1 = engine.channels[1].limiter;
        const double g = l0.gain < l1.gain ? l0.gain : l1.gain;
        l0.gain = g;
        l1.gain = g;
    }
    if (Mode == kModeMidSide) {
        const Lanes other = exchanged(y);
        const Lanes decoded = firstOfEach(y + other, y - other);  // m + s, m - s
        if (!engine.saturate) return decoded;
        return applySaturation(pair.drive, engine.channels[0].satClipped, engine.channels[1].satClipped, decoded);
    }
    return y;
}

template <int32_t Mode, uint32_t Factor>
uint32_t runPaired(StereoEngine& engine, const double* inLeft, const double* inRight, double* outLeft,
                   double* outRight, uint32_t frames) {
    // How far both gates stay open, decided ahead: the gate looks at the input alone.
    GateCopy gate0(engine.channels[0]), gate1(engine.channels[1]);
    uint32_t open = 0;
    for (; open < frames; ++open) {
        const Lanes x = stripInputs<Mode>(inLeft[open], inRight[open]);
        GateCopy next0 = gate0, next1 = gate1;
        if (!next0.staysOpen(x.first()) || !next1.staysOpen(x.second())) break;
        gate0 = next0;
        gate1 = next1;
    }
    if (open == 0) return 0;
    gate0.store(engine.channels[0]);
    gate1.store(engine.channels[1]);

    StripPair pair(engine);
    for (uint32_t i = 0; i < open; ++i) {
        const Lanes y = runFrame<Mode, Factor>(pair, engine, stripInputs<Mode>(inLeft[i], inRight[i]));
        outLeft[i] = y.first();
        outRight[i] = y.second();
    }
    pair.store();
    return open;
}

template <int32_t Mode>
uint32_t runPairedMode(StereoEngine& engine, const double* inLeft, const double* inRight, double* outLeft,
                       double* outRight, uint32_t frames) {
    switch (engine.channels[0].subSamples) {
        case 1: return runPaired<Mode, 1>(engine, inLeft, inRight, outLeft, outRight, frames);
        case 2: return runPaired<Mode, 2>(engine, inLeft, inRight, outLeft, outRight, frames);
        case 4: return runPaired<Mode, 4>(engine, inLeft, inRight, outLeft, outRight, frames);
        case 8: return runPaired<Mode, 8>(engine, inLeft, inRight, outLeft, outRight, frames);
        default: return 0;
    }
}
}  // namespace

uint32_t processPairedFrames(StereoEngine& engine, const double* inLeft, const double* inRight, double* outLeft,
                             double* outRight, uint32_t frames) {
    const ChannelProcessor& ch0 = engine.channels[0];
    const ChannelProcessor& ch1 = engine.channels[1];
    if (!sameDetectorPaths(ch0, ch1) || !sameOutputPaths(ch0, ch1) || ch0.meterShowsGain != ch1.meterShowsGain)
        return 0;
    switch (engine.stereoMode.load()) {
        case kModeDualMono: return runPairedMode<kModeDualMono>(engine, inLeft, inRight, outLeft, outRight, frames);
        case kModeMidSide: return runPairedMode<kModeMidSide>(engine, inLeft, inRight, outLeft, outRight, frames);
        case kModeStereo: return runPairedMode<kModeStereo>(engine, inLeft, inRight, outLeft, outRight, frames);
        default: return 0;
    }
}
