/*
 * Turns raw bytes into typed values and audio, and inspects a StereoEngine after a host call. A
 * harness wraps its input in one Bytes object and passes it by reference, so each read moves the
 * same cursor and the order of reads decides what later calls receive. checkEngine tests ranges
 * and factors first, then flattens each channel with settingsOf and compares the two lists.
 * Findings go into a Failure, whose failed flag tells the caller to stop.
 */
#pragma once
// What the host-call fuzzers of every plug-in format share: reading the fuzzer's
// bytes, the engine checks after every call, and hostile audio blocks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include "power_curve_table.h"
#include "stereo_engine.h"

namespace fuzzing {

// The fuzzer's bytes, read front to back; past the end every read is zero.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : p(data), left(size) {}

    bool empty() const { return left == 0; }

    // A short tail is padded with zero bytes: with 3 bytes left, raw<uint32_t>() takes those 3,
    // leaves the fourth zero and brings left to 0. Copying through b also allows a read from an
    // unaligned p.
    template <typename T>
    T raw() {
        unsigned char b[sizeof(T)] = {};
        const size_t n = left < sizeof(T) ? left : sizeof(T);
        std::memcpy(b, p, n);
        p += n;
        left -= n;
        T v;
        std::memcpy(&v, b, sizeof(T));
        return v;
    }

    uint8_t byte() { return raw<uint8_t>(); }
    bool flag() { return byte() & 1; }
    // lo..hi inclusive.
    int32_t range(int32_t lo, int32_t hi) {
        // The modulo folds a draw into the span: range(-2, 24) has a span of 27, so a draw of 30
        // leaves 3 and returns 1. hi must not be lo - 1, which makes the span zero and the modulo
        // a division by zero. Once the bytes are spent the result is lo.
        const uint32_t span = static_cast<uint32_t>(hi - lo) + 1;
        return lo + static_cast<int32_t>(raw<uint32_t>() % span);
    }

    // Any value, with the ones that break arithmetic well represented.
    template <typename T>
    T anyValue() {
        using L = std::numeric_limits<T>;
        const T special[] = {L::quiet_NaN(), -L::quiet_NaN(), L::infinity(), -L::infinity(),
                             T(0), -T(0), L::denorm_min(), -L::denorm_min(), L::min(), L::max(),
                             L::lowest(), T(1), T(-1), T(0.5), T(1e30), T(-1e-30)};
        // Choices 0..127 fall evenly on the 16 special values; 20, for instance, picks entry 4,
        // which is zero. Higher choices take raw bytes as T. With no bytes left the choice is 0,
        // so the value is a quiet NaN rather than zero.
        const uint8_t choice = byte();
        if (choice < 128) return special[choice % (sizeof special / sizeof special[0])];
        return raw<T>();
    }

private:
    const uint8_t* p;
    size_t left;
};

struct Failure {
    std::ostringstream text;
    bool failed = false;
    // Streaming anything marks the failure, so a check may write here only once it has found
    // something wrong. Later messages are appended to the same text.
    template <typename T>
    Failure& operator<<(const T& v) {
        failed = true;
        text << v;
        return *this;
    }
};

inline void addSection(std::vector<double>& s, const Biquad& b) {
    s.insert(s.end(), {b.b0, b.b1, b.b2, b.fa1, b.fa2});
}

inline void addEnvelope(std::vector<double>& s, const EnvelopeFollower& f) {
    s.insert(s.end(), {f.attackCoef, f.releaseCoef, f.blendWidth});
    s.insert(s.end(), std::begin(f.blendPoly), std::end(f.blendPoly));
    addSection(s, f.smoother);
}

inline void addScoop(std::vector<double>& s, const ScoopEq& q) {
    for (const Biquad* b : {&q.lowShelf, &q.peak1, &q.peak2, &q.peak3}) addSection(s, *b);
    s.push_back(q.outputGain);
}

// Every setting of a channel: designs, gains, switches and counts.
inline std::vector<double> settingsOf(const ChannelProcessor& ch) {
    // The order fixes the index that checkEngine reports: a section takes 5 places, so the first
    // five sections fill 0..24 and setting 25 is peakEnvelope.attackCoef. Values that follow the
    // signal, such as limiter.activity, have to stay out, because the two channels are fed
    // different audio.
    std::vector<double> s;
    addSection(s, ch.sidechainHighPass[0]);
    addSection(s, ch.sidechainHighPass[1]);
    addSection(s, ch.sidechainShelf);
    addSection(s, ch.rectifierLowPass);
    addSection(s, ch.meterLowPass);
    addEnvelope(s, ch.peakEnvelope);
    addEnvelope(s, ch.gainEnvelope);
    const GainCurve& c = ch.curve;
    s.insert(s.end(), {c.threshold, c.slope, c.scale, static_cast<double>(c.row), c.kneeStart,
                       c.kneeEnd, c.kneeCubic, c.kneeQuartic});
    const Limiter& l = ch.limiter;
    s.insert(s.end(), {l.limitCeiling, l.limitThreshold, l.attackCoef, l.releaseFast, l.releaseSlow,
                       l.releaseAdapt, l.activityDecay, static_cast<double>(l.holdLength)});
    addSection(s, l.smoother);
    addScoop(s, ch.scoopWet);
    addScoop(s, ch.scoopDry);
    const Downsampler& d = ch.downsampler;
    addSection(s, d.lowPass);
    addSection(s, d.shelf);
    s.insert(s.end(), {d.gain, d.ditherStep, static_cast<double>(d.factor)});
    const Upsampler& u = ch.upsampler;
    s.insert(s.end(), {u.noiseLevel, static_cast<double>(u.factor)});
    // Adds 3 values per unit of factor, 24 at a factor of 8.
    if (u.powers) s.insert(s.end(), u.powers, u.powers + 3 * u.factor);
    s.insert(s.end(), {ch.satDrive, ch.detectorGain, ch.wetGain, ch.dryGain, ch.inputGain,
                       static_cast<double>(ch.silenceLimit), static_cast<double>(ch.subSamples),
                       static_cast<double>(ch.scoopOn), static_cast<double>(ch.useHighPass),
                       static_cast<double>(ch.bypass), static_cast<double>(ch.limitPre),
                       static_cast<double>(ch.limitPost), static_cast<double>(ch.meterShowsGain)});
    return s;
}

