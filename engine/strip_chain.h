#pragma once
// A strip's chain, written once on the sample type (a double for one channel,
// lanes for both strips) and the oversampling factor. Its stages, in order, each
// on every sub-sample i of a frame (or of a chunk of frames):
//
//   Upsampling, per frame
//    1. upsample        input gain, the cubic upsampler; its newest input is the
//                       limiter's look-ahead
//   The detector stages (DetectorStages)
//    2. sideChainLow    the side-chain filter's first section: high-pass, or the shelf
//    3. sideChainHigh   its second high-pass section (none with the shelf)
//    4. rectify         the magnitude through the rectifier's low-pass
//    5. followPeak      the peak follower times the detector gain: the detector value
//   The gain stages (GainStages)
//    6. curve           the stereo mode's detector link, the static curve's gain
//    7. followGain      the gain follower, which tracks the reduction 2 - g; the
//                       wet path is the audio times its gain
//    8. saturate        saturation, where the strip saturates
//    9. limitBeforeMix  the limiter, where it sits before the mix
//   The mix stages (MixStages)
//   10. mix             scoop (the dry path's too with a dry share), wet plus dry
//   11. limitAfterMix   the limiter, where it sits after the mix; its relax where off
//   Downsampling, per frame
//   12. lower           the anti-alias filter, decimation, the meters
//
// The one-strip path runs one frame: upsample and the detector stages, then,
// once the stereo mode has linked both strips' detector values, the gain and
// mix stages and lower. The paired path runs a chunk of frames of both strips
// in lanes, its link in the curve stage: upsample, the detector and gain stages
// in one skewed run, the mix stages, lower.
#include <cstdint>
#include <type_traits>

#include "channel_processor.h"
#include "saturation.h"

// A list of stages: member functions of the chain taking a sub-sample index.
template <auto... Stage>
struct StageList {};
template <auto... A, auto... B>
constexpr StageList<A..., B...> operator+(StageList<A...>, StageList<B...>) {
    return {};
}

// How a list runs over n sub-samples. perSubSample: each sub-sample through the
// stages one after the other, as a frame of one channel does (too short to gain
// from the others). inTurn: each stage over all n before the next; short loops
// whose steps the processor overlaps across sub-samples. skewed: stage k on
// sub-sample t - k * kStageLag for t = 0, 1, ..., so that the stages of one step
// do not wait on each other and the processor runs their recursions side by
// side; the lag of two steps gives each result time to arrive before the next
// stage takes it. Each stage takes its own sub-samples in order, each after its
// predecessor has, in every order.
enum class RunOrder { perSubSample, inTurn, skewed };
constexpr uint32_t kStageLag = 2;

template <RunOrder Order, typename Chain, auto... Stage>
PELTA_STEP void runStages(Chain& c, uint32_t n, StageList<Stage...>) {
    if constexpr (Order == RunOrder::skewed) {
        constexpr uint32_t span = (sizeof...(Stage) - 1) * kStageLag;
        uint32_t t = 0;
        auto stepAtEdge = [&]() {
            uint32_t k = 0;
            ((t >= k && t - k < n ? (c.*Stage)(t - k) : void(), k += kStageLag), ...);
        };
        auto step = [&]() {
            uint32_t k = 0;
            (((c.*Stage)(t - k), k += kStageLag), ...);
        };
        for (; t < span && t < n; ++t) stepAtEdge();
        for (; t < n; ++t) step();
        for (; t < n + span; ++t) stepAtEdge();
    } else if constexpr (Order == RunOrder::inTurn) {
        ([&] {
            for (uint32_t i = 0; i < n; ++i) (c.*Stage)(i);
        }(), ...);
    } else {
        for (uint32_t i = 0; i < n; ++i) ((c.*Stage)(i), ...);
    }
}

// A setting on the sample type from both strips' values.
template <typename S>
S bothStrips(double a, double b);
template <>
inline double bothStrips<double>(double a, double) { return a; }
template <>
inline Lanes bothStrips<Lanes>(double a, double b) { return Lanes(a, b); }

// The settings the stages read, on the sample type; for one channel, that
// channel's own.
template <typename S>
struct StripSettings {
    S inputGain, detectorGain, drive, wet, dry;
    bool useHighPass, saturate, limitPre, limitPost, scoopOn, dryOn, meterShowsGain;
};
template <typename S>
StripSettings<S> stripSettings(const ChannelProcessor& a, const ChannelProcessor& b) {
    return {bothStrips<S>(a.inputGain, b.inputGain),
            bothStrips<S>(a.detectorGain, b.detectorGain),
            bothStrips<S>(a.satDrive, b.satDrive),
            bothStrips<S>(a.wetGain, b.wetGain),
            bothStrips<S>(a.dryGain, b.dryGain),
            a.useHighPass,
            a.saturateHere,
            a.limitPre,
            a.limitPost,
            a.scoopOn,
            a.scoopOn && a.dryGain != 0,
            a.meterShowsGain};
}
inline StripSettings<double> stripSettings(const ChannelProcessor& ch) { return stripSettings<double>(ch, ch); }

