#pragma once
// The paired path, compiled once per instruction set: paired_strips.cpp for the
// baseline, paired_strips_avx2.cpp for AVX2, each defining PELTA_PAIRED_ENTRY,
// the name of its entry. Everything else here has internal linkage or is
// instantiated on that set's own lane types.
#include <optional>

#include "paired_strips.h"

#include "saturation.h"
#include "stereo_mode_policies.h"
#include "strip_chain.h"

namespace {

// How passGate takes a frame: open (the gate moved on as passGate moves it),
// idle (an idle channel on an exact zero, which changes nothing), or anything
// else (a channel that goes idle), which a paired run leaves to the one-strip path.
enum class GateStep { open, idle, other };

// passGate's step on a copy of the gate, without its idle actions.
GateStep step(SilenceGate& gate, double x) {
    if (x != 0) {
        gate.active = true;
        gate.zeroRun = 0;
        return GateStep::open;
    }
    if (!gate.active) return GateStep::idle;
    if (gate.zeroRun + 1 >= gate.silenceLimit) return GateStep::other;
    ++gate.zeroRun;
    return GateStep::open;
}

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

// Sub-samples per chunk of a run. At 4x and 8x a chunk of 256 spreads what each
// pass costs once per chunk (loading and storing its units, its skewed edges)
// over more sub-samples; below, 128 are as fast as longer chunks. The stage
// arrays take at most about 24 KB of the audio thread's stack.
template <uint32_t Factor>
constexpr uint32_t kChunk = Factor >= 4 ? 256 : 128;

// Loading both strips into lanes and storing them back costs more than one frame
// through the one-strip path, so a lone open frame (a host's one-frame block) goes
// that way.
constexpr uint32_t kShortestRun = 2;

// One pass of a chunk, in a function of its own.
template <typename Pass>
PELTA_PASS void inPass(Pass&& pass) {
    pass();
}

// Both strips' units and settings in lanes for a run of frames.
struct StripPair {
    ChannelProcessor& first;
    ChannelProcessor& second;
    StripUnits<Lanes> units;
    StripSettings<Lanes> settings;
    int clipped = 0;  // the saturation's clip indicators, a bit per lane
    bool engineSaturates;
    IdleLane<Lanes> idle;
    // In "2 Mono" the idle strip passes its input through and nothing of it runs:
    // its lane's meters and clip indicator go to these sinks instead, and what
    // its units hold is put back after the run (so the pair is never copied: it
    // points into itself).
    bool passThrough;
    Relaxed<bool> clipSink{false};
    Relaxed<double> meterSink{0.0};
    Relaxed<bool>* clipFlags[2];
    StripMeters<Lanes> meters;

    StripPair(StereoEngine& engine, bool firstIdle, bool secondIdle, bool idlePassesThrough)
        : first(engine.channels[0]), second(engine.channels[1]),
          settings(stripSettings<Lanes>(first, second)), engineSaturates(engine.saturate),
          passThrough(idlePassesThrough), clipFlags{&first.satClipped, &second.satClipped},
          meters{{&first.meterValue, &second.meterValue}, {&first.limiter.activity, &second.limiter.activity}} {
        auto load = [](double, auto& lanes, const auto& a, const auto& b) { loadLanes(lanes, a, b); };
        StripUnits<Lanes>::detectorUnits(load, units, first, second);
        StripUnits<Lanes>::outputUnits(load, units, first, second);
        idle.any = firstIdle || secondIdle;
        idle.lanes = Lanes(firstIdle ? 1 : 0, secondIdle ? 1 : 0) == Lanes::both(1);
        idle.restingAhead = magnitude(units.upsampler.newestInput());
        if (!passThrough) return;
        const int k = firstIdle ? 0 : 1;
        clipFlags[k] = &clipSink;
        meters.meter[k] = &meterSink;
        meters.activity[k] = &meterSink;
    }

    StripPair(const StripPair&) = delete;
    StripPair& operator=(const StripPair&) = delete;

    void store() const {
        auto put = [](double, const auto& lanes, auto& a, auto& b) { storeLanes(lanes, a, b); };
        StripUnits<Lanes>::detectorUnits(put, units, first, second);
        StripUnits<Lanes>::outputUnits(put, units, first, second);
        meters.showActivity(units.limiter.activity);
        latch(*clipFlags[0], clipped & 1);
        latch(*clipFlags[1], clipped & 2);
    }

