#pragma once
// The short-term levels behind --plot: peak and RMS per channel over windows of 10 ms.
// Only one value per window and series is kept, never the audio, so a render of any
// length fits in memory (three hours at 44.1 kHz are about a million windows).
#include <cstdint>
#include <cstdio>
#include <vector>

namespace render {

class LevelWindows {
public:
    static constexpr double kWindowSeconds = 0.01;

    // `skip` frames at the start are left out: an output that was not latency-compensated
    // is lined up with its input that way. With `midSide` the two channels are taken as
    // mid (L + R) / 2 and side (L - R) / 2.
    LevelWindows(double rate, bool midSide, int64_t skip = 0);

    // Saves growing the series on the way for a render of `frames` frames.
    void reserveFor(int64_t frames);
    // Interleaved frames of one or two channels; a mono frame feeds both channels, as
    // a mono file feeds both plug-in inputs.
    void add(const double* interleaved, int64_t frames, int channels);
    // Closes a last, shorter window.
    void finish();

    size_t count() const { return peaks[0].size(); }
    int64_t framesPerWindow() const { return length; }
    double rate() const { return sampleRate; }
    bool midSide() const { return sums; }
    // Linear full-scale values; 0 for digital silence.
    double peak(int channel, size_t window) const { return peaks[channel][window]; }
    double rms(int channel, size_t window) const { return levels[channel][window]; }

private:
    void close();

    double sampleRate;
    bool sums;
    int64_t length;
    int64_t toSkip;
    int64_t filled = 0;
    double runPeak[2] = {0, 0};
    double runSquares[2] = {0, 0};
    std::vector<float> peaks[2];
    std::vector<float> levels[2];
};

// What the render loop fills when a plot is asked for: the plug-in's input and its output.
struct PlotLevels {
    LevelWindows input;
    LevelWindows output;
};

// Input level below which a window's level change is left blank, so that silence and
// fades draw no meaningless ratios.
constexpr double kQuietDecibels = -60;

double decibelsOf(double linear);

// Output RMS minus input RMS in dB for window `window` of `channel`; NaN where the
// input is below kQuietDecibels or either side has no such window.
double levelChange(const PlotLevels& levels, int channel, size_t window);

// The windows as a comma-separated table, one line per window, in dBFS and dB.
// Returns false when the file could not be written in full.
bool writeLevelTable(std::FILE* out, const PlotLevels& levels);

}  // namespace render
