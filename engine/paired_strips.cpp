#include "paired_strips.h"

#include <optional>

#include "saturation.h"

namespace {

// How passGate takes a frame: open (the gate moved on as passGate moves it),
// idle (an idle channel on an exact zero, which changes nothing), or anything
// else (a channel that goes idle), which a paired run leaves to the one-strip path.
enum class GateStep { open, idle, other };

struct GateCopy {
    bool active;
    uint32_t zeroRun;
    uint32_t silenceLimit;

    explicit GateCopy(const ChannelProcessor& ch)
        : active(ch.active), zeroRun(ch.zeroRun), silenceLimit(ch.silenceLimit) {}

    GateStep step(double x) {
        if (x != 0) {
            active = true;
            zeroRun = 0;
            return GateStep::open;
        }
        if (!active) return GateStep::idle;
        if (zeroRun + 1 >= silenceLimit) return GateStep::other;
        ++zeroRun;
        return GateStep::open;
    }

    void store(ChannelProcessor& ch) const {
        ch.active = active;
        ch.zeroRun = zeroRun;
    }
};

// What an idle strip's lane computes and the strip itself does not, put back
// after the run. Beside an open strip in mid/side and stereo, whose output stage
// runs on the idle strip's zeros, that is the detector; in "2 Mono", where an
// idle strip passes its input through, it is the whole strip.
struct RestingStrip {
    StripUnits<double> saved;
    bool whole;

    RestingStrip(const ChannelProcessor& ch, bool wholeStrip) : whole(wholeStrip) {
        auto save = [](double, auto& to, const auto& from) { copyUnitState(to, from); };
        StripUnits<double>::detectorUnits(save, saved, ch);
        if (whole) StripUnits<double>::outputUnits(save, saved, ch);
    }

    void restore(ChannelProcessor& ch) const {
        auto put = [](double, auto& to, const auto& from) { copyUnitState(to, from); };
        StripUnits<double>::detectorUnits(put, ch, saved);
        if (whole) StripUnits<double>::outputUnits(put, ch, saved);
    }
};

// What each strip takes as its input in the paired modes.
template <int32_t Mode>
Lanes stripInputs(double left, double right) {
    if (Mode == kModeMidSide) return Lanes((left + right) * 0.5, (left - right) * 0.5);
    return Lanes(left, right);
}

// Each link is the one-strip expression on channel 0's and channel 1's detector
// entries, taken from the first lane and given to both.
template <int32_t Mode>
Lanes linked(Lanes d) {
    const Lanes other = exchanged(d);
    if (Mode == kModeStereo) return firstInBoth(d + other) * Lanes::both(0.5);
    if (Mode == kModeMidSide) return firstInBoth(select(d > other, d, other));
    return d;
}

// Runs stage k on sub-sample t - k for t = 0, 1, ...: each stage works one
// sub-sample behind the one before it, so the stages of one step do not wait on
// each other and the processor runs their recursions side by side. Each stage
// still takes its own sub-samples in order, each after its predecessor has. The
// first and last steps, with stages out of range, are the edges.
template <typename... Stage>
void runSkewed(uint32_t n, Stage&&... stage) {
    constexpr uint32_t depth = sizeof...(Stage);
    uint32_t t = 0;
    auto stepChecked = [&]() PELTA_EDGE {
        uint32_t k = 0;
        ((t >= k && t - k < n ? stage(t - k) : void(), ++k), ...);
    };
    auto step = [&]() PELTA_FLATTEN {
        uint32_t k = 0;
        (stage(t - k++), ...);
    };
    for (; t + 1 < depth && t < n; ++t) stepChecked();
    for (; t < n; ++t) step();
    for (; t + 1 < n + depth; ++t) stepChecked();
}

// Sub-samples per chunk of a run: as fast as longer chunks, and the stage arrays
// take about 16 KB of the audio thread's stack.
constexpr uint32_t kChunk = 128;

// Loading both strips into lanes and storing them back costs more than one frame
// through the one-strip path, so a lone open frame (a host's one-frame block) goes
// that way.
constexpr uint32_t kShortestRun = 2;

// Both strips' units and settings in lanes for a run of frames.
struct StripPair {
    ChannelProcessor& first;
    ChannelProcessor& second;
    StripUnits<Lanes> units;
    Lanes inputGain, detectorGain, drive, wet, dry;
    int clipped = 0;  // the saturation's clip indicators, a bit per lane
    bool useHighPass, saturate, limitPre, limitPost, scoopOn, dryOn, meterShowsGain, engineSaturates;
    // A strip whose gate is idle while the other's is open: its detector does not
    // run, its frame is zeros, its limiter relaxes once per frame, and its
    // look-ahead is the newest input it saw before it went idle.
    bool oneIdle;
    LaneMask idle;
    Lanes restingAhead;
    // In "2 Mono" the idle strip passes its input through and nothing of it runs:
    // its lane's meters and clip indicators go to these sinks instead, and what
    // its units hold is put back after the run (so the pair is never copied: it
    // points into itself).
    bool passThrough;
    Relaxed<bool> clipSink{false};
    Relaxed<double> meterSink{0.0};
    Relaxed<bool>* firstClipped;
    Relaxed<bool>* secondClipped;
    Relaxed<double>* firstMeter;
    Relaxed<double>* secondMeter;
    Relaxed<double>* firstActivity;
    Relaxed<double>* secondActivity;

