#pragma once
// The command line of pelta-render.
#include <string>
#include <utility>
#include <vector>

#include "screenshot.h"

namespace render {

enum class Precision { automatic, single, dual };

struct Options {
    std::string pluginPath;  // empty: the plug-in built beside the executable
    std::string program;     // empty: keep the plug-in's current program
    std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=VALUE, in order
    int blockSize = 512;
    double rate = 0;  // 0: not given
    bool offline = false;
    bool latencyCompensation = true;
    Precision precision = Precision::automatic;
    std::string encoding;  // empty: the input's own
    bool list = false;
    bool demo = false;
    std::string screenshot;  // --screenshot FILE.png; empty: none
    Captions captions = Captions::userDefault;
    double screenshotScale = 0;  // --scale S of --screenshot; 0: not given (1)
    std::string plot;  // --plot FILE.png|.svg|.csv; empty: none
    bool plotMidSide = false;
    int plotWidth = 1200;
    int plotHeight = 600;
    bool help = false;
    std::string input;
    std::string output;
};

// Throws UsageError with a message naming the offending option.
Options parseOptions(int argc, const char* const* argv);

const char* usageText();

constexpr double kDefaultRate = 44100;
constexpr const char* kDefaultDemoProgram = "DRUM BUSS";

}  // namespace render
