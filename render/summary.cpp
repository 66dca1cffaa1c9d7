/*
 * Formats what a plug-in reports about itself, and what a finished render measured, as plain text
 * on a stream the caller supplies. The listing queries the plug-in live, while the summary works
 * only from the accumulated result and the sample rate. Both rely on small helpers that turn
 * linear levels, numeric ids and channel positions into text.
 */
#include "summary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "plugin.h"
#include "render_loop.h"

namespace render {

namespace {

// An amplitude of 0.5 gives -6.02. Silence has no finite logarithm and prints as -inf; the negated
// test also catches NaN, which prints as nan, as a negative value does.
std::string decibels(double linear) {
    if (!(linear > 0)) return linear == 0 ? "-inf" : "nan";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 20 * std::log10(linear));
    return text;
}

// Reads the id from its top byte down, so 0x41424344 prints as 'ABCD'. One unprintable byte
// switches the whole id to decimal, so 0 prints as 0.
std::string fourCharacters(int32_t id) {
    std::string code;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xff);
        if (!std::isprint(static_cast<unsigned char>(c))) return std::to_string(id);
        code += c;
    }
    return "'" + code + "'";
}

const char* channelName(size_t channel, size_t count) {
    if (count == 1) return "mono ";
    return channel == 0 ? "left " : "right";
}

}  // namespace

void printListing(std::FILE* out, Plugin& plugin) {
    const std::string vendor = plugin.vendorString();
    std::fprintf(out, "%s%s%s\n  %s\n", plugin.effectName().c_str(), vendor.empty() ? "" : " by ",
                 vendor.c_str(), plugin.path().c_str());
    std::fprintf(out, "  %d inputs, %d outputs, latency %d samples, unique id %s\n", plugin.numInputs(),
                 plugin.numOutputs(), plugin.initialDelay(), fourCharacters(plugin.uniqueID()).c_str());

    std::fprintf(out, "\nParameters (%d):\n", plugin.numParams());
    for (int32_t i = 0; i < plugin.numParams(); ++i) {
        std::fprintf(out, "  %3d  %-10s %-10s %-6s (normalized %.6f)\n", i, plugin.parameterName(i).c_str(),
                     plugin.parameterDisplay(i).c_str(), plugin.parameterLabel(i).c_str(),
                     static_cast<double>(plugin.parameter(i)));
    }
    const int32_t current = plugin.currentProgram();
    std::fprintf(out, "\nPrograms (%d):\n", plugin.numPrograms());
    for (int32_t i = 0; i < plugin.numPrograms(); ++i) {
        std::fprintf(out, "  %c%3d  %s\n", i == current ? '*' : ' ', i, plugin.programName(i).c_str());
    }
}

void printSummary(std::FILE* out, const RenderResult& result, double rate) {
    // At least 1, so that a render without frames does not divide by zero in the RMS.
    const double frames = static_cast<double>(std::max<int64_t>(result.frames, 1));
    std::fprintf(out, "\n                 peak dBFS    RMS dBFS\n");
    auto row = [&](const char* side, const std::vector<ChannelLevels>& levels) {
        for (size_t c = 0; c < levels.size(); ++c) {
            std::fprintf(out, "  %s %s  %9s   %9s\n", side, channelName(c, levels.size()),
                         decibels(levels[c].peak).c_str(), decibels(std::sqrt(levels[c].sumSquares / frames)).c_str());
        }
    };
    row("input ", result.input);
    row("output", result.output);

    // The strict comparison keeps the first channel on a tie.
    size_t largest = 0;
    for (size_t c = 0; c < result.differencePeak.size(); ++c) {
        if (result.differencePeak[c] > result.differencePeak[largest]) largest = c;
    }
    // The name is padded for the table; the padding is cut so that it does not show before the
    // closing parenthesis.
    std::string channel = channelName(largest, result.differencePeak.size());
    channel.erase(channel.find_last_not_of(' ') + 1);
    std::fprintf(out, "  largest difference output - input: %s dBFS (%s)\n",
                 decibels(result.differencePeak[largest]).c_str(), channel.c_str());

    const double audioSeconds = static_cast<double>(result.frames) / rate;
    // Ten seconds of audio rendered in two give 5.0; a measured time of zero gives 0.0 instead of
    // a division by zero.
    auto factor = [&](double seconds) { return seconds > 0 ? audioSeconds / seconds : 0.0; };
    std::fprintf(out, "  render speed: %.1fx real time (plug-in alone %.1fx), %.3f s of audio in %.3f s\n",
                 factor(result.wallSeconds), factor(result.pluginSeconds), audioSeconds, result.wallSeconds);
}

}  // namespace render
