#pragma once
// The stages of a strip in their order, written once on the sample type (a
// double for one channel, lanes for both strips) and the oversampling factor.
// The one-strip path runs it on a frame at a time; the paired path on runs of
// frames of both strips in lanes.
#include <cstdint>
#include <type_traits>

#include "channel_processor.h"
#include "saturation.h"

// Runs stage k on sub-sample t - k * kStageLag for t = 0, 1, ...: each stage
// works kStageLag sub-samples behind the one before it, so the stages of one step
// do not wait on each other and the processor runs their recursions side by
// side; the lag of two steps gives each stage's result time to arrive before the
// next stage takes it. Each stage still takes its own sub-samples in order, each
// after its predecessor has. The first and last steps, with stages out of range,
// are the edges. A frame of one channel is too short to gain from it: its
// sub-samples go through the stages one after the other.
constexpr uint32_t kStageLag = 2;

template <bool Skewed, typename... Stage>
PELTA_STEP void runStages(uint32_t n, Stage&&... stage) {
    if constexpr (Skewed) {
        constexpr uint32_t span = (sizeof...(Stage) - 1) * kStageLag;
        uint32_t t = 0;
        auto stepChecked = [&]() {
            uint32_t k = 0;
            ((t >= k && t - k < n ? stage(t - k) : void(), k += kStageLag), ...);
        };
        auto step = [&]() {
            uint32_t k = 0;
            ((stage(t - k), k += kStageLag), ...);
        };
        for (; t < span && t < n; ++t) stepChecked();
        for (; t < n; ++t) step();
        for (; t < n + span; ++t) stepChecked();
    } else {
        for (uint32_t i = 0; i < n; ++i) (stage(i), ...);
    }
}

// The settings the stages read, on the sample type.
template <typename S>
struct StripSettings {
    S inputGain, detectorGain, drive, wet, dry;
    bool useHighPass, saturate, limitPre, limitPost, scoopOn, dryOn, meterShowsGain;
};

template <typename S>
StripSettings<S> stripSettings(const ChannelProcessor& a, const ChannelProcessor& b) {
    return {S(a.inputGain, b.inputGain), S(a.detectorGain, b.detectorGain), S(a.satDrive, b.satDrive),
            S(a.wetGain, b.wetGain),     S(a.dryGain, b.dryGain),           a.useHighPass,
            a.saturateHere,              a.limitPre,                        a.limitPost,
            a.scoopOn,                   a.scoopOn && a.dryGain != 0,       a.meterShowsGain};
}
inline StripSettings<double> stripSettings(const ChannelProcessor& ch) {
    return {ch.inputGain, ch.detectorGain, ch.satDrive, ch.wetGain,   ch.dryGain, ch.useHighPass,
            ch.saturateHere, ch.limitPre, ch.limitPost, ch.scoopOn, ch.scoopOn && ch.dryGain != 0,
            ch.meterShowsGain};
}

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

// No link: one channel, or a mode whose strips are linked elsewhere.
struct NoLink {
    template <typename S>
    S operator()(S d) const { return d; }
};

// A unit held for one pass: in lanes a local copy, loaded once and stored back
// once, so that the pass's stores through its arrays cannot keep the unit's
// state in memory; for one channel's frame the unit itself.
template <typename U, bool Local>
struct Held;
template <typename U>
struct Held<U, true> {
    U& home;
    U unit;
    explicit Held(U& u) : home(u), unit(u) {}
    ~Held() { home = unit; }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};
template <typename U>
struct Held<U, false> {
    U& unit;
    explicit Held(U& u) : unit(u) {}
};

template <typename S, uint32_t Factor>
struct StripChain {
    static constexpr bool kSkewed = SampleKind<S>::lanes > 1;
    // The settings and the idle lanes are copies, so that a pass that makes its
    // chain knows that its stores through the stage arrays leave them alone and
    // keeps them in registers.
    StripUnits<S>& u;
    const StripSettings<S> set;
    FlagOf<S>& clipped;
    const StripMeters<S>& meters;
    const IdleLane<S> idle;

    // The meter's smoothing of `level` through `lowPass`, held by the loop that
    // feeds it, so that its recursion stays out of memory.
    PELTA_STEP void showMeter(BiquadOf<S>& lowPass, S level) { meters.show(lowPass.run(level)); }