// Where the meters the editor reads go: a channel's own fields, or each lane's.
template <typename S>
struct StripMeters;
template <>
struct StripMeters<double> {
    Relaxed<double>* meter;
    void show(double v) const { meter->store(v); }
    // The limiter's activity is already where the editor reads it.
    void showActivity(const Relaxed<double>&) const {}
};
template <>
struct StripMeters<Lanes> {
    Relaxed<double>* meter[2];
    Relaxed<double>* activity[2];
    void show(Lanes v) const {
        meter[0]->store(v.first());
        meter[1]->store(v.second());
    }
    void showActivity(Lanes a) const {
        activity[0]->store(a.first());
        activity[1]->store(a.second());
    }
};

// In lanes, one strip's gate may be idle beside the other's open one: its
// detector does not run, its frame is zeros, its limiter relaxes once per frame,
// and its look-ahead is the newest input it saw before it went idle. One channel
// alone is never idle here.
template <typename S>
struct IdleLane {
    bool any = false;
    MaskOf<S> lanes{};
    S restingAhead{};

    S unlessIdle(S x) const { return any ? select(lanes, 0.0, x) : x; }
};

// No link: one channel, whose strips the one-strip path links across frames.
struct NoLink {
    template <typename S>
    static S detector(S d) { return d; }
    template <typename S>
    static void limiters(LimiterOf<S>&) {}
};

// The arrays a pass works on, sub-sample by sub-sample or (the last four) frame
// by frame. `filtered` and `sideChain` are the detector's scratch; `gain` takes
// the detector values, then the curve's gains.
template <typename S>
struct StripArrays {
    S *audio, *filtered, *sideChain, *gain, *wetPath;
    S *ahead, *lastGain, *out;
};

template <typename S, uint32_t Factor, typename Link = NoLink>
struct StripChain {
    static constexpr bool kLanes = SampleKind<S>::lanes > 1;
    // In lanes the chain's own copy of the units, loaded once and stored back
    // once, so that the stores through its arrays cannot keep the units' state in
    // memory; for one channel's frame the channel's units themselves. The
    // settings and the idle lanes are copies for the same reason.
    StripUnits<S>& home;
    std::conditional_t<kLanes, StripUnits<S>, StripUnits<S>&> u;
    const StripSettings<S> set;
    FlagOf<S>& clipped;
    const StripMeters<S>& meters;
    const IdleLane<S> idle;
    const StripArrays<S> a;

    StripChain(StripUnits<S>& units, const StripSettings<S>& settings, FlagOf<S>& clip,
               const StripMeters<S>& m, const IdleLane<S>& i, const StripArrays<S>& arrays)
        : home(units), u(units), set(settings), clipped(clip), meters(m), idle(i), a(arrays) {}
    ~StripChain() {
        if constexpr (kLanes) home = u;
    }
    StripChain(const StripChain&) = delete;
    StripChain& operator=(const StripChain&) = delete;

    // 1.
    PELTA_STEP void upsample(const S* x, uint32_t frames) {
        for (uint32_t f = 0; f < frames; ++f) {
            S* sub = a.audio + f * Factor;
            u.upsampler.template run<Factor>(set.inputGain * finiteInput(x[f]), sub);
            a.ahead[f] = magnitude(u.upsampler.newestInput());
            if (idle.any) {
                for (uint32_t k = 0; k < Factor; ++k) sub[k] = idle.unlessIdle(sub[k]);
                a.ahead[f] = select(idle.lanes, idle.restingAhead, a.ahead[f]);
            }
        }
    }

    // 2.
    PELTA_STEP void sideChainLow(uint32_t i) {
        if (set.useHighPass)
            a.filtered[i] = u.sidechainHighPass[0].run(a.audio[i]);
        else
            a.sideChain[i] = u.sidechainShelf.run(a.audio[i]);
    }
    // 3.
    PELTA_STEP void sideChainHigh(uint32_t i) {
        if (set.useHighPass) a.sideChain[i] = u.sidechainHighPass[1].run(a.filtered[i]);
    }
    // 4.
    PELTA_STEP void rectify(uint32_t i) { a.filtered[i] = u.rectifierLowPass.run(magnitude(a.sideChain[i])); }
    // 5.
    PELTA_STEP void followPeak(uint32_t i) {
        a.gain[i] = idle.unlessIdle(set.detectorGain * u.peakEnvelope.run(a.filtered[i]));
    }

    // 6.
    PELTA_STEP void curve(uint32_t i) { a.gain[i] = staticGain(u.curve, Link::detector(a.gain[i])); }
    // 7.
    PELTA_STEP void followGain(uint32_t i) {
        const S meterGain = 2.0 - u.gainEnvelope.run(2.0 - a.gain[i]);
        if (i % Factor == Factor - 1) a.lastGain[i / Factor] = meterGain;
        a.wetPath[i] = a.audio[i] * meterGain;
    }
    // 8.
    PELTA_STEP void saturate(uint32_t i) {
        if (set.saturate) a.wetPath[i] = applySaturation(set.drive, clipped, a.wetPath[i]);
    }
    // 9.
    PELTA_STEP void limitBeforeMix(uint32_t i) {
        if (!set.limitPre) return;
        startLimiterFrame(i);
        a.wetPath[i] = u.limiter.run(a.ahead[i / Factor] * a.gain[i], a.wetPath[i]);
        endLimiterFrame(i);
    }

