#pragma once
// The stereo modes as rows of one table, which the one-strip path, the paired
// path and the configuration all read: what each strip takes as its input, what
// runs of the second one, how the detectors and the limiters are linked, how the
// strips' outputs become left and right, and where saturation sits. A new mode is
// a row (and its number in the St.mode parameter's order).
#include <cstdint>
#include <type_traits>
#include <utility>

#include "lanes.h"
#include "limiter.h"

// Stereo mode numbers, in the order of the St.mode parameter.
enum StereoModeNumber : int32_t {
    kModeMonoLeft = 0,
    kModeDualMono = 1,
    kModeRightKeyed = 2,
    kModeMid = 3,
    kModeSide = 4,
    kModeMidSide = 5,
    kModeStereo = 6,
};

enum class StripInput { left, right, mid, side };
// What runs of the second strip: a whole strip beside the first; only its
// resampling pair, which the second input rides through for the same delay (and
// dither); its upsampler alone, carrying the left audio into the first strip's
// output stage while the first strip's detector takes the key; or nothing.
enum class SecondStrip { whole, resampledOnly, carriesTheAudio, none };
enum class DetectorLink { none, larger, average };
// Left and right from the strips' outputs y0 and y1: y0 on both; y0 and y1; mid
// and side decoded (y0 the mid); side and mid decoded (y0 the side).
enum class Output { firstOnBoth, leftRight, midSide, sideMid };
// In each strip; once, on the decoded left and right; or not at all.
enum class Saturation { inStrip, afterDecoding, none };

struct StereoModeRow {
    StripInput first, second;
    SecondStrip secondStrip;
    DetectorLink link;
    bool linksLimiters;  // after each frame, both limiters take the smaller gain
    Output output;
    Saturation saturation;
};

constexpr StereoModeRow kStereoModes[] = {
    // "Mono L": the left input alone, on both outputs.
    {StripInput::left, StripInput::right, SecondStrip::none, DetectorLink::none, false, Output::firstOnBoth,
     Saturation::inStrip},
    // "2 Mono": two independent strips.
    {StripInput::left, StripInput::right, SecondStrip::whole, DetectorLink::none, false, Output::leftRight,
     Saturation::inStrip},
    // "R keyed": the left audio compressed by the right input's detector, on both outputs.
    {StripInput::right, StripInput::left, SecondStrip::carriesTheAudio, DetectorLink::none, false,
     Output::firstOnBoth, Saturation::inStrip},
    // "Mid": the mid compressed, the side resampled beside it.
    {StripInput::mid, StripInput::side, SecondStrip::resampledOnly, DetectorLink::none, false, Output::midSide,
     Saturation::inStrip},
    // "Side": the side compressed, the mid resampled beside it; no saturation.
    {StripInput::side, StripInput::mid, SecondStrip::resampledOnly, DetectorLink::none, false, Output::sideMid,
     Saturation::none},
    // "M/S": mid and side strips on the larger detector value, saturation after decoding.
    {StripInput::mid, StripInput::side, SecondStrip::whole, DetectorLink::larger, false, Output::midSide,
     Saturation::afterDecoding},
    // "Stereo": left and right strips on the average detector value, their limiter
    // gains linked to the smaller.
    {StripInput::left, StripInput::right, SecondStrip::whole, DetectorLink::average, true, Output::leftRight,
     Saturation::inStrip},
};
constexpr int32_t kStereoModeCount = static_cast<int32_t>(sizeof kStereoModes / sizeof kStereoModes[0]);

// A mode number out of range is taken as the last mode.
inline const StereoModeRow& stereoModeRow(int32_t mode) {
    return kStereoModes[mode >= 0 && mode < kStereoModeCount ? mode : kStereoModeCount - 1];
}

// f(std::integral_constant of the mode's number), for f returning a number; a
// number out of range is taken as the last mode.
template <typename F, int32_t... Mode>
auto withStereoMode(int32_t mode, F&& f, std::integer_sequence<int32_t, Mode...>) {
    decltype(f(std::integral_constant<int32_t, 0>())) result{};
    const int32_t row = mode >= 0 && mode < kStereoModeCount ? mode : kStereoModeCount - 1;
    ((row == Mode ? (result = f(std::integral_constant<int32_t, Mode>()), true) : false) || ...);
    return result;
}
template <typename F>
auto withStereoMode(int32_t mode, F&& f) {
    return withStereoMode(mode, f, std::make_integer_sequence<int32_t, kStereoModeCount>());
}

inline double stripInput(StripInput which, double left, double right) {
    switch (which) {
        case StripInput::left: return left;
        case StripInput::right: return right;
        case StripInput::mid: return (left + right) * 0.5;
        default: return (left - right) * 0.5;
    }
}

// Channel 0's and channel 1's detector values linked.
template <typename S>
S linkDetectors(DetectorLink link, S a, S b) {
    switch (link) {
        case DetectorLink::larger: return select(a > b, a, b);
        case DetectorLink::average: return (a + b) * 0.5;
        default: return a;
    }
}

// The limiter link: the smaller gain.
template <typename S>
S linkedGain(S a, S b) {
    return select(a < b, a, b);
}

// Left and right from the strips' outputs.
struct StereoPair {
    double left, right;
};
inline StereoPair outputPair(Output output, double y0, double y1) {
    switch (output) {
        case Output::firstOnBoth: return {y0, y0};
        case Output::leftRight: return {y0, y1};
        case Output::midSide: return {y0 + y1, y0 - y1};
        default: return {y1 + y0, y1 - y0};
    }
}

// The links on lanes, one lane per strip: the linked value is taken from the
// first lane and given to both.
template <int32_t Mode>
struct LaneLink {
    static constexpr StereoModeRow row = kStereoModes[Mode];
    static Lanes detector(Lanes d) {
        if constexpr (row.link == DetectorLink::none) return d;
        return firstInBoth(linkDetectors(row.link, d, exchanged(d)));
    }
    static void limiters(LimiterOf<Lanes>& l) {
        if constexpr (row.linksLimiters) l.gain = firstInBoth(linkedGain(l.gain, exchanged(l.gain)));
    }
};
