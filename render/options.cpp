/*
 * Turns the command line into an Options value and holds the help text. One pass from left to
 * right checks each option's own value and sets the plain file names aside. Rules that involve
 * several options are tested after that pass, so they do not depend on the order of the arguments.
 * The files are then assigned according to the mode: none for a listing or screenshot, an output
 * for the demo, an input and an output otherwise. Bad input is reported by throwing UsageError, so
 * a caller gets either a complete Options or none.
 */
#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "failure.h"

namespace render {

namespace {

// The help text repeats this limit as a literal, so the two have to change together.
constexpr int kMaxBlockSize = 65536;
// These two limits are also written out in parseRate()'s message.
constexpr double kMinRate = 1000;
constexpr double kMaxRate = 768000;

// Accepts decimal text only if it is used up completely and lies within `low` and `high`, both
// included. "12x" fails because `end` stops at the x; a number too big for long fails through
// errno.
long parseWhole(const std::string& option, const std::string& text, long low, long high) {
    // strtol() sets errno on overflow but does not clear it on success, so an old error would
    // otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test: nothing is converted, yet `end` points at the terminator, as
    // after a complete number.
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
        throw UsageError(option + " expects a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + text + "'");
    }
    return value;
}

double parseRate(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod() also reads "nan", and a NaN would pass both range comparisons because each is false
    // for it. The isfinite() test stops it. Exponents are fine: "4.41e4" is 44100.
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < kMinRate ||
        value > kMaxRate) {
        throw UsageError("--rate expects a sample rate in Hz from 1000 to 768000, not '" + text + "'");
    }
    return value;
}

// --plot-size WxH, within what stays readable and fits a cairo surface.
void parsePlotSize(const std::string& text, Options& options) {
    // Splits at the first x, so "800x400" gives 800 and 400. In "800x400x2" the second part is
    // "400x2", which parseWhole() refuses.
    const auto cross = text.find_first_of("xX");
    const std::string problem = "--plot-size expects WIDTHxHEIGHT from 400x300 to 8192x8192, not '" + text + "'";
    if (cross == std::string::npos) throw UsageError(problem);
    try {
        options.plotWidth = static_cast<int>(parseWhole("--plot-size", text.substr(0, cross), 400, 8192));
        options.plotHeight = static_cast<int>(parseWhole("--plot-size", text.substr(cross + 1), 300, 8192));
    } catch (const UsageError&) {
        // The inner message would quote only one half of the size and its limits; this one shows
        // the whole text and both ranges.
        throw UsageError(problem);
    }
}

// The comparison is exact, so "PCM16" is not accepted.
bool knownEncoding(const std::string& name) {
    for (const char* known : {"pcm16", "pcm24", "pcm32", "float", "double"}) {
        if (name == known) return true;
    }
    return false;
}

}  // namespace

