#pragma once
// The stereo modes whose two strips run side by side, as small policies that the
// one-strip path and the paired path both read: what each strip takes as its
// input, how the detectors are linked, how the strips' outputs become left and
// right (and whether saturation comes after that), and whether the limiters are
// linked. Each expression is on two values of the sample type: channel 0's and
// channel 1's.
#include "lanes.h"
#include "limiter.h"
#include "stereo_engine.h"

// "2 Mono": two independent strips.
struct DualMonoPolicy {
    static constexpr int32_t mode = kModeDualMono;
    static constexpr bool linksDetectors = false;
    static constexpr bool decodesMidSide = false;
    static constexpr bool linksLimiters = false;
    static double first(double left, double) { return left; }
    static double second(double, double right) { return right; }
    template <typename S>
    static S link(S a, S) { return a; }
};

// "M/S": mid and side strips on the larger detector value; saturation after decoding.
struct MidSidePolicy {
    static constexpr int32_t mode = kModeMidSide;
    static constexpr bool linksDetectors = true;
    static constexpr bool decodesMidSide = true;
    static constexpr bool linksLimiters = false;
    static double first(double left, double right) { return (left + right) * 0.5; }
    static double second(double left, double right) { return (left - right) * 0.5; }
    template <typename S>
    static S link(S a, S b) { return select(a > b, a, b); }
};

// "Stereo": left and right strips on the average detector value, their limiter
// gains linked to the smaller after each frame.
struct StereoPolicy {
    static constexpr int32_t mode = kModeStereo;
    static constexpr bool linksDetectors = true;
    static constexpr bool decodesMidSide = false;
    static constexpr bool linksLimiters = true;
    static double first(double left, double) { return left; }
    static double second(double, double right) { return right; }
    template <typename S>
    static S link(S a, S b) { return (a + b) * 0.5; }
};

// Mid and side decoded into left and right.
template <typename S>
S decodeLeft(S mid, S side) {
    return mid + side;
}
template <typename S>
S decodeRight(S mid, S side) {
    return mid - side;
}

// The limiter link: the smaller gain.
template <typename S>
S linkedGain(S a, S b) {
    return select(a < b, a, b);
}

// The same on lanes, one lane per strip: channel 0's and channel 1's values are
// the two lanes, the linked value taken from the first and given to both.
template <typename Policy>
Lanes linkLanes(Lanes d) {
    if (!Policy::linksDetectors) return d;
    return firstInBoth(Policy::link(d, exchanged(d)));
}
inline Lanes decodeLanes(Lanes y) {
    const Lanes other = exchanged(y);
    return firstOfEach(decodeLeft(y, other), decodeRight(y, other));
}
inline void linkLimiterLanes(LimiterOf<Lanes>& l) { l.gain = firstInBoth(linkedGain(l.gain, exchanged(l.gain))); }

// The links of a policy for the lanes' chain.
template <typename Policy>
struct LaneLink {
    static Lanes detector(Lanes d) { return linkLanes<Policy>(d); }
    static void limiters(LimiterOf<Lanes>& l) {
        if (Policy::linksLimiters) linkLimiterLanes(l);
    }
};
