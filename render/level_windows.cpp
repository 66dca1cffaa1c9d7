/*
 * Reduces audio to one peak and one RMS value per channel and window, then compares an input with
 * an output window by window. add() folds frames into running values, and close() appends these to
 * the series and resets them when a window is full. finish() has to follow the last add(), or a
 * partly filled window is lost. The comparison and the table work in decibels, with NaN standing
 * for a value that does not exist.
 */
#include "level_windows.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace render {

// The window is a whole number of frames, at least 1: 44100 Hz gives 441 and 11025 Hz gives 110. A
// negative skip counts as none.
LevelWindows::LevelWindows(double rate, bool midSide, int64_t skip)
    : sampleRate(rate),
      sums(midSide),
      length(std::max<int64_t>(1, std::llround(rate * kWindowSeconds))),
      toSkip(std::max<int64_t>(0, skip)) {}

void LevelWindows::reserveFor(int64_t frames) {
    if (frames <= 0) return;
    // The extra one is room for a shorter last window: 1000 frames at 441 per window need 2 + 1.
    const auto windows = static_cast<size_t>(frames / length + 1);
    for (int c = 0; c < 2; ++c) {
        peaks[c].reserve(windows);
        levels[c].reserve(windows);
    }
}

void LevelWindows::add(const double* interleaved, int64_t frames, int channels) {
    for (int64_t i = 0; i < frames; ++i) {
        // The count lives in the object, so a skip longer than one block continues in the next
        // call.
        if (toSkip > 0) {
            --toSkip;
            continue;
        }
        const double* frame = interleaved + i * channels;
        const double left = frame[0];
        const double right = channels > 1 ? frame[1] : frame[0];
        // For a mono frame left equals right, so mid is the signal itself and side is 0.
        const double values[2] = {sums ? (left + right) / 2 : left, sums ? (left - right) / 2 : right};
        for (int c = 0; c < 2; ++c) {
            runPeak[c] = std::max(runPeak[c], std::fabs(values[c]));
            runSquares[c] += values[c] * values[c];
        }
        if (++filled == length) close();
    }
}

void LevelWindows::finish() {
    if (filled > 0) close();
}

void LevelWindows::close() {
    for (int c = 0; c < 2; ++c) {
        peaks[c].push_back(static_cast<float>(runPeak[c]));
        // Divides by the frames actually collected, so a short last window is not reported as
        // quieter than it was.
        levels[c].push_back(static_cast<float>(std::sqrt(runSquares[c] / static_cast<double>(filled))));
        runPeak[c] = 0;
        runSquares[c] = 0;
    }
    filled = 0;
}

double decibelsOf(double linear) {
    // 0.5 gives about -6.02 and zero gives minus infinity; a negative or NaN value fails both
    // tests and gives NaN.
    return linear > 0 ? 20 * std::log10(linear) : linear == 0 ? -std::numeric_limits<double>::infinity()
                                                              : std::numeric_limits<double>::quiet_NaN();
}

double levelChange(const PlotLevels& levels, int channel, size_t window) {
    if (window >= levels.input.count() || window >= levels.output.count()) return std::nan("");
    const double in = decibelsOf(levels.input.rms(channel, window));
    // Written as a negated comparison so that a NaN level is left blank as well as a quiet one. A
    // silent output under an audible input still yields minus infinity below.
    if (!(in >= kQuietDecibels)) return std::nan("");
    return decibelsOf(levels.output.rms(channel, window)) - in;
}

namespace {

// Writes its own leading comma, so a row must begin with a plain first column; NaN becomes an
// empty cell.
void field(std::FILE* out, double value) {
    if (std::isnan(value)) {
        std::fputs(",", out);
    } else if (std::isinf(value)) {
        std::fputs(value < 0 ? ",-inf" : ",inf", out);
    } else {
        std::fprintf(out, ",%.3f", value);
    }
}

}  // namespace

bool writeLevelTable(std::FILE* out, const PlotLevels& levels) {
    const char* names[2] = {levels.input.midSide() ? "mid" : "left", levels.input.midSide() ? "side" : "right"};
    std::fputs("start_s", out);
    for (const char* name : names) {
        std::fprintf(out, ",in_%s_peak_dBFS,in_%s_rms_dBFS,out_%s_peak_dBFS,out_%s_rms_dBFS,change_%s_dB", name,
                     name, name, name, name);
    }
    std::fputs("\n", out);
    // Taken from the real window length, so start times do not drift where 10 ms is no whole
    // number of frames.
    const double seconds = static_cast<double>(levels.input.framesPerWindow()) / levels.input.rate();
    // The longer series sets the number of rows, and the shorter one leaves its cells empty past
    // its end.
    const size_t windows = std::max(levels.input.count(), levels.output.count());
    const double none = std::nan("");
    for (size_t w = 0; w < windows; ++w) {
        std::fprintf(out, "%.3f", static_cast<double>(w) * seconds);
        for (int c = 0; c < 2; ++c) {
            const bool in = w < levels.input.count();
            const bool output = w < levels.output.count();
            field(out, in ? decibelsOf(levels.input.peak(c, w)) : none);
            field(out, in ? decibelsOf(levels.input.rms(c, w)) : none);
            field(out, output ? decibelsOf(levels.output.peak(c, w)) : none);
            field(out, output ? decibelsOf(levels.output.rms(c, w)) : none);
            field(out, levelChange(levels, c, w));
        }
        std::fputs("\n", out);
    }
    return std::ferror(out) == 0;
}

}  // namespace render