    StripPair(StereoEngine& engine, bool firstIdle, bool secondIdle, bool idlePassesThrough)
        : first(engine.channels[0]), second(engine.channels[1]), inputGain(first.inputGain, second.inputGain),
          detectorGain(first.detectorGain, second.detectorGain), drive(first.satDrive, second.satDrive),
          wet(first.wetGain, second.wetGain), dry(first.dryGain, second.dryGain), useHighPass(first.useHighPass),
          saturate(first.saturateHere), limitPre(first.limitPre), limitPost(first.limitPost), scoopOn(first.scoopOn),
          dryOn(first.scoopOn && first.dryGain != 0), meterShowsGain(first.meterShowsGain),
          engineSaturates(engine.saturate), oneIdle(firstIdle || secondIdle),
          idle(Lanes(firstIdle ? 1 : 0, secondIdle ? 1 : 0) == Lanes::both(1)), passThrough(idlePassesThrough),
          firstClipped(&first.satClipped), secondClipped(&second.satClipped), firstMeter(&first.meterValue),
          secondMeter(&second.meterValue), firstActivity(&first.limiter.activity),
          secondActivity(&second.limiter.activity) {
        auto load = [](double, auto& lanes, const auto& a, const auto& b) { loadLanes(lanes, a, b); };
        StripUnits<Lanes>::detectorUnits(load, units, first, second);
        StripUnits<Lanes>::outputUnits(load, units, first, second);
        restingAhead = magnitude(units.upsampler.newestInput());
        if (!passThrough) return;
        if (firstIdle) {
            firstClipped = &clipSink;
            firstMeter = &meterSink;
            firstActivity = &meterSink;
        } else {
            secondClipped = &clipSink;
            secondMeter = &meterSink;
            secondActivity = &meterSink;
        }
    }

    StripPair(const StripPair&) = delete;
    StripPair& operator=(const StripPair&) = delete;

    void store() const {
        auto put = [](double, const auto& lanes, auto& a, auto& b) { storeLanes(lanes, a, b); };
        StripUnits<Lanes>::detectorUnits(put, units, first, second);
        StripUnits<Lanes>::outputUnits(put, units, first, second);
        showActivity();
        latch(*firstClipped, clipped & 1);
        latch(*secondClipped, clipped & 2);
    }

    // The activity meters alone, for the editor while a run goes on.
    void showActivity() const {
        firstActivity->store(units.limiter.activity.first());
        secondActivity->store(units.limiter.activity.second());
    }

    // The stereo link after each frame: both take the smaller gain.
    void linkLimiters() {
        const Lanes other = exchanged(units.limiter.gain);
        units.limiter.gain = firstInBoth(select(units.limiter.gain < other, units.limiter.gain, other));
    }

