// pelta-render: renders audio files through a VST2 plug-in the way a DAW does.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "audio_file.h"
#include "demo.h"
#include "failure.h"
#include "level_windows.h"
#include "options.h"
#include "parameter_search.h"
#include "plot.h"
#include "plugin.h"
#include "render_loop.h"
#include "screenshot.h"
#include "summary.h"

namespace render {

namespace {

// A plug-in latency beyond this is taken for a bad answer and not compensated.
constexpr double kMaxLatencySeconds = 60;

// The plug-in built beside this program; PELTA_RENDER_DEFAULT_PLUGIN is its path relative
// to the folder of the executable.
std::string defaultPluginPath() {
    // readlink() does not terminate what it writes, so the string is built from the returned
    // length. One byte of the buffer is held back, which keeps a zero after even the longest
    // result.
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) throw Failure("cannot find this program's own folder; give --plugin PATH");
    std::string path(self, static_cast<size_t>(length));
    // Cuts behind the last slash and keeps the slash, so "/opt/tools/pelta-render" becomes
    // "/opt/tools/" and the relative plug-in path can be appended directly.
    path.erase(path.find_last_of('/') + 1);
    path += PELTA_RENDER_DEFAULT_PLUGIN;
    char resolved[PATH_MAX];
    // realpath() fails when the file does not exist. The unresolved path is returned then, so it
    // is loadPlugin() that deals with the missing plug-in.
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Compares device and inode rather than names, so links and different spellings of one path count
// as the same file. If either file cannot be examined, for instance because the output does not
// exist yet, the answer is false.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Accepts latencies from 0 to 60 seconds' worth of samples, which is 2646000 at 44100 Hz. For
// others the result is 0, and run() then uses that 0 in the printed latency and the plot's
// alignment too.
int32_t compensationFor(Plugin& plugin, double rate) {
    const int32_t delay = plugin.initialDelay();
    if (delay < 0 || delay > kMaxLatencySeconds * rate) {
        std::fprintf(stderr, "pelta-render: warning: the plug-in reports a latency of %d samples; not compensating it\n",
                     delay);
        return 0;
    }
    return delay;
}

// An explicit --precision is either honoured or refused, with no silent fallback to the other
// width. Only the automatic choice looks at the input's format.
bool chooseDoublePrecision(const Options& options, Plugin& plugin, int inputFormat) {
    if (options.precision == Precision::dual) {
        if (!plugin.canDoubleReplacing()) throw Failure("the plug-in cannot process 64-bit floats (--precision 64)");
        return true;
    }
    if (options.precision == Precision::single) {
        if (!plugin.canReplacing()) throw Failure("the plug-in cannot process 32-bit floats (--precision 32)");
        return false;
    }
    if (!plugin.canReplacing() && !plugin.canDoubleReplacing()) {
        throw Failure("the plug-in offers neither processReplacing nor processDoubleReplacing");
    }
    // At least one of the two modes exists here. A plug-in with just one gets that one; with both,
    // 64-bit is used only when the input itself holds doubles.
    return plugin.canDoubleReplacing() && (!plugin.canReplacing() || holdsDoubles(inputFormat));
}

// Without a slash, find_last_of() gives npos, and npos + 1 wraps to 0, so the whole string is
// returned.
std::string fileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// After the audio is safely written: a plot that fails now costs only the plot.
bool writePlotAfterRender(const Options& options, const PlotLevels& levels, PlotInfo info, Plugin& plugin) {
    // `info` is a by-value copy, so these last fields can be filled in without touching the
    // caller's. The threshold is read from the plug-in as it stands after the render.
    info.threshold = displayedThreshold(plugin);
    info.width = options.plotWidth;
    info.height = options.plotHeight;
    try {
        writePlot(options.plot, levels, info);
    } catch (const Failure& error) {
        // Pushes out the buffered summary first, so that the error on stderr appears after it and
        // not in front of it.
        std::fflush(stdout);
        std::fprintf(stderr, "pelta-render: error: %s (the audio was written to '%s')\n", error.what(),
                     options.output.c_str());
        return false;
    }
    std::printf("  plot: %s\n", options.plot.c_str());
    return true;
}

// Returns the exit status and reports errors by throwing to main(). The order matters: help and
// screenshot return before a plug-in is loaded, cheap checks come before the loading, and the
// output is opened only once settings, precision and format are accepted.
int run(const Options& options) {
    if (options.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (!options.screenshot.empty()) {
        // A scale of 0 means --scale was not given. The picture is then drawn at 1 and the line
        // with size, time and memory is left out.
        const double scale = options.screenshotScale == 0 ? 1 : options.screenshotScale;
        const ScreenshotCost cost = writeScreenshot(options.screenshot, options.program, options.captions, scale);
        std::printf("screenshot: %s\n", options.screenshot.c_str());
        if (options.screenshotScale != 0) {
            std::printf("scale %g: %d x %d, opened and drawn in %.1f ms, memory +%.1f MB\n", scale, cost.width,
                        cost.height, cost.milliseconds, cost.megabytes);
        }
        return 0;
    }

    // Checked before the render, so a bad plot name is refused before time is spent on the audio.
    if (!options.plot.empty()) {
        checkPlotPath(options.plot);
        for (const std::string& audio : {options.input, options.output}) {
            // The comparison of names is needed besides sameFile(), which returns false while the
            // files do not exist yet, as with a new output and a new plot of the same name.
            if (audio == options.plot || sameFile(audio, options.plot)) {
                throw Failure("the plot '" + options.plot + "' would overwrite '" + audio + "'; choose another name");
            }
        }
    }

    // Stays null for --list, which needs a plug-in but no audio. Code that uses `source` must come
    // after the return of the list branch.
    std::unique_ptr<AudioSource> source;
    int inputFormat = 0;
    if (options.demo) {
        const double rate = options.rate > 0 ? options.rate : kDefaultRate;
        source = std::make_unique<MemorySource>(synthesizeDemo(rate), 2, rate, "demo loop (drums, bass and chords)");
    } else if (!options.list) {
        auto file = std::make_unique<SoundFileReader>(options.input);
        inputFormat = file->format();
        // The file's own rate wins. --rate only earns a note here, and only when it differs.
        if (options.rate > 0 && options.rate != file->rate()) {
            std::fprintf(stderr, "pelta-render: note: --rate ignored, '%s' has its own rate of %g Hz\n",
                         options.input.c_str(), file->rate());
        }
        // Must stay ahead of the SoundFileWriter further down, which opens the output path while
        // the input is still being read from.
        if (sameFile(options.input, options.output)) {
            throw Failure("the output '" + options.output + "' is the input file; choose another name");
        }
        // `file` is null after this move, so its format and rate have to be read before it.
        source = std::move(file);
    }
    // In order of preference: the source's rate, then --rate, then 44100. The last two matter for
    // --list, where there is no source.
    const double rate = source ? source->rate() : options.rate > 0 ? options.rate : kDefaultRate;

    const std::unique_ptr<Plugin> loaded = loadPlugin(options.pluginPath.empty() ? defaultPluginPath() : options.pluginPath);
    Plugin& plugin = *loaded;
    // Set before open(), so the chosen level is already in place if the plug-in asks for it while
    // opening.
    hostState().processLevel = options.offline ? kVstProcessLevelOffline : kVstProcessLevelRealtime;
    plugin.open(rate, options.blockSize);

    // Collected instead of printed at once: the lines belong below the plug-in's name, and --list
    // drops them.
    std::string changes;
    PlotInfo plotInfo;
    // The program goes first because choosing one replaces parameter values; applied later, it
    // would undo the --set options.
    if (!options.program.empty()) {
        const int32_t program = findProgram(plugin, options.program);
        plugin.setProgram(program);
        const std::string name = plugin.programName(program);
        changes += "program:   " + std::to_string(program) + (name.empty() ? "" : " \"" + name + "\"") + "\n";
        plotInfo.settings.push_back("program " + std::to_string(program) + (name.empty() ? "" : " \"" + name + "\""));
    }
    // Applied in command-line order, so a later setting of the same parameter wins. The text shown
    // is read back from the plug-in, so it gives the value reached, which can differ from the one
    // typed.
    for (const auto& [name, value] : options.settings) {
        const int32_t index = findParameter(plugin, name);
        setByDisplay(plugin, index, value);
        const std::string label = plugin.parameterLabel(index);
        const std::string shown = plugin.parameterName(index) + " = " + plugin.parameterDisplay(index) +
                                  (label.empty() ? "" : " " + label);
        changes += "set:       " + shown + "\n";
        plotInfo.settings.push_back(shown);
    }
    // Comes after the program and settings so that the listing reflects them, and before the first
    // use of `source`, which is null here.
    if (options.list) {
        printListing(stdout, plugin);
        return 0;
    }

    const bool doublePrecision = chooseDoublePrecision(options, plugin, inputFormat);
    RenderSettings settings;
    settings.blockSize = options.blockSize;
    settings.doublePrecision = doublePrecision;
    // At most two channels are written: a plug-in with 8 outputs gives a stereo file, one with a
    // single output a mono file.
    settings.outputChannels = std::min(plugin.numOutputs(), 2);
    const int outputFormat = chooseOutputFormat(options.output, inputFormat, options.encoding);

    const std::string vendor = plugin.vendorString();
    std::printf("plug-in:   %s%s%s (%s)\n", plugin.effectName().c_str(), vendor.empty() ? "" : " by ",
                vendor.c_str(), plugin.path().c_str());
    std::fputs(changes.c_str(), stdout);
    std::printf("input:     %s, %g Hz, %d channel%s, %.3f s\n", source->describe().c_str(), rate, source->channels(),
                source->channels() == 1 ? "" : "s", static_cast<double>(source->frames()) / rate);
    std::printf("output:    %s (%s, %d channel%s)\n", options.output.c_str(), describeFormat(outputFormat).c_str(),
                settings.outputChannels, settings.outputChannels == 1 ? "" : "s");

    SoundFileWriter writer(options.output, outputFormat, settings.outputChannels, rate);
    RenderResult result;
    // Lives outside the try block because the plot is drawn after the audio is finished. Null
    // means that no plot was asked for.
    std::unique_ptr<PlotLevels> plotLevels;
    try {
        plugin.start(doublePrecision);
        // Read after resume: that is when a plug-in settles its latency.
        const int32_t latency = compensationFor(plugin, rate);
        // `latency` keeps its value even when compensation is off, because the printed line and
        // the plot's alignment below need it.
        settings.compensation = options.latencyCompensation ? latency : 0;
        std::printf("processing: %s, %s, latency %d samples%s\n",
                    doublePrecision ? "64-bit (processDoubleReplacing)" : "32-bit (processReplacing)",
                    options.offline ? "offline" : "realtime", latency,
                    options.latencyCompensation ? " (compensated)" : " (not compensated)");
        std::fflush(stdout);
        // With a latency of 256 samples the output's windows are shifted by 256 - 256 = 0 when
        // compensated, and by 256 - 0 = 256 when not.
        if (!options.plot.empty()) {
            // An uncompensated output still runs late by the latency; the plot lines it up.
            plotLevels.reset(new PlotLevels{LevelWindows(rate, options.plotMidSide),
                                            LevelWindows(rate, options.plotMidSide, latency - settings.compensation)});
            plotLevels->input.reserveFor(source->frames());
            plotLevels->output.reserveFor(source->frames());
            // Only a borrowed pointer; `plotLevels` keeps ownership and has to outlive
            // renderThrough().
            settings.plotLevels = plotLevels.get();
        }
        result = renderThrough(plugin, *source, writer, settings);
        plugin.stop();
        // Inside the try block, so a failure while completing the file also leads to discard().
        writer.finish();
    } catch (...) {
        // Catches every kind of exception, so no failed render skips the discard. Rethrowing
        // leaves the message and the exit status to main().
        writer.discard();
        throw;
    }
    printSummary(stdout, result, rate);
    bool plotted = true;
    if (plotLevels) {
        // For example, 110250 frames at 44100 Hz are 2.5 s, which the title shows as "2.500 s at
        // 44100 Hz".
        plotInfo.seconds = static_cast<double>(result.frames) / rate;
        char length[64];
        std::snprintf(length, sizeof length, ", %.3f s at %g Hz, through ", plotInfo.seconds, rate);
        plotInfo.subject = (options.demo ? source->describe() : fileName(options.input)) + " -> " +
                           fileName(options.output) + length + plugin.effectName();
        plotted = writePlotAfterRender(options, *plotLevels, plotInfo, plugin);
    }
    // A peak above 1 is beyond full scale, which integer formats cannot hold. One warning covers
    // all channels, and the exit status is unaffected.
    if (holdsIntegers(outputFormat)) {
        for (const ChannelLevels& levels : result.output) {
            if (levels.peak > 1) {
                std::fprintf(stderr, "pelta-render: warning: the output exceeds 0 dBFS and was clipped in '%s'\n",
                             options.output.c_str());
                break;
            }
        }
    }
    // A failed plot gives status 1 although the audio file is kept.
    return plotted ? 0 : 1;
}

}  // namespace

}  // namespace render

// Parsing runs inside the try block as well, so a bad command line ends here with status 2 and a
// hint at --help, while a failed render gives 1.
int main(int argc, char** argv) {
    try {
        return render::run(render::parseOptions(argc, argv));
    } catch (const render::UsageError& error) {
        std::fprintf(stderr, "pelta-render: %s\nTry 'pelta-render --help'.\n", error.what());
        return 2;
    } catch (const render::Failure& error) {
        std::fprintf(stderr, "pelta-render: error: %s\n", error.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "pelta-render: error: out of memory\n");
        return 1;
    }
}