    // Input gain and upsampling of `frames` inputs into `audio`; `ahead` the
    // newest input of each, two samples ahead of its audio: the limiter's look-ahead.
    PELTA_STEP void upsample(const S* x, uint32_t frames, S* audio, S* ahead) {
        for (uint32_t f = 0; f < frames; ++f) {
            u.upsampler.template run<Factor>(set.inputGain * finiteInput(x[f]), audio + f * Factor);
            ahead[f] = magnitude(u.upsampler.newestInput());
            if (idle.any) {
                for (uint32_t k = 0; k < Factor; ++k) audio[f * Factor + k] = idle.unlessIdle(audio[f * Factor + k]);
                ahead[f] = select(idle.lanes, idle.restingAhead, ahead[f]);
            }
        }
    }

    // The side-chain detector on `audio`: its values into `gain`; the input
    // meter shows each frame's last side-chain value. `filtered` and `sideChain`
    // are scratch. `after` are stages that follow the detector's in the same
    // skewed run (the paired path's gain stages), each a sub-sample behind the one
    // before it as the detector's own are.
    template <typename... After>
    PELTA_STEP void detect(uint32_t frames, const S* audio, S* gain, S* filtered, S* sideChain, After&... after) {
        const uint32_t n = frames * Factor;
        {
            Held<BiquadOf<S>, kSkewed> rectifier(u.rectifierLowPass);
            Held<EnvelopeFollowerOf<S>, kSkewed> envelope(u.peakEnvelope);
            auto follow = [&](uint32_t i) {
                gain[i] = idle.unlessIdle(set.detectorGain * envelope.unit.run(filtered[i]));
            };
            auto rectify = [&](uint32_t i) { filtered[i] = rectifier.unit.run(magnitude(sideChain[i])); };
            if (set.useHighPass) {
                Held<BiquadOf<S>, kSkewed> low(u.sidechainHighPass[0]), high(u.sidechainHighPass[1]);
                runStages<kSkewed>(
                    n, [&](uint32_t i) { filtered[i] = low.unit.run(audio[i]); },
                    [&](uint32_t i) { sideChain[i] = high.unit.run(filtered[i]); }, rectify, follow, after...);
            } else {
                Held<BiquadOf<S>, kSkewed> shelf(u.sidechainShelf);
                runStages<kSkewed>(n, [&](uint32_t i) { sideChain[i] = shelf.unit.run(audio[i]); }, rectify, follow,
                                   after...);
            }
        }
        if (!set.meterShowsGain) {
            Held<BiquadOf<S>, kSkewed> meter(u.meterLowPass);
            for (uint32_t f = 0; f < frames; ++f)
                showMeter(meter.unit, magnitude(idle.unlessIdle(sideChain[f * Factor + Factor - 1])) * kInputMeterGain);
        }
    }

    // The detector link (`link`), the curve's gain, the follower, which tracks
    // the reduction 2 - g (attack plus release toward more), saturation, the
    // limiter before or after the mix, scoop, mix and downsampling, stage by
    // stage; `linkLimiters` after each frame's limiter steps. `gain` and `wetPath`
    // are overwritten. The stages share no state but the limiter, whose steps and
    // link keep their order within the one stage that runs them.
    template <typename Link, typename LimiterLink>
    PELTA_STEP void output(uint32_t frames, const S* audio, S* gain, S* wetPath, const S* ahead, S* lastGain,
                           S* out, Link link, LimiterLink linkLimiters) {
        withGainStages(audio, gain, wetPath, ahead, lastGain, link, linkLimiters,
                       [&](auto&... stage) { runStages<kSkewed>(frames * Factor, stage...); });
        mixAndLower(frames, audio, gain, wetPath, ahead, lastGain, out, linkLimiters);
    }