inline bool isFactor(uint32_t n) { return n == 1 || n == 2 || n == 4 || n == 8; }

inline void checkEngine(const StereoEngine& engine, Failure& fail) {
    if (engine.stereoMode < 0 || engine.stereoMode > 6) fail << "stereo mode " << engine.stereoMode;
    if (engine.ditherBits != 20 && engine.ditherBits != 24) fail << "dither bits " << engine.ditherBits;
    for (int c = 0; c < 2; ++c) {
        const ChannelProcessor& ch = engine.channels[c];
        if (!isFactor(ch.subSamples) || ch.upsampler.factor != ch.subSamples ||
            ch.downsampler.factor != ch.subSamples || !ch.upsampler.powers)
            fail << "channel " << c << ": factor " << ch.subSamples << ", upsampler "
                 << ch.upsampler.factor << ", downsampler " << ch.downsampler.factor;
        if (ch.curve.row < 0 || ch.curve.row >= kPowerCurveRows) fail << "curve row " << ch.curve.row;
        if (ch.limitPre && ch.limitPost) fail << "limiter both before and after the mix";
    }
    // settingsOf sizes its read of powers by the factor, so it runs only when the checks above
    // have passed.
    if (fail.failed) return;
    const std::vector<double> s0 = settingsOf(engine.channels[0]);
    const std::vector<double> s1 = settingsOf(engine.channels[1]);
    for (size_t i = 0; i < s0.size(); ++i) {
        if (!std::isfinite(s0[i]) || !std::isfinite(s1[i])) {
            fail << "setting " << i << " is not finite: " << s0[i] << ", " << s1[i];
            return;
        }
    }
    // memcmp compares bit patterns, so 0.0 in one channel and -0.0 in the other count as different
    // settings.
    if (s0.size() != s1.size() || std::memcmp(s0.data(), s1.data(), s0.size() * sizeof(double)) != 0)
        fail << "the two channels hold different settings";
}

template <typename Sample>
inline void fillBlock(std::vector<Sample>& s, Bytes& in) {
    // Read before the pattern is chosen, so it uses up its bytes even in the cases that ignore
    // level.
    const Sample level = in.anyValue<Sample>();
    switch (in.range(0, 5)) {
    case 0:
        std::fill(s.begin(), s.end(), Sample(0));
        break;
    case 1:
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<Sample>(level * std::sin(0.05 * static_cast<double>(i)));
        break;
    case 2: {
        // A fuzzed pattern of up to 16 raw values, repeated.
        Sample pattern[16];
        const size_t n = static_cast<size_t>(in.range(1, 16));
        for (size_t k = 0; k < n; ++k) pattern[k] = in.raw<Sample>();
        for (size_t i = 0; i < s.size(); ++i) s[i] = pattern[i % n];
        break;
    }
    case 3: {
        uint32_t state = in.raw<uint32_t>();
        for (Sample& v : s) {
            // The unsigned product wraps, which keeps the sequence well defined. The top 24 bits
            // are then scaled to -1..1, with 1 excluded: from a state of 0 the next is 1013904223,
            // its top bits are 3960563, and the sample is about -0.528 times level.
            state = state * 1664525u + 1013904223u;
            v = static_cast<Sample>(level * (static_cast<double>(state >> 8) / 8388608.0 - 1));
        }
        break;
    }
    case 4:
        std::fill(s.begin(), s.end(), level);
        break;
    default:
        // Music-like, with hostile values at fuzzed places.
        for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<Sample>(0.7 * std::sin(0.031 * static_cast<double>(i)));
        // The test for an empty block must come before the draw, because range(0, -1) has a span
        // of zero.
        for (int k = in.range(0, 8); k > 0 && !s.empty(); --k)
            s[static_cast<size_t>(in.range(0, static_cast<int32_t>(s.size()) - 1))] = in.anyValue<Sample>();
        break;
    }
}

// A block of `frames` stereo frames: both inputs filled from the bytes, and
// separate outputs for a host that does not process in place.
template <typename Sample>
struct StereoBlock {
    // A count of zero or below gives empty buffers, while the caller can still pass the negative
    // count on to the plug-in. The other three sizes come from left, which is declared, and
    // therefore built, first.
    StereoBlock(int32_t frames, Bytes& in)
        : left(frames > 0 ? static_cast<size_t>(frames) : 0), right(left.size()), outLeft(left.size()),
          outRight(left.size()) {
        fillBlock(left, in);
        fillBlock(right, in);
    }
    // The pointers point into this block's own buffers.
    StereoBlock(const StereoBlock&) = delete;
    StereoBlock& operator=(const StereoBlock&) = delete;

    std::vector<Sample> left, right, outLeft, outRight;
    // Members are initialised in declaration order, so the vectors must stay above these arrays.
    // The pointers hold only as long as no vector is resized.
    Sample* inputs[2] = {left.data(), right.data()};
    Sample* separate[2] = {outLeft.data(), outRight.data()};
};

}  // namespace fuzzing
