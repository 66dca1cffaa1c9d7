#pragma once
// Shared helpers for the engine tests: frequency responses, a known seed counter,
// and engines set up the way the effect sets them up.
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "biquad.h"
#include "noise.h"
#include "parameter_mapping.h"
#include "stereo_engine.h"

namespace pelta_test {

constexpr double kPi = 3.14159265358979323846;

inline std::complex<double> response(const Biquad& q, double x) {
    const std::complex<double> z1 = std::polar(1.0, -2 * kPi * x);
    const std::complex<double> z2 = z1 * z1;
    return (q.b0 + q.b1 * z1 + q.b2 * z2) / (1.0 - q.fa1 * z1 - q.fa2 * z2);
}

inline double responseDb(const Biquad& q, double x) { return 20 * std::log10(std::abs(response(q, x))); }

inline double responseDb(const ScoopEq& eq, double x) {
    return responseDb(eq.lowShelf, x) + responseDb(eq.peak1, x) + responseDb(eq.peak2, x) +
           responseDb(eq.peak3, x) + 20 * std::log10(eq.outputGain);
}

// Equal as bit patterns: tells -0.0 from 0.0 and compares NaNs.
inline bool sameBits(double a, double b) {
    uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

inline double dbToGain(double db) { return std::pow(10.0, db / 20); }

// Largest pole radius of a section: above 1 it is unstable.
inline double poleRadius(const Biquad& q) {
    // z^2 - fa1 z - fa2 = 0
    const std::complex<double> d = std::sqrt(std::complex<double>(q.fa1 * q.fa1 + 4 * q.fa2, 0));
    const double r1 = std::abs((q.fa1 + d) / 2.0), r2 = std::abs((q.fa1 - d) / 2.0);
    return r1 > r2 ? r1 : r2;
}

// Settings a compressor patch hands to the engine, in plain units.
struct Patch {
    int32_t oversampling = 4;
    bool alpha = false;
    double attack = 0.01017;    // s
    double release = 0.1095;    // s
    double filterHz = 120.3;    // 0 = off
    double thresholdDb = -10;
    double knee = 1;
    double ratio = 4.0205;      // 100 = infinite
    double midScoopDb = 0;
    int32_t mode = kModeStereo;
    double inputGain = 1;
    double satDrive = 1.7002;   // 0 = saturation off
    int limiterPosition = 0;    // 0 pre, 1 post, 2 off
    double ceilingDb = 0;
    double makeupDb = 0;
    double dry = 0;             // fraction
};

inline Patch defaultPatch() { return Patch{}; }

inline void apply(StereoEngine& e, const Patch& p, double rate) {
    setOversampling(e, p.oversampling);
    configureDetector(e, p.alpha ? 1 : 0, rate, p.attack, p.release, p.filterHz);
    setSaturation(e, p.satDrive);
    const double ceiling = dbToGain(p.ceilingDb);
    setLimiter(e, ceiling, mapping::limiterThreshold(ceiling));
    const mapping::MixGains gains = mapping::mixGains(dbToGain(p.makeupDb), p.dry);
    setMix(e, gains.wet, gains.dry);
    setInputGain(e, p.inputGain);
    setLimiterPosition(e, p.limiterPosition == 0, p.limiterPosition == 1);
    setCurve(e, dbToGain(p.thresholdDb), p.knee, p.ratio);
    setMidScoop(e, dbToGain(p.midScoopDb), rate);
    setStereoMode(e, p.mode);
}

// A deterministic drum-like test signal: decaying bursts over a low tone.
inline double testSignal(int64_t n, double rate, double level = 0.5) {
    const double t = n / rate;
    const double beat = std::fmod(t, 0.25);
    const double burst = std::exp(-beat * 30) * std::sin(2 * kPi * 90 * beat * (1 + 2 * std::exp(-beat * 40)));
    return level * (0.7 * burst + 0.3 * std::sin(2 * kPi * 220 * t) * (0.5 + 0.5 * std::sin(2 * kPi * 0.7 * t)));
}

// Runs a test with the process-wide seed counter at a known value and puts it back after.
class SeedCounterScope {
public:
    explicit SeedCounterScope(int32_t start = 0) : saved_(noiseSeedCounterValue()) {
        setNoiseSeedCounterForTest(start);
    }
    ~SeedCounterScope() { setNoiseSeedCounterForTest(saved_); }

private:
    int32_t saved_;
};

// An engine built as the first of a process (seeds 0..3), with a patch applied.
inline std::unique_ptr<StereoEngine> makeEngine(const Patch& p = Patch{}, double rate = 44100) {
    SeedCounterScope seeds;
    auto e = std::make_unique<StereoEngine>();
    apply(*e, p, rate);
    return e;
}

// Silences both resamplers' noise so that signal paths can be compared exactly.
inline void silenceNoise(StereoEngine& e) {
    for (ChannelProcessor& ch : e.channels) {
        ch.upsampler.noiseLevel = 0;
        ch.downsampler.ditherStep = 0;
    }
}

// A limiter at 176.4 kHz with its ceiling at 0.5, at rest.
inline Limiter testLimiter() {
    Limiter l;
    initLimiter(l);
    restUnit(l, 1.0);
    configureLimiterTiming(l, 176400);
    l.activityDecay = std::log(100.0) / 176400;
    l.limitCeiling = 0.5;
    l.limitThreshold = 0.5 * std::pow(10.0, -0.025);
    return l;
}

// A deterministic mix of music-like values and hostile ones; `scale` sets the
// size of the ordinary values, `edges` adds values of the unit's own.
struct HostileInput {
    uint32_t state;
    std::vector<double> edges;
    double scale = 1;

    double next() {
        state = state * 1664525u + 1013904223u;
        const uint32_t pick = state >> 24;
        const double ordinary = (static_cast<double>((state >> 4) & 0xfffff) / 1048576.0 - 0.5) * 2 * scale;
        if (pick < 8) return 0.0;
        if (pick < 12) return -0.0;
        if (pick < 16) return 4.9e-324 * (pick - 13);
        if (pick < 20) return -2.5e-310;
        if (pick < 24) return ordinary * 1e6;
        if (pick < 64 && !edges.empty()) {
            const double e = edges[pick % edges.size()];
            return pick & 1 ? e : -e;
        }
        return ordinary;
    }
};

}  // namespace pelta_test