    // The detector and the output stage of the paired path: the detector's
    // stages and the gain stages in one skewed run, so that the recursions of
    // both followers and of the limiter overlap; then the mix and downsampling.
    template <typename Link, typename LimiterLink>
    PELTA_STEP void detectAndOutput(uint32_t frames, const S* audio, S* gain, S* filtered, S* sideChain,
                                    S* wetPath, const S* ahead, S* lastGain, S* out, Link link,
                                    LimiterLink linkLimiters) {
        withGainStages(audio, gain, wetPath, ahead, lastGain, link, linkLimiters,
                       [&](auto&... stage) { detect(frames, audio, gain, filtered, sideChain, stage...); });
        mixAndLower(frames, audio, gain, wetPath, ahead, lastGain, out, linkLimiters);
    }

    // The gain stages (curve, follower, saturation, the limiter before the mix)
    // handed to `run` with the units they hold.
    template <typename Link, typename LimiterLink, typename Run>
    PELTA_STEP void withGainStages(const S* audio, S* gain, S* wetPath, const S* ahead, S* lastGain, Link link,
                                   LimiterLink linkLimiters, Run&& run) {
        Held<GainCurveOf<S>, kSkewed> curve(u.curve);
        Held<EnvelopeFollowerOf<S>, kSkewed> envelope(u.gainEnvelope);
        Held<LimiterOf<S>, kSkewed> limiter(u.limiter);
        auto curveStep = [&](uint32_t i) { gain[i] = staticGain(curve.unit, link(gain[i])); };
        auto followStep = [&](uint32_t i) {
            const S meterGain = 2.0 - envelope.unit.run(2.0 - gain[i]);
            if (i % Factor == Factor - 1) lastGain[i / Factor] = meterGain;
            wetPath[i] = audio[i] * meterGain;
        };
        auto saturateStep = [&](uint32_t i) {
            if (set.saturate) wetPath[i] = applySaturation(set.drive, clipped, wetPath[i]);
        };
        auto limitStep = [&](uint32_t i) {
            if (!set.limitPre) return;
            if (idle.any && i % Factor == 0) limiter.unit.relaxWhere(idle.lanes);
            wetPath[i] = limiter.unit.run(ahead[i / Factor] * gain[i], wetPath[i]);
            if (i % Factor == Factor - 1) linkLimiters(limiter.unit);
        };
        run(curveStep, followStep, saturateStep, limitStep);
    }

    // Scoop and mix, the limiter after the mix, downsampling into `out`.
    template <typename LimiterLink>
    PELTA_STEP void mixAndLower(uint32_t frames, const S* audio, const S* gain, S* wetPath, const S* ahead,
                                const S* lastGain, S* out, LimiterLink linkLimiters) {
        const uint32_t n = frames * Factor;
        // Scoop and mix; the mixed signal replaces the wet path.
        if (set.scoopOn) {
            Held<ScoopEqOf<S>, kSkewed> scoopWet(u.scoopWet), scoopDry(u.scoopDry);
            for (uint32_t i = 0; i < n; ++i) {
                S a = audio[i];
                const S y = scoopWet.unit.run(wetPath[i]);
                if (set.dryOn) a = scoopDry.unit.run(a);
                wetPath[i] = set.wet * y + set.dry * a;
            }
        } else {
            for (uint32_t i = 0; i < n; ++i) wetPath[i] = set.wet * wetPath[i] + set.dry * audio[i];
        }

        if (!set.limitPre) {
            Held<LimiterOf<S>, kSkewed> limiter(u.limiter);
            for (uint32_t f = 0, i = 0; f < frames; ++f) {
                if (idle.any) limiter.unit.relaxWhere(idle.lanes);
                for (uint32_t k = 0; k < Factor; ++k, ++i) {
                    if (set.limitPost)
                        wetPath[i] = limiter.unit.run(ahead[f] * (set.wet * gain[i] + set.dry), wetPath[i]);
                    else
                        limiter.unit.relax();
                }
                linkLimiters(limiter.unit);
            }
        }
        meters.showActivity(u.limiter.activity);

        Held<DownsamplerOf<S>, kSkewed> downsampler(u.downsampler);
        Held<BiquadOf<S>, kSkewed> meter(u.meterLowPass);
        for (uint32_t f = 0; f < frames; ++f) {
            out[f] = downsampler.unit.template run<Factor>(wetPath + f * Factor);
            if (set.meterShowsGain) showMeter(meter.unit, lastGain[f]);
        }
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