// When an option is repeated, the last value wins, except that --set accumulates and the two
// caption options may not contradict each other.
Options parseOptions(int argc, const char* const* argv) {
    Options options;
    std::vector<std::string> files;
    bool onlyFiles = false;
    // Needed because the size has defaults: an explicit 1200x600 could not be told from no
    // --plot-size at all in the check after the loop.
    bool plotSized = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" and an empty argument count as files, as does everything after "--", which
        // allows file names that begin with a dash.
        if (onlyFiles || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        std::string inlineValue;
        bool hasInlineValue = false;
        // Only long options are split, and only at the first '=': "--set=Ratio=4" becomes "--set"
        // with the value "Ratio=4". "-h=1" stays whole and ends as an unknown option.
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            // Leaves the bare option name, which the comparisons below and the error messages rely
            // on.
            arg.resize(eq);
            hasInlineValue = true;
        }
        // Gives the text after '=' or else the next argument, which it consumes by advancing `i`.
        // It must therefore be called once per option. The next argument is taken even if it
        // starts with a dash, so negative values work.
        auto value = [&]() -> std::string {
            if (hasInlineValue) return inlineValue;
            if (i + 1 >= argc) throw UsageError(arg + " needs a value");
            return argv[++i];
        };
        // Refuses forms such as "--list=yes" instead of ignoring the value.
        auto flag = [&](bool& target) {
            if (hasInlineValue) throw UsageError(arg + " takes no value");
            target = true;
        };
        if (arg == "--plugin") {
            options.pluginPath = value();
            // An empty path stands for the default plug-in in Options, so "--plugin=" would
            // otherwise pass for an option that was not given.
            if (options.pluginPath.empty()) throw UsageError("--plugin needs a path");
        } else if (arg == "--program") {
            options.program = value();
            if (options.program.empty()) throw UsageError("--program needs a name or a number");
        } else if (arg == "--set") {
            const std::string setting = value();
            const auto eq = setting.find('=');
            // A missing '=' or an empty name is refused; an empty value is let through to
            // setByDisplay(). Since the split is at the first '=', the value may contain more of
            // them.
            if (eq == std::string::npos || eq == 0) {
                throw UsageError("--set expects NAME=VALUE, not '" + setting + "'");
            }
            options.settings.emplace_back(setting.substr(0, eq), setting.substr(eq + 1));
        } else if (arg == "--block") {
            options.blockSize = static_cast<int>(parseWhole(arg, value(), 1, kMaxBlockSize));
        } else if (arg == "--rate") {
            options.rate = parseRate(value());
        } else if (arg == "--precision") {
            const std::string bits = value();
            if (bits == "32") {
                options.precision = Precision::single;
            } else if (bits == "64") {
                options.precision = Precision::dual;
            } else {
                throw UsageError("--precision expects 32 or 64, not '" + bits + "'");
            }
        } else if (arg == "--encoding") {
            options.encoding = value();
            if (!knownEncoding(options.encoding)) {
                throw UsageError("--encoding expects pcm16, pcm24, pcm32, float or double, not '" +
                                 options.encoding + "'");
            }
        } else if (arg == "--offline") {
            flag(options.offline);
        } else if (arg == "--no-latency-compensation") {
            // flag() can only set its target to true, while this option has to clear one. The
            // throwaway variable keeps the check for an unwanted value.
            bool off = false;
            flag(off);
            options.latencyCompensation = false;
        } else if (arg == "--list") {
            flag(options.list);
        } else if (arg == "--demo") {
            flag(options.demo);
        } else if (arg == "--screenshot") {
            options.screenshot = value();
            if (options.screenshot.empty()) throw UsageError("--screenshot needs a file name");
        } else if (arg == "--scale") {
            const std::string text = value();
            char* end = nullptr;
            const double scale = std::strtod(text.c_str(), &end);
            // The range is written as a negated "inside" test so that NaN fails too. Overflow
            // needs no errno check, as infinity is above 4.
            if (text.empty() || *end != '\0' || !(scale >= 1 && scale <= 4)) {
                throw UsageError("--scale expects a number from 1 to 4, not '" + text + "'");
            }
            // Accepted scales are at least 1, so 0 stays free to mean "not given".
            options.screenshotScale = scale;
        } else if (arg == "--english" || arg == "--russian") {
            const Captions chosen = arg == "--english" ? Captions::english : Captions::russian;
            bool given = false;
            flag(given);
            // Repeating the same language is harmless; only the opposite one is refused, whichever
            // came first.
            if (options.captions != Captions::userDefault && options.captions != chosen) {
                throw UsageError("--english and --russian do not go together");
            }
            options.captions = chosen;
        } else if (arg == "--plot") {
            options.plot = value();
            if (options.plot.empty()) throw UsageError("--plot needs a file name");
        } else if (arg == "--plot-ms") {
            flag(options.plotMidSide);
        } else if (arg == "--plot-size") {
            parsePlotSize(value(), options);
            plotSized = true;
        } else if (arg == "--help" || arg == "-h") {
            flag(options.help);
        } else {
            throw UsageError("unknown option '" + arg + "'");
        }
    }
    // Help skips the checks on combinations and file counts below, but an invalid option anywhere
    // on the line has already thrown in the loop.
    if (options.help) return options;

    if (options.list && options.demo) throw UsageError("--list and --demo do not go together");
    if (options.plot.empty() && (options.plotMidSide || plotSized)) {
        throw UsageError("--plot-ms and --plot-size shape the picture of --plot FILE");
    }
    if (!options.plot.empty() && (options.list || !options.screenshot.empty())) {
        throw UsageError("--plot draws a render; it goes with neither --list nor --screenshot");
    }
    if (options.captions != Captions::userDefault && options.screenshot.empty()) {
        throw UsageError("--english and --russian choose the captions of --screenshot");
    }
    if (options.screenshotScale != 0 && options.screenshot.empty()) {
        throw UsageError("--scale sets the screen scale of --screenshot");
    }
    // Returns before the files are counted, since a screenshot takes none and would fail the count
    // of two.
    if (!options.screenshot.empty()) {
        if (options.list || options.demo) throw UsageError("--screenshot goes with neither --list nor --demo");
        if (!files.empty()) throw UsageError("--screenshot takes no other files");
        if (!options.pluginPath.empty() || !options.settings.empty()) {
            throw UsageError("--screenshot draws the built-in Pelta editor; it takes only --program, --scale, --english and --russian");
        }
        return options;
    }
    // Listing takes no file, the demo one and an ordinary render two. Past this check the indexing
    // of `files` below is within bounds.
    const size_t expected = options.list ? 0 : options.demo ? 1 : 2;
    if (files.size() != expected) {
        if (options.list) throw UsageError("--list takes no files");
        if (options.demo) throw UsageError("--demo takes one file: the output (e.g. demo.wav)");
        throw UsageError("expected an input and an output file");
    }
    if (options.demo) {
        options.output = files[0];
        // Filled in only when --program is absent, so run() handles the demo's default exactly
        // like a program the user named.
        if (options.program.empty()) options.program = kDefaultDemoProgram;
    } else if (!options.list) {
        options.input = files[0];
        options.output = files[1];
    }
    return options;
}

