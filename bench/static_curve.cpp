// The static curve as a listener meets it: a 1 kHz sine stepped up in 3 dB steps
// through the built plug-in (loaded and set by displayed values as a host does),
// each step's settled output level against the ideal hard-knee line
// T + (L - T) / r, from T + 8 dB up to 0 dBFS, and the slope of the output over
// that span (a least-squares line through the steps). Threshold -20 dB, "Harder" knee, 4x, low dither, saturation and
// limiter off, the rest as the default program.
//
// Usage: static_curve [--plugin PATH] [RATIO...]   (default ratios 2 3 4 6 8)
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "render/failure.h"
#include "render/parameter_search.h"
#include "render/plugin.h"

namespace {

constexpr double kRate = 44100;
constexpr int32_t kBlock = 512;
constexpr double kThresholdDb = -20;
constexpr double kStepDb = 3;
constexpr double kLowestDb = kThresholdDb - 10;  // the steps below T + 8 dB only lead in
constexpr int kStepFrames = 44100;               // one second per step; the second half is measured
constexpr double kPi = 3.14159265358979323846;

// Output level in dBFS of each step, for input levels kLowestDb, kLowestDb + 3, ..., 0.
std::vector<double> stepLevels(render::Plugin& plugin, const std::string& ratio) {
    plugin.setProgram(0);
    const std::vector<std::pair<std::string, std::string>> settings = {
        {"Thresh.", "-20.0"}, {"Knee", "Harder"},   {"Oversmpl", "4x"}, {"Dither", "Low"},
        {"Sat.mode", "Off"},  {"Lim.mode", "Off"}, {"Ratio", ratio},
    };
    for (const auto& [name, value] : settings) render::setByDisplay(plugin, render::findParameter(plugin, name), value);
    plugin.start(false);

    std::vector<double> levels;
    std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    int64_t n = 0;
    for (double db = kLowestDb; db <= 1e-9; db += kStepDb) {
        const double amplitude = std::pow(10.0, db / 20);
        double sum = 0;
        int measured = 0;
        for (int done = 0; done < kStepFrames; done += kBlock, n += kBlock) {
            for (int32_t i = 0; i < kBlock; ++i) {
                left[i] = right[i] = static_cast<float>(amplitude * std::sin(2 * kPi * 1000 * (n + i) / kRate));
            }
            float* in[] = {left.data(), right.data()};
            float* out[] = {outLeft.data(), outRight.data()};
            plugin.process(in, out, kBlock);
            if (done < kStepFrames / 2) continue;
            for (int32_t i = 0; i < kBlock; ++i) sum += static_cast<double>(outLeft[i]) * outLeft[i];
            measured += kBlock;
        }
        levels.push_back(10 * std::log10(2 * sum / measured));  // the sine's peak level from its power
    }
    plugin.stop();
    return levels;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path = PELTA_PLUGIN_PATH;
    std::vector<std::string> ratios;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--plugin" && i + 1 < argc) {
            path = argv[++i];
        } else if (!arg.empty() && arg[0] != '-') {
            ratios.push_back(arg);
        } else {
            std::fprintf(stderr, "usage: static_curve [--plugin PATH] [RATIO...]\n");
            return 2;
        }
    }
    if (ratios.empty()) ratios = {"2.0", "3.0", "4.0", "6.0", "8.0"};

    try {
        render::hostState().sampleRate = kRate;
        render::hostState().blockSize = kBlock;
        const std::unique_ptr<render::Plugin> loaded = render::loadPlugin(path);
        render::Plugin& plugin = *loaded;
        plugin.open(kRate, kBlock);
        std::printf("1 kHz sine in 3 dB steps, threshold %.0f dB, Harder knee, 4x; output - ideal in dB\n",
                    kThresholdDb);
        std::printf("ratio");
        for (double db = kThresholdDb + 8; db <= 1e-9; db += kStepDb) std::printf("  %+6.0f", db);
        std::printf("  max |dev|  slope (ideal)\n");
        for (const std::string& ratio : ratios) {
            const std::vector<double> levels = stepLevels(plugin, ratio);
            const double r = std::stod(ratio);
            std::printf("%5s", ratio.c_str());
            double worst = 0, sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
            const size_t first = static_cast<size_t>((kThresholdDb + 8 - kLowestDb) / kStepDb + 0.5);
            for (size_t k = first; k < levels.size(); ++k) {
                const double in = kLowestDb + kStepDb * static_cast<double>(k);
                const double deviation = levels[k] - (kThresholdDb + (in - kThresholdDb) / r);
                worst = std::fmax(worst, std::fabs(deviation));
                std::printf("  %+6.3f", deviation);
                sumX += in;
                sumY += levels[k];
                sumXX += in * in;
                sumXY += in * levels[k];
            }
            const double count = static_cast<double>(levels.size() - first);
            const double slope = (count * sumXY - sumX * sumY) / (count * sumXX - sumX * sumX);
            std::printf("  %9.3f  %.3f (%.3f)\n", worst, slope, 1 / r);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "static_curve: %s\n", e.what());
        return 1;
    }
    return 0;
}
