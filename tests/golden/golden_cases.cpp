#include "golden_cases.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <memory>

#include "noise.h"
#include "plugin.h"
#include "test_host.h"

namespace golden {

namespace {

constexpr int kFrames = 2048;
constexpr int kSeedCounter = 1000;
constexpr int kQuietFrom = 1024;  // where the signal's loud passage ends

// A settings change on top of a factory program.
struct Setting {
    int32_t parameter;
    float normalized;
};

struct Extra {
    const char* name;
    std::vector<Setting> settings;
    float sampleRate;
    bool floatBlocks;
    // The host suspends and resumes the effect at this frame (ending a block
    // there), and the loud passage goes on 60 dB down: a limiter hold kept over
    // the resume would show on it.
    int resumeAt = -1;
};

// The value that selects entry `index` of a list parameter with `count` entries.
constexpr float listEntry(int32_t index, int32_t count) {
    return index + 1 >= count ? 1.0f : (static_cast<float>(index) + 0.5f) / static_cast<float>(count - 1);
}

// Paths that the factory programs leave out: limiter after the mix or off, fixed
// saturation (with levels beyond the curve's table) or none (M/S decoded
// unsaturated), bypass, dry signal through the scoop, the low dither, the alpha
// attack with the filter off, the gate closing (a short release at a low rate),
// float blocks, and a suspend and resume while the limiter holds a loud signal.
const std::vector<Extra>& extras() {
    static const std::vector<Extra> list = {
        {"lim-post-dry50", {{kLimiterMode, listEntry(1, 3)}, {kDryWet, 0.5f}, {kLimiter, 0}}, 44100, false},
        {"lim-off", {{kLimiterMode, listEntry(2, 3)}, {kThreshold, 0.2f}}, 44100, false},
        {"sat-fixed-hot", {{kSaturationMode, listEntry(2, 3)}, {kInput, listEntry(2, 5)}, {kThreshold, 0},
                           {kMakeup, 1}}, 44100, false},
        {"sat-ratio-lim-hot", {{kInput, listEntry(2, 5)}, {kLimiter, 0}, {kRatio, 1}, {kKnee, 0}}, 44100, false},
        {"sat-off", {{kSaturationMode, listEntry(1, 3)}}, 44100, false},
        {"bypass", {{kBypass, listEntry(1, 2)}}, 44100, false},
        {"dry99-scoop-cut", {{kDryWet, 1}, {kMidScoop, 0}}, 44100, false},
        {"scoop-boost-dither-low", {{kMidScoop, 1}, {kDither, listEntry(1, 2)}, {kDryWet, 0.3f}}, 44100, false},
        {"alpha-filter-off-quiet", {{kFilter, 0}, {kAttackMode, listEntry(1, 2)}, {kInput, listEntry(3, 5)},
                                    {kRatio, 0}, {kKnee, 0.5f}}, 44100, false},
        {"gate-closes-4k", {{kRelease, 0}, {kAttack, 0}}, 4000, false},
        {"float-blocks", {}, 44100, true},
        {"resume-while-limiting", {{kInput, listEntry(2, 5)}, {kLimiter, 0}}, 44100, false, 440},
    };
    return list;
}

// A sine by rotation, so that the signal needs no library function.
struct Oscillator {
    double c, s, re = 1, im = 0;
    double next() {
        const double r = re * c - im * s;
        im = re * s + im * c;
        re = r;
        return im;
    }
};

// Left and right, interleaved: the left alone while the right is exactly zero (the
// right channel starts idle), then a loud passage of decaying bursts over a chord
// with a few non-finite and huge samples, a quiet passage ending in denormals, and
// digital silence.
const std::vector<double>& signal() {
    static const std::vector<double> s = [] {
        std::vector<double> v(2 * kFrames);
        Oscillator low{0.9987369566060175, 0.05024431817976946};   // 352.8 Hz at 44.1 kHz
        Oscillator mid{0.9876883405951378, 0.15643446504023087};   // 1102.5 Hz
        Oscillator high{0.8090169943749475, 0.5877852522924731};   // 4410 Hz
        double burst = 0;
        uint32_t lcg = 12345;
        for (int n = 0; n < kFrames; ++n) {
            if (n % 300 == 128) burst = 2.5;
            burst *= 0.995;
            lcg = lcg * 1664525u + 1013904223u;
            const double hiss = (static_cast<double>(lcg >> 8) / 16777216.0 - 0.5) * 0.05;
            const double a = low.next(), b = mid.next(), c = high.next();
            double left = burst * a + 0.3 * b + 0.1 * c + hiss;
            double right = burst * b + 0.25 * a - 0.15 * c - hiss;
            if (n < 128) {
                right = n % 2 ? 0.0 : -0.0;
            } else if (n >= kQuietFrom && n < 1536) {
                left *= 0.003;
                right *= 0.002;
                if (n >= 1480) right = n % 3 ? 4.9e-324 * (n - 1470) : -2.5e-310;
            } else if (n >= 1536) {
                left = 0;
                right = 0;
            }
            v[2 * n] = left;
            v[2 * n + 1] = right;
        }
        v[2 * 700] = __builtin_nan("");
        v[2 * 701 + 1] = __builtin_inf();
        v[2 * 702] = -1e31;
        return v;
    }();
    return s;
}

struct Hash {
    uint64_t value = 14695981039346656037ull;
    void add(const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) {
            value ^= p[i];
            value *= 1099511628211ull;
        }
    }
    void add(double d) { add(&d, sizeof d); }
    void add(float f) { add(&f, sizeof f); }
    void add(bool b) { add(&b, 1); }
};

void hashMeters(Hash& hash, const StereoEngine& engine) {
    for (const ChannelProcessor& ch : engine.channels) {
        hash.add(ch.meterValue.load());
        hash.add(ch.limiter.activity.load());
        hash.add(ch.curve.overRange.load());
        hash.add(ch.satClipped.load());
    }
}

// Block sizes that change from block to block, including single frames.
constexpr int kBlockSizes[] = {64, 1, 7, 100, 511, 3, 256};

template <typename Sample>
void renderBlocks(plugin& fx, Hash& hash, int resumeAt) {
    const std::vector<double>& in = signal();
    std::vector<Sample> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
    for (int n = 0; n < kFrames; ++n) {
        const double scale = resumeAt >= 0 && n >= resumeAt && n < kQuietFrom ? 0.001 : 1;
        inL[n] = static_cast<Sample>(in[2 * n] * scale);
        inR[n] = static_cast<Sample>(in[2 * n + 1] * scale);
    }
    int start = 0;
    for (int b = 0; start < kFrames; ++b) {
        int size = std::min(kBlockSizes[b % std::size(kBlockSizes)], kFrames - start);
        if (start < resumeAt && resumeAt < start + size) size = resumeAt - start;
        Sample* inputs[2] = {inL.data() + start, inR.data() + start};
        Sample* outputs[2] = {outL.data() + start, outR.data() + start};
        if (start == resumeAt) {
            fx.suspend();
            fx.resume();
        }
        if constexpr (std::is_same_v<Sample, float>)
            fx.processReplacing(inputs, outputs, size);
        else
            fx.processDoubleReplacing(inputs, outputs, size);
        for (int n = start; n < start + size; ++n) {
            hash.add(outL[n]);
            hash.add(outR[n]);
        }
        hashMeters(hash, fx.engineState());
        start += size;
    }
}

}  // namespace