// The text starts right behind the opening parenthesis, so no blank line is printed first.
// Defaults and limits such as 512, 44100 and 1200x600 are plain text here and must be kept in step
// with the constants and the Options fields.
const char* usageText() {
    return R"(Usage:
  pelta-render [options] INPUT OUTPUT    render an audio file through a VST2 or
                                         VST3 plug-in
  pelta-render [options] --demo OUTPUT   render a built-in drum, bass and chord loop
  pelta-render [options] --list          show the plug-in's parameters and programs
  pelta-render --screenshot FILE.png [--program NAME|N] [--scale S] [--english|--russian]
                                         draw Pelta's editor window into a PNG file

Input: WAV, AIFF or FLAC (anything libsndfile reads), mono or stereo; a mono
file feeds both plug-in inputs. The output keeps the input's container and
encoding unless the output's extension (.wav, .aif/.aiff, .flac) or --encoding
asks otherwise, and has exactly the input's length.

Options:
  --plugin PATH      the plug-in to load: a VST2 library (.so) or a VST3
                     bundle (a folder named *.vst3); default: the Pelta VST2
                     plug-in built beside this program
  --program NAME|N   choose a program by name or number before rendering
                     (--demo uses "DRUM BUSS" unless told otherwise)
  --set NAME=VALUE   set a parameter in the units it displays, e.g.
                     Thresh.=-18  St.mode=M/S  Oversmpl=4x  Ratio=inf; NAME may
                     also be the parameter's number; repeatable, applied in
                     order after --program
  --block N          frames per processing block, 1 to 65536 (default 512)
  --rate HZ          host sample rate where there is no file to give one
                     (--demo, --list; default 44100)
  --offline          report offline processing to the plug-in instead of
                     realtime (Pelta then honours Render8x)
  --precision 32|64  process in 32-bit (processReplacing) or 64-bit
                     (processDoubleReplacing) floats; by default 64-bit when the
                     input file holds 64-bit floats and the plug-in can do it
  --encoding E       output encoding: pcm16, pcm24, pcm32, float or double
  --no-latency-compensation
                     write the output as the plug-in delivers it, without
                     removing its reported latency
  --plot FILE        draw the input's and the output's level over time and the
                     level change into FILE.png or FILE.svg (.csv: the levels
                     per 10 ms window as a table)
  --plot-ms          plot mid and side instead of left and right
  --plot-size WxH    the picture's size in pixels (default 1200x600)
  --list             print the parameters (with --program and --set applied)
                     and the programs, then stop
  --screenshot FILE  draw Pelta's own editor window, as it looks when opened,
                     into a PNG file (no display needed); with --program
  --scale S          the screen scale the screenshot is drawn at, 1 to 4
                     (default 1); prints how long opening and drawing took
  --english, --russian
                     the screenshot's captions (default: the user's locale)
  -h, --help         show this help

Exit status: 0 on success, 1 when the render or its plot fails, 2 for a bad
command line.
)";
}

}  // namespace render