    // What reaches the idle strip's frame: zero.
    Lanes unlessIdle(Lanes x) const { return oneIdle ? select(idle, Lanes::both(0), x) : x; }

    void showMeter(Lanes level) {
        const Lanes shown = units.meterLowPass.run(level);
        firstMeter->store(shown.first());
        secondMeter->store(shown.second());
    }

    // Up to kChunk sub-samples of frames, stage by stage: each stage's loop is
    // short, so the processor overlaps its steps across sub-samples, and only the
    // filters' own recursions stay serial. Every lane takes exactly the one-strip
    // steps in the same order; the stages share no state but the limiters, whose
    // steps and stereo link keep their order within the one stage that runs them.
    template <int32_t Mode, uint32_t Factor>
    void runChunk(const double* inLeft, const double* inRight, double* outLeft, double* outRight, uint32_t frames) {
        Lanes audio[kChunk], filtered[kChunk], sideChain[kChunk], gain[kChunk], wetPath[kChunk];
        Lanes ahead[kChunk / Factor], lastGain[kChunk / Factor];
        const uint32_t n = frames * Factor;

        for (uint32_t f = 0; f < frames; ++f) {
            const Lanes x = stripInputs<Mode>(inLeft[f], inRight[f]);
            units.upsampler.run<Factor>(inputGain * finiteInput(x), audio + f * Factor);
            // The newest input is two samples ahead of the audio: the limiter's look-ahead.
            ahead[f] = magnitude(units.upsampler.newestInput());
            if (oneIdle) {
                for (uint32_t k = 0; k < Factor; ++k) audio[f * Factor + k] = unlessIdle(audio[f * Factor + k]);
                ahead[f] = select(idle, restingAhead, ahead[f]);
            }
        }

        // The side-chain detector; the input meter shows each frame's last side-chain value.
        if (useHighPass) {
            runSkewed(n, [&](uint32_t i) { filtered[i] = units.sidechainHighPass[0].run(audio[i]); },
                      [&](uint32_t i) { sideChain[i] = units.sidechainHighPass[1].run(filtered[i]); },
                      [&](uint32_t i) { filtered[i] = units.rectifierLowPass.run(magnitude(sideChain[i])); },
                      [&](uint32_t i) { gain[i] = unlessIdle(detectorGain * units.peakEnvelope.run(filtered[i])); });
        } else {
            runSkewed(n, [&](uint32_t i) { sideChain[i] = units.sidechainShelf.run(audio[i]); },
                      [&](uint32_t i) { filtered[i] = units.rectifierLowPass.run(magnitude(sideChain[i])); },
                      [&](uint32_t i) { gain[i] = unlessIdle(detectorGain * units.peakEnvelope.run(filtered[i])); });
        }
        if (!meterShowsGain)
            for (uint32_t f = 0; f < frames; ++f)
                showMeter(magnitude(unlessIdle(sideChain[f * Factor + Factor - 1])) * Lanes::both(kInputMeterGain));

        // The mode's link between the two detectors and the curve's gain; then the
        // follower, which tracks the reduction 2 - g (attack plus release toward
        // more), saturation, and the limiter when it comes before the mix.
        runSkewed(n, [&](uint32_t i) { gain[i] = staticGain(units.curve, linked<Mode>(gain[i])); },
                  [&](uint32_t i) {
                      const Lanes meterGain = Lanes::both(2) - units.gainEnvelope.run(Lanes::both(2) - gain[i]);
                      if (i % Factor == Factor - 1) lastGain[i / Factor] = meterGain;
                      wetPath[i] = audio[i] * meterGain;
                  },
                  [&](uint32_t i) {
                      if (saturate)
                          wetPath[i] = applySaturation(drive, clipped, wetPath[i]);
                  },
                  [&](uint32_t i) {
                      if (!limitPre) return;
                      if (oneIdle && i % Factor == 0) units.limiter.relaxWhere(idle);
                      wetPath[i] = units.limiter.run(ahead[i / Factor] * gain[i], wetPath[i]);
                      if (Mode == kModeStereo && i % Factor == Factor - 1) linkLimiters();
                  });

        // Scoop and mix; the mixed signal replaces the wet path.
        for (uint32_t i = 0; i < n; ++i) {
            Lanes a = audio[i], y = wetPath[i];
            if (scoopOn) {
                y = units.scoopWet.run(y);
                if (dryOn) a = units.scoopDry.run(a);
            }
            wetPath[i] = wet * y + dry * a;
        }

        if (!limitPre) {
            for (uint32_t f = 0, i = 0; f < frames; ++f) {
                if (oneIdle) units.limiter.relaxWhere(idle);
                for (uint32_t k = 0; k < Factor; ++k, ++i) {
                    if (limitPost)
                        wetPath[i] = units.limiter.run(ahead[f] * (wet * gain[i] + dry), wetPath[i]);
                    else
                        units.limiter.relax();
                }
                if (Mode == kModeStereo) linkLimiters();
            }
        }
        showActivity();

        for (uint32_t f = 0; f < frames; ++f) {
            Lanes y = units.downsampler.run<Factor>(wetPath + f * Factor);
            if (meterShowsGain) showMeter(lastGain[f]);
            if (Mode == kModeMidSide) {
                const Lanes other = exchanged(y);
                y = firstOfEach(y + other, y - other);  // m + s, m - s
                if (engineSaturates) y = applySaturation(drive, clipped, y);
            }
            // The idle strip of "2 Mono" gives its input back.
            if (passThrough) y = select(idle, Lanes(inLeft[f], inRight[f]), y);
            outLeft[f] = y.first();
            outRight[f] = y.second();
        }
    }
};

template <int32_t Mode, uint32_t Factor>
uint32_t runPaired(StereoEngine& engine, const double* inLeft, const double* inRight, double* outLeft,
                   double* outRight, uint32_t frames) {
    // How far the gates keep taking frames the way they take the first one,
    // decided ahead: the gate looks at the input alone. Both open, or one open and
    // the other idle.
    GateCopy gate0(engine.channels[0]), gate1(engine.channels[1]);
    const Lanes x0 = stripInputs<Mode>(inLeft[0], inRight[0]);
    const GateStep kind0 = GateCopy(gate0).step(x0.first()), kind1 = GateCopy(gate1).step(x0.second());
    const bool bothOpen = kind0 == GateStep::open && kind1 == GateStep::open;
    const bool oneIdle = (kind0 == GateStep::open && kind1 == GateStep::idle) ||
                         (kind0 == GateStep::idle && kind1 == GateStep::open);
    if (!bothOpen && !oneIdle) return 0;
    uint32_t run = 0;
    for (; run < frames; ++run) {
        const Lanes x = stripInputs<Mode>(inLeft[run], inRight[run]);
        GateCopy next0 = gate0, next1 = gate1;
        if (next0.step(x.first()) != kind0 || next1.step(x.second()) != kind1) break;
        gate0 = next0;
        gate1 = next1;
    }
    if (run < kShortestRun) return 0;
    gate0.store(engine.channels[0]);
    gate1.store(engine.channels[1]);

    ChannelProcessor& idleChannel = engine.channels[kind0 == GateStep::idle ? 0 : 1];
    const bool passThrough = oneIdle && Mode == kModeDualMono;
    std::optional<RestingStrip> resting;
    if (oneIdle) resting.emplace(idleChannel, passThrough);
    StripPair pair(engine, kind0 == GateStep::idle, kind1 == GateStep::idle, passThrough);
    for (uint32_t start = 0; start < run; start += kChunk / Factor) {
        const uint32_t frames = run - start < kChunk / Factor ? run - start : kChunk / Factor;
        pair.runChunk<Mode, Factor>(inLeft + start, inRight + start, outLeft + start, outRight + start, frames);
    }
    pair.store();
    if (resting) resting->restore(idleChannel);
    // What the idle strip of "2 Mono" does on each frame: its gate's idle step.
    if (passThrough) {
        SubSampleFrame unused;
        for (uint32_t i = 0; i < run; ++i) passGate(idleChannel, 0.0, unused);
    }
    return run;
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
