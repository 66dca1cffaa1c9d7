// The engine's per-sample cost: processBlock on blocks of 4096 stereo frames, with
// the default program's settings, by stereo mode and oversampling factor, on a signal that
// keeps the compressor working, on one that falls silent, and on the two inputs
// that fill filters with denormals: a tail after a burst and a constant denormal.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "paired_strips.h"
#include "stereo_engine.h"

namespace {
constexpr double kRate = 44100;
constexpr int kBlock = 4096;
constexpr double kPi = 3.14159265358979323846;

// The settings the default program hands to the engine at 44.1 kHz.
std::unique_ptr<StereoEngine> defaultEngine(int32_t mode, int32_t factor) {
    auto e = std::make_unique<StereoEngine>();
    setOversampling(*e, factor);
    configureDetector(*e, 0, kRate, 0.01017, 0.1095, 120.3);
    for (ChannelProcessor& ch : e->channels) ch.satDrive = std::pow(10.0, 0.3) - 0.295;
    setCurve(*e, std::pow(10.0, -0.5), 1, 4.0205);
    setMidScoop(*e, 1, kRate);
    setStereoMode(*e, mode);
    return e;
}

// Drum-like bursts over a chord, loud enough to be compressed throughout.
std::vector<double> music(int frames, double seconds) {
    std::vector<double> s(2 * frames);
    for (int n = 0; n < frames; ++n) {
        const double t = n / kRate, beat = std::fmod(t, 0.25);
        const double kick = std::exp(-beat * 25) * std::sin(2 * kPi * 60 * beat * (1 + 3 * std::exp(-beat * 50)));
        const double chord = 0.2 * (std::sin(2 * kPi * 220 * t) + std::sin(2 * kPi * 277.2 * t) +
                                    std::sin(2 * kPi * 329.6 * t));
        const double fade = t < seconds ? 1.0 : 0.0;
        s[2 * n] = fade * 0.8 * (kick + chord);
        s[2 * n + 1] = fade * 0.8 * (kick + 0.8 * chord);
    }
    return s;
}

// Signals are held block by block: kBlock left samples, then kBlock right ones.
std::vector<double> planar(const std::vector<double>& interleaved) {
    std::vector<double> p(interleaved.size());
    for (size_t n = 0; n < interleaved.size() / 2; ++n) {
        const size_t block = n / kBlock * 2 * kBlock, i = n % kBlock;
        p[block + i] = interleaved[2 * n];
        p[block + kBlock + i] = interleaved[2 * n + 1];
    }
    return p;
}

void processBlock(StereoEngine& e, const double* in, std::vector<double>& out) {
    processBlock(e, in, in + kBlock, out.data(), out.data() + kBlock, kBlock);
    benchmark::DoNotOptimize(out.data());
}

// Plays the whole input once, then times blocks `first` and up, round and round.
void run(benchmark::State& state, const std::vector<double>& input, int first) {
    const int32_t mode = static_cast<int32_t>(state.range(0));
    const int32_t factor = static_cast<int32_t>(state.range(1));
    auto e = defaultEngine(mode, factor);
    const int blocks = static_cast<int>(input.size() / 2 / kBlock);
    std::vector<double> out(2 * kBlock);
    for (int b = 0; b < blocks; ++b) processBlock(*e, input.data() + 2 * kBlock * b, out);
    int b = first;
    for (auto _ : state) {
        processBlock(*e, input.data() + 2 * kBlock * b, out);
        b = b + 1 < blocks ? b + 1 : first;
    }
    // Seconds per stereo frame (shown with an SI prefix: 25n is 25 ns).
    state.counters["per_frame"] =
        benchmark::Counter(kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] =
        benchmark::Counter(kBlock / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

const std::vector<double>& working() {
    static const std::vector<double> s = planar(music(16 * kBlock, 1e9));
    return s;
}

// Music for the first block, then silence: both channels go idle within a
// quarter of a second, and only the silent blocks are timed.
const std::vector<double>& fallingSilent() {
    static const std::vector<double> s = planar(music(16 * kBlock, kBlock / kRate));
    return s;
}

// The music on the left only, the right digital silence (a hard-panned source):
// the right gate stays idle beside the open left one.
const std::vector<double>& leftOnly() {
    static const std::vector<double> s = [] {
        std::vector<double> p = planar(music(16 * kBlock, 1e9));
        for (size_t block = 0; block < p.size(); block += 2 * kBlock)
            for (int i = 0; i < kBlock; ++i) p[block + kBlock + i] = 0;
        return p;
    }();
    return s;
}

// A constant denormal on both inputs: not exactly zero, so the gate keeps both
// channels active on a signal far below every filter's noise floor.
const std::vector<double>& constantDenormal() {
    static const std::vector<double> s(2 * 4 * kBlock, 2.5e-310);
    return s;
}

// A block of music, then the silent blocks during which the gate still holds
// the channels open and every filter, follower and equaliser rings down. Only
// the silent blocks are timed; the burst is played again before each run of them.
void BM_TailAfterBurst(benchmark::State& state) {
    constexpr int kTailBlocks = 2;  // the default release holds the gate for 9657 frames
    const int32_t mode = static_cast<int32_t>(state.range(0));
    const int32_t factor = static_cast<int32_t>(state.range(1));
    auto e = defaultEngine(mode, factor);
    const std::vector<double>& burst = working();
    const std::vector<double> silence(2 * kBlock, 0.0);
    std::vector<double> out(2 * kBlock);
    int tail = kTailBlocks;
    for (auto _ : state) {
        if (tail == kTailBlocks) {
            state.PauseTiming();
            processBlock(*e, burst.data(), out);
            tail = 0;
            state.ResumeTiming();
        }
        processBlock(*e, silence.data(), out);
        ++tail;
    }
    state.counters["per_frame"] =
        benchmark::Counter(kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Compressing(benchmark::State& state) { run(state, working(), 0); }

// The same with the mid-scoop at -6 dB and a 30 % dry share, so that both
// equalisers run.
void BM_CompressingScooped(benchmark::State& state) {
    const int32_t mode = static_cast<int32_t>(state.range(0));
    const int32_t factor = static_cast<int32_t>(state.range(1));
    auto e = defaultEngine(mode, factor);
    setMidScoop(*e, 0.5, kRate);
    for (ChannelProcessor& ch : e->channels) {
        ch.wetGain = 0.7;
        ch.dryGain = 0.3;
    }
    const std::vector<double>& input = working();
    const int blocks = static_cast<int>(input.size() / 2 / kBlock);
    std::vector<double> out(2 * kBlock);
    int b = 0;
    for (auto _ : state) {
        processBlock(*e, input.data() + 2 * kBlock * b, out);
        b = (b + 1) % blocks;
    }
    state.counters["per_frame"] =
        benchmark::Counter(kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// BM_Compressing in "Stereo" on one path, the others forced off (BM_Compressing
// takes the widest path the processor has).
void onPath(benchmark::State& state, LanePath path) {
    if (!lanePathAvailable(path)) {
        state.SkipWithError("this processor cannot run the path");
        return;
    }
    const LanePath chosen = lanePathInUse();
    useLanePath(path);
    run(state, working(), 0);
    useLanePath(chosen);
}
void BM_BaselinePath(benchmark::State& state) { onPath(state, LanePath::baseline); }
void BM_Avx2Path(benchmark::State& state) { onPath(state, LanePath::avx2); }
void BM_Avx512Path(benchmark::State& state) { onPath(state, LanePath::avx512); }
void BM_FallingSilent(benchmark::State& state) { run(state, fallingSilent(), 4); }
void BM_LeftOnly(benchmark::State& state) { run(state, leftOnly(), 4); }
void BM_ConstantDenormal(benchmark::State& state) { run(state, constantDenormal(), 0); }

void modesAndFactors(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mode", "x"});
    for (int mode : {1, 5, 6})
        for (int factor : {1, 2, 4, 8}) b->Args({mode, factor});
}
void stereoFactors(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mode", "x"});
    for (int factor : {1, 2, 4, 8}) b->Args({6, factor});
}
}  // namespace

BENCHMARK(BM_Compressing)->Apply(modesAndFactors);
BENCHMARK(BM_BaselinePath)->Apply(stereoFactors);
BENCHMARK(BM_Avx2Path)->Apply(stereoFactors);
BENCHMARK(BM_Avx512Path)->Apply(stereoFactors);
BENCHMARK(BM_CompressingScooped)->Apply(stereoFactors);
BENCHMARK(BM_FallingSilent)->Args({6, 4})->ArgNames({"mode", "x"});
BENCHMARK(BM_LeftOnly)->Apply(modesAndFactors);
// Denormal-prone input, to be compared with BM_Compressing of the same mode and factor.
BENCHMARK(BM_TailAfterBurst)->Apply(stereoFactors);
BENCHMARK(BM_ConstantDenormal)->Apply(stereoFactors);

BENCHMARK_MAIN();
