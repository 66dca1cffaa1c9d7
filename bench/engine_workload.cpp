// A fixed workload for instruction counts, which unlike times repeat exactly
// from run to run on a loaded machine: `frames` frames of drum-like music
// through processBlock in 512-frame blocks, with the default program's settings
// and the threshold at -30 dB, in one stereo mode and factor on one lane path.
// Prints a sum of the output, so that two builds can be told to match.
//   valgrind --tool=callgrind --toggle-collect='processBlock(*' build/bench/engine_workload MODE FACTOR PATH FRAMES
// PATH: 0 baseline, 1 AVX2, 2 AVX-512 (valgrind runs no AVX-512, and the
// engine then takes the widest path it has).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "paired_strips.h"
#include "stereo_engine.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: engine_workload MODE FACTOR PATH FRAMES\n");
        return 2;
    }
    const int mode = std::atoi(argv[1]), factor = std::atoi(argv[2]), path = std::atoi(argv[3]);
    const int frames = std::atoi(argv[4]);
    constexpr double kRate = 44100, kPi = 3.14159265358979323846;
    useLanePath(static_cast<LanePath>(path));
    auto e = std::make_unique<StereoEngine>();
    setOversampling(*e, factor);
    configureDetector(*e, 0, kRate, 0.01017, 0.1095, 120.3);
    for (ChannelProcessor& ch : e->channels) ch.satDrive = std::pow(10.0, 0.3) - 0.295;
    setCurve(*e, std::pow(10.0, -1.5), 1, 4.0205);
    setMidScoop(*e, 1, kRate);
    setStereoMode(*e, mode);
    constexpr int kBlock = 512;
    std::vector<double> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    double sum = 0;
    for (int start = 0; start < frames; start += kBlock) {
        for (int i = 0; i < kBlock; ++i) {
            const double t = (start + i) / kRate, beat = std::fmod(t, 0.25);
            const double kick = std::exp(-beat * 25) * std::sin(2 * kPi * 60 * beat);
            const double chord = 0.2 * (std::sin(2 * kPi * 220 * t) + std::sin(2 * kPi * 277.2 * t));
            left[i] = 0.8 * (kick + chord);
            right[i] = 0.8 * (kick + 0.8 * chord);
        }
        processBlock(*e, left.data(), right.data(), outLeft.data(), outRight.data(), kBlock);
        for (int i = 0; i < kBlock; ++i) sum += outLeft[i] + outRight[i];
    }
    std::printf("%.17g\n", sum);
    return 0;
}