    // Up to kChunk<Factor> sub-samples of frames through the strip's stages, stage by
    // stage: each stage's loop is short, so the processor overlaps its steps
    // across sub-samples, and only the filters' own recursions stay serial. Every
    // lane takes exactly the one-strip steps in the same order.
    template <int32_t Mode, uint32_t Factor>
    void runChunk(const double* inLeft, const double* inRight, double* outLeft, double* outRight, uint32_t frames) {
        constexpr uint32_t n = kChunk<Factor>, perFrame = n / Factor;
        Lanes audio[n], filtered[n], sideChain[n], gain[n], wetPath[n];
        Lanes x[perFrame], ahead[perFrame], lastGain[perFrame], y[perFrame];
        constexpr StereoModeRow row = kStereoModes[Mode];
        for (uint32_t f = 0; f < frames; ++f)
            x[f] = Lanes(stripInput(row.first, inLeft[f], inRight[f]), stripInput(row.second, inLeft[f], inRight[f]));
        inPass([&] {
            StripChain<Lanes, Factor, LaneLink<Mode>> chain(units, settings, clipped, meters, idle,
                                                              {audio, filtered, sideChain, gain, wetPath, ahead,
                                                               lastGain, y});
            chain.upsample(x, frames);
            chain.detectGainAndMix(frames);
        });
        for (uint32_t f = 0; f < frames; ++f) {
            const StereoPair pair = outputPair(row.output, y[f].first(), y[f].second());
            Lanes out(pair.left, pair.right);
            if (row.saturation == Saturation::afterDecoding && engineSaturates)
                out = applySaturation(settings.drive, clipped, out);
            // The idle strip of "2 Mono" gives its input back.
            if (passThrough) out = select(idle.lanes, Lanes(inLeft[f], inRight[f]), out);
            outLeft[f] = out.first();
            outRight[f] = out.second();
        }
    }
};

template <int32_t Mode, uint32_t Factor>
uint32_t runPaired(StereoEngine& engine, const double* inLeft, const double* inRight, double* outLeft,
                   double* outRight, uint32_t frames) {
    // How far the gates keep taking frames the way they take the first one,
    // decided ahead: the gate looks at the input alone. Both open, or one open and
    // the other idle.
    SilenceGate gate0 = engine.channels[0], gate1 = engine.channels[1];
    constexpr StereoModeRow row = kStereoModes[Mode];
    auto first = [&](uint32_t f) { return stripInput(row.first, inLeft[f], inRight[f]); };
    auto second = [&](uint32_t f) { return stripInput(row.second, inLeft[f], inRight[f]); };
    SilenceGate probe0 = gate0, probe1 = gate1;
    const GateStep kind0 = step(probe0, first(0));
    const GateStep kind1 = step(probe1, second(0));
    const bool bothOpen = kind0 == GateStep::open && kind1 == GateStep::open;
    const bool oneIdle = (kind0 == GateStep::open && kind1 == GateStep::idle) ||
                         (kind0 == GateStep::idle && kind1 == GateStep::open);
    if (!bothOpen && !oneIdle) return 0;
    uint32_t run = 0;
    for (; run < frames; ++run) {
        SilenceGate next0 = gate0, next1 = gate1;
        if (step(next0, first(run)) != kind0 || step(next1, second(run)) != kind1)
            break;
        gate0 = next0;
        gate1 = next1;
    }
    if (run < kShortestRun) return 0;
    static_cast<SilenceGate&>(engine.channels[0]) = gate0;
    static_cast<SilenceGate&>(engine.channels[1]) = gate1;

    ChannelProcessor& idleChannel = engine.channels[kind0 == GateStep::idle ? 0 : 1];
    // Independent strips: an idle one passes its input through.
    const bool passThrough = oneIdle && row.link == DetectorLink::none;
    std::optional<RestingStrip> resting;
    if (oneIdle) resting.emplace(idleChannel, passThrough);
    StripPair pair(engine, kind0 == GateStep::idle, kind1 == GateStep::idle, passThrough);
    constexpr uint32_t chunkFrames = kChunk<Factor> / Factor;
    for (uint32_t start = 0; start < run; start += chunkFrames) {
        const uint32_t frames = run - start < chunkFrames ? run - start : chunkFrames;
        pair.template runChunk<Mode, Factor>(inLeft + start, inRight + start, outLeft + start, outRight + start, frames);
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

uint32_t PELTA_PAIRED_ENTRY(StereoEngine& engine, const double* inLeft, const double* inRight, double* outLeft,
                            double* outRight, uint32_t frames) {
    const ChannelProcessor& ch0 = engine.channels[0];
    const ChannelProcessor& ch1 = engine.channels[1];
    if (!sameDetectorPaths(ch0, ch1) || !sameOutputPaths(ch0, ch1) || ch0.meterShowsGain != ch1.meterShowsGain)
        return 0;
    return withStereoMode(engine.stereoMode.load(), [&](auto mode) -> uint32_t {
        if constexpr (kStereoModes[mode].secondStrip != SecondStrip::whole) return 0;
        else return runPairedMode<mode>(engine, inLeft, inRight, outLeft, outRight, frames);
    });
}
