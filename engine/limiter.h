#pragma once
#include <cstdint>

#include "biquad.h"
#include "lanes.h"
#include "relaxed.h"

// Look-ahead peak limiter: a trigger jumps (or pulls) the gain to
// limitThreshold / level and holds the pull for holdLength sub-samples; recovery
// toward unity adapts from releaseFast toward releaseSlow while the level stays hot.
// In lanes each lane takes every branch and keeps the one its own conditions
// pick, which for one channel is the branch itself.
template <typename S>
struct LimiterOf {
    S gain = 1;
    S limitCeiling = 1;
    S limitThreshold = 1;
    S attackCoef = 0;
    S releaseFast = 0;
    S releaseSlow = 0;
    S release = 0;
    S releaseAdapt = 0;
    BiquadOf<S> smoother;
    MeterOf<S> activity{0.0};  // 1 while limiting, decaying otherwise; a meter
    S activityDecay = 0;
    CountOf<S> holdLength = 0;
    CountOf<S> holdCount = 0;
    S holdTarget = 1;

    PELTA_STEP void relax() {
        gain = relaxedGain();
        activity = decayedActivity();
    }

    // relax() where `m` is set.
    PELTA_STEP void relaxWhere(MaskOf<S> m) {
        gain = select(m, relaxedGain(), gain);
        activity = select(m, decayedActivity(), S(activity));
    }

    PELTA_STEP S run(S level, S s) {
        const S size = magnitude(s);
        level = select(size > level, size, level);
        // At unity gain and without a hold, a level below the ceiling does not
        // trigger; the step is the relax, which leaves the gain at exactly 1.
        if (laneBits((gain == 1.0) & (holdCount == 0)) == kAllLanes<S> && laneBits(level > limitCeiling) == 0) {
            activity = decayedActivity();
            return s;
        }
        return limit(level, s);
    }

    template <typename V, typename... L>
    static void fields(V& v, L&... l) {
        v.history(l.gain...);
        v.coefficient(l.limitCeiling...);
        v.coefficient(l.limitThreshold...);
        v.coefficient(l.attackCoef...);
        v.coefficient(l.releaseFast...);
        v.coefficient(l.releaseSlow...);
        v.kept(l.release...);  // set anew by the next jump before it counts
        v.coefficient(l.releaseAdapt...);
        v.unit(l.smoother...);
        v.kept(l.activity...);
        v.coefficient(l.activityDecay...);
        v.coefficient(l.holdLength...);
        v.historyAt(0.0, l.holdCount...);
        v.kept(l.holdTarget...);  // set anew by the next trigger before it counts
    }

private:
    S relaxedGain() const {
        const S relaxed = gain + (1.0 - gain) * release;
        return select(relaxed > 0.99, 1.0, relaxed);
    }
    S decayedActivity() const {
        const S a = activity;
        return a - a * activityDecay;
    }

    PELTA_STEP S limit(S level, S s) {
        const MaskOf<S> moving = gain != 1.0;
        gain = select(moving, smoother.runWhere(moving, gain), gain);
        const MaskOf<S> atUnity = gain == 1.0;
        const MaskOf<S> trigger = gain * level > limitCeiling;
        const MaskOf<S> held = andNot(holdCount != 0, trigger);
        const MaskOf<S> hot = andNot(andNot(andNot(gain * level > limitThreshold, atUnity), held), trigger);
        const MaskOf<S> limiting = trigger | held | hot;

        holdTarget = select(trigger, limitThreshold / level, holdTarget);
        const S attacked = gain - (gain - holdTarget) * attackCoef;
        const S released = gain - (gain - holdTarget) * releaseFast;
        const S relaxed = relaxedGain();
        const MaskOf<S> jump = trigger & atUnity;
        gain = select(jump, holdTarget, select(trigger | held, attacked, select(hot, released, relaxed)));
        release = select(jump, releaseFast, select(hot, release + (releaseFast - release) * releaseAdapt, release));
        release = select(level > limitCeiling, release - (release - releaseSlow) * releaseAdapt, release);
        holdCount = select(trigger, holdLength, select(held, holdCount - 1, holdCount));
        activity = select(limiting, 1.0, decayedActivity());
        return gain * s;
    }
};
using Limiter = LimiterOf<double>;

// The design at construction: no timing yet, the smoother at 0.1; its histories
// rest with the strip's (reset).
void initLimiter(Limiter& limiter);
// One-pole rates, smoother and hold for a limiter running at `rate` Hz.
void configureLimiterTiming(Limiter& limiter, double rate);
