// The plug-in's per-block cost next to the engine's: processReplacing through the
// built library (loaded as a host loads it) against the engine's processBlock
// alone on the same float buffers converted to doubles, with the default
// program's settings, so that what the effect adds per block (the process-level
// query, the lock, the pointer reads) shows.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "aeffect.h"
#include "stereo_engine.h"

namespace {
constexpr double kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
// A power of two, so the registered block sizes 512, 32 and 1 divide it exactly, into 128, 2048
// and 65536 blocks, and no frame is left out of a round.
constexpr int kSignalFrames = 1 << 16;

// Drum-like bursts over a chord, loud enough to keep the compressor working.
struct Signal {
    std::vector<float> left, right;
    Signal() : left(kSignalFrames), right(kSignalFrames) {
        for (int n = 0; n < kSignalFrames; ++n) {
            const double t = n / kRate, beat = std::fmod(t, 0.25);
            // The phase restarts with each beat; its frequency falls from 60 * (1 + 3) = 240 Hz at
            // the onset towards 60 Hz as the inner exponential dies away.
            const double kick = std::exp(-beat * 25) * std::sin(2 * kPi * 60 * beat * (1 + 3 * std::exp(-beat * 50)));
            const double chord = 0.2 * (std::sin(2 * kPi * 220 * t) + std::sin(2 * kPi * 277.2 * t) +
                                        std::sin(2 * kPi * 329.6 * t));
            left[n] = static_cast<float>(0.8 * (kick + chord));
            // The chord is weaker on the right, so the two channels never carry one identical
            // signal throughout.
            right[n] = static_cast<float>(0.8 * (kick + 0.8 * chord));
        }
    }
};

const Signal& signal() {
    // Built on the first call and shared afterwards; the benchmarks make that call before their
    // timed loop.
    static const Signal s;
    return s;
}

// What the default program hands the engine at 44.1 kHz (its descriptor values
// taken from the stored floats, as the effect takes them).
std::unique_ptr<StereoEngine> defaultEngine() {
    auto e = std::make_unique<StereoEngine>();
    setOversampling(*e, 4);
    // Widening the floats keeps their rounding. The last three arguments come to about 0.01017,
    // 0.1095 and 120.3.
    configureDetector(*e, 0, kRate, (1 + 99 * static_cast<double>(0.092632f)) * 0.001,
                      (50 + 950 * static_cast<double>(0.062632f)) * 0.001, 40 + 220 * static_cast<double>(0.365f));
    // 1.1 + 9.9 * 0.295 gives about 4.0205.
    setCurve(*e, std::pow(10.0, -0.5), 1, 1.1 + 9.9 * static_cast<double>(0.295f));
    for (ChannelProcessor& ch : e->channels) {
        ch.satDrive = std::pow(10.0, 0.3) - 0.295f;
        ch.limiter.limitThreshold = std::pow(10.0, -0.025);
    }
    setMidScoop(*e, 1, kRate);
    setStereoMode(*e, kModeStereo);
    return e;
}

// Answers the version and process-level queries; every other opcode gets 0.
intptr_t VST2_CALL benchHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == audioMasterVersion) return kVstVersion;
    if (opcode == audioMasterGetCurrentProcessLevel) return kVstProcessLevelRealtime;
    return 0;
}

// Each call returns a new effect from the one loaded library, already switched on. The caller must
// end it with effClose. Any failure ends the whole program with status 1.
AEffect* loadPlugin() {
    // RTLD_NOW resolves every function at load, so an unresolved one fails here and no lazy
    // binding falls into a timed call.
    static void* library = dlopen(PELTA_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load %s: %s\n", PELTA_PLUGIN_PATH, dlerror());
        std::exit(1);
    }
    auto entry = reinterpret_cast<PluginEntryProc>(dlsym(library, "VSTPluginMain"));
    AEffect* effect = entry ? entry(benchHost) : nullptr;
    if (!effect) {
        std::fprintf(stderr, "%s gave no effect\n", PELTA_PLUGIN_PATH);
        std::exit(1);
    }
    // The rate travels in the float argument and the block size in the integer one; both are set
    // before the effect is switched on. 512 is the largest block registered below.
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0);
    return effect;
}

// Walks the signal block by block, round and round.
template <typename Body>
void blocks(benchmark::State& state, Body body) {
    const int frames = static_cast<int>(state.range(0));
    // Needs 1 to kSignalFrames frames per block: a larger size would make the body read past the
    // signal's end.
    const int count = kSignalFrames / frames;
    int b = 0;
    for (auto _ : state) {
        body(b * frames, frames);
        b = b + 1 < count ? b + 1 : 0;
    }
    // Counting frames as items makes the reported rate comparable between block sizes.
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_EngineAlone(benchmark::State& state) {
    auto e = defaultEngine();
    const int size = static_cast<int>(state.range(0));
    std::vector<float> outLeft(size), outRight(size);
    std::vector<double> left(size), right(size);
    const Signal& s = signal();
    blocks(state, [&](int start, int frames) {
        // Both conversions are timed, since the float path of the effect has to do them too.
        // EffectCore converts at most 256 frames at a time, so a block of 512 takes one engine
        // call here and two there.
        for (int i = 0; i < frames; ++i) {
            left[i] = s.left[start + i];
            right[i] = s.right[start + i];
        }
        // Runs in place, which works because the engine reads both inputs of a frame before it
        // writes its outputs.
        processBlock(*e, left.data(), right.data(), left.data(), right.data(), static_cast<uint32_t>(frames));
        for (int i = 0; i < frames; ++i) {
            outLeft[i] = static_cast<float>(left[i]);
            outRight[i] = static_cast<float>(right[i]);
        }
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
    });
}

void BM_PluginProcessReplacing(benchmark::State& state) {
    AEffect* effect = loadPlugin();
    std::vector<float> outLeft(state.range(0)), outRight(state.range(0));
    // A copy, because processReplacing takes pointers to non-const floats and the shared signal is
    // const.
    Signal s = signal();
    blocks(state, [&](int start, int frames) {
        float* in[] = {s.left.data() + start, s.right.data() + start};
        float* out[] = {outLeft.data(), outRight.data()};
        effect->processReplacing(effect, in, out, frames);
        benchmark::DoNotOptimize(outLeft.data());
    });
    // Ends this instance only; the library stays loaded for the next benchmark.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
}

void BM_PluginProcessDoubleReplacing(benchmark::State& state) {
    AEffect* effect = loadPlugin();
    std::vector<double> outLeft(state.range(0)), outRight(state.range(0));
    const Signal& s = signal();
    // Widened before the loop, so unlike in the float benchmarks no conversion is timed.
    std::vector<double> left(s.left.begin(), s.left.end()), right(s.right.begin(), s.right.end());
    blocks(state, [&](int start, int frames) {
        double* in[] = {left.data() + start, right.data() + start};
        double* out[] = {outLeft.data(), outRight.data()};
        effect->processDoubleReplacing(effect, in, out, frames);
        benchmark::DoNotOptimize(outLeft.data());
    });
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
}

}  // namespace

// The smaller the block, the fewer frames share the fixed cost of a call; at 1 a single frame
// bears it all.
BENCHMARK(BM_EngineAlone)->Arg(512)->Arg(32)->Arg(1);
BENCHMARK(BM_PluginProcessReplacing)->Arg(512)->Arg(32)->Arg(1);
BENCHMARK(BM_PluginProcessDoubleReplacing)->Arg(512);

BENCHMARK_MAIN();
