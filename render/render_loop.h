#pragma once
// The block loop: audio from the source through the plug-in into the output file,
// with latency compensation, a progress bar and the level statistics.
#include <cstdint>
#include <vector>

namespace render {

class AudioSource;
class Plugin;
class SoundFileWriter;
struct PlotLevels;

struct RenderSettings {
    int32_t blockSize = 512;
    bool doublePrecision = false;
    // Frames the output runs late; they are dropped from its start and flushed out of the
    // plug-in with silence at the end, so that the output lines up with the input.
    int64_t compensation = 0;
    int outputChannels = 2;
    // Filled with the levels per window for --plot; null (and no cost) without it.
    PlotLevels* plotLevels = nullptr;
};

struct ChannelLevels {
    double peak = 0;
    double sumSquares = 0;
};

struct RenderResult {
    std::vector<ChannelLevels> input;
    std::vector<ChannelLevels> output;
    std::vector<double> differencePeak;  // per output channel, against its input channel
    int64_t frames = 0;
    double wallSeconds = 0;
    double pluginSeconds = 0;
};

// The plug-in must be started. Writes exactly as many frames as the source holds.
RenderResult renderThrough(Plugin& plugin, AudioSource& source, SoundFileWriter& writer,
                           const RenderSettings& settings);

}  // namespace render