std::vector<Case> allCases() {
    std::vector<Case> cases;
    auto add = [&](const std::string& base, int32_t program, int32_t extra) {
        for (int32_t f = 0; f < 4; ++f)
            for (int32_t m = 0; m < 7; ++m)
                cases.push_back({base + "/x" + std::to_string(1 << f) + "/mode" + std::to_string(m), program, f, m,
                                 extra});
    };
    for (int32_t p = 0; p < kNumPrograms; ++p) add("program" + std::to_string(p), p, -1);
    for (int32_t e = 0; e < static_cast<int32_t>(extras().size()); ++e) add(extras()[e].name, 0, e);
    return cases;
}

uint64_t render(const Case& c) {
    setNoiseSeedCounterForTest(kSeedCounter);
    auto fx = std::make_unique<plugin>(testHostCallback);
    const Extra* extra = c.extra >= 0 ? &extras()[c.extra] : nullptr;
    fx->setSampleRate(extra ? extra->sampleRate : 44100);
    fx->setProgram(c.program);
    if (extra)
        for (const Setting& s : extra->settings) fx->setParameter(s.parameter, s.normalized);
    fx->setParameter(kStereoMode, listEntry(c.stereoMode, 7));
    fx->setParameter(kOversampling, listEntry(c.factorIndex, 4));
    fx->resume();
    Hash hash;
    const int resumeAt = extra ? extra->resumeAt : -1;
    if (extra && extra->floatBlocks)
        renderBlocks<float>(*fx, hash, resumeAt);
    else
        renderBlocks<double>(*fx, hash, resumeAt);
    return hash.value;
}

}  // namespace golden