    // 10. The mixed signal replaces the wet path.
    PELTA_STEP void mix(uint32_t i) {
        if (set.scoopOn) {
            const S wet = u.scoopWet.run(a.wetPath[i]);
            const S dry = set.dryOn ? u.scoopDry.run(a.audio[i]) : a.audio[i];
            a.wetPath[i] = set.wet * wet + set.dry * dry;
        } else {
            a.wetPath[i] = set.wet * a.wetPath[i] + set.dry * a.audio[i];
        }
    }
    // 11.
    PELTA_STEP void limitAfterMix(uint32_t i) {
        if (set.limitPre) return;
        startLimiterFrame(i);
        if (set.limitPost)
            a.wetPath[i] = u.limiter.run(a.ahead[i / Factor] * (set.wet * a.gain[i] + set.dry), a.wetPath[i]);
        else
            u.limiter.relax();
        endLimiterFrame(i);
    }

    // 12.
    PELTA_STEP void lower(uint32_t frames) {
        meters.showActivity(u.limiter.activity);
        for (uint32_t f = 0; f < frames; ++f) {
            a.out[f] = u.downsampler.template run<Factor>(a.wetPath + f * Factor);
            if (set.meterShowsGain) showMeter(a.lastGain[f]);
        }
    }

    using DetectorStages = StageList<&StripChain::sideChainLow, &StripChain::sideChainHigh, &StripChain::rectify,
                                     &StripChain::followPeak>;
    using GainStages = StageList<&StripChain::curve, &StripChain::followGain, &StripChain::saturate,
                                 &StripChain::limitBeforeMix>;
    using MixStages = StageList<&StripChain::mix, &StripChain::limitAfterMix>;

    // The one-strip path's two halves of a frame, and the paired path's chunk.
    static constexpr RunOrder kOrder = kLanes ? RunOrder::skewed : RunOrder::perSubSample;
    PELTA_STEP void detect(uint32_t frames) {
        runStages<kOrder>(*this, frames * Factor, DetectorStages());
        showInputMeter(frames);
    }
    PELTA_STEP void gainAndMix(uint32_t frames) {
        runStages<kOrder>(*this, frames * Factor, GainStages());
        mixAndLower(frames);
    }
    PELTA_STEP void detectGainAndMix(uint32_t frames) {
        // The run once for each side-chain filter and limiter position, so that the
        // compiler knows them inside and the stages do not test them per sub-sample.
        knowing(set.useHighPass, [&] {
            knowing(set.limitPre, [&] { runStages<kOrder>(*this, frames * Factor, DetectorStages() + GainStages()); });
        });
        showInputMeter(frames);
        mixAndLower(frames);
    }

private:
    // f once for each value of a setting, so that the compiler knows it inside;
    // a one-channel frame is too short to gain from the copies.
    template <typename F>
    static PELTA_STEP void knowing(bool flag, F&& f) {
        if (!kLanes || flag)
            f();
        else
            f();
    }

    PELTA_STEP void mixAndLower(uint32_t frames) {
        knowing(set.scoopOn, [&] {
            knowing(set.limitPre, [&] { runStages<RunOrder::perSubSample>(*this, frames * Factor, MixStages()); });
        });
        lower(frames);
    }

    // An idle lane's limiter relaxes once per frame; the stereo mode's limiter
    // link follows each frame's steps.
    PELTA_STEP void startLimiterFrame(uint32_t i) {
        if (idle.any && i % Factor == 0) u.limiter.relaxWhere(idle.lanes);
    }
    PELTA_STEP void endLimiterFrame(uint32_t i) {
        if (i % Factor == Factor - 1) Link::limiters(u.limiter);
    }

    // The meter's smoothing, in the loop that feeds it.
    PELTA_STEP void showMeter(S level) { meters.show(u.meterLowPass.run(level)); }
    // The input meter shows each frame's last side-chain value.
    PELTA_STEP void showInputMeter(uint32_t frames) {
        if (set.meterShowsGain) return;
        for (uint32_t f = 0; f < frames; ++f)
            showMeter(magnitude(idle.unlessIdle(a.sideChain[f * Factor + Factor - 1])) * kInputMeterGain);
    }
};

// Calls f with the factor as a compile-time constant (std::integral_constant);
// the factors are those setOversampling accepts.
template <typename F>
decltype(auto) withFactor(uint32_t factor, F&& f) {
    switch (factor) {
        case 1: return f(std::integral_constant<uint32_t, 1>());
        case 2: return f(std::integral_constant<uint32_t, 2>());
        case 8: return f(std::integral_constant<uint32_t, 8>());
        default: return f(std::integral_constant<uint32_t, 4>());
    }
}
