/*
 * Draws a progress bar that rewrites its own line on stderr, at most once per interval from
 * update() and a last time, full, from finish(), which should therefore be called once at the end.
 */
#include "progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace render {

namespace {
constexpr int kWidth = 40;
constexpr auto kInterval = std::chrono::milliseconds(100);
}  // namespace

Progress::Progress(int64_t totalFrames)
    : total(totalFrames), enabled(totalFrames > 0 && isatty(STDERR_FILENO) == 1), lastDraw() {}

void Progress::update(int64_t doneFrames) {
    if (!enabled) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDraw < kInterval) return;
    lastDraw = now;
    draw(doneFrames);
}

void Progress::finish() {
    if (!enabled) return;
    draw(total);
    std::fputc('\n', stderr);
}

void Progress::draw(int64_t doneFrames) {
    // The total is above zero whenever drawing is enabled. Clamping keeps both bar lengths from
    // going negative; 25 of 100 frames give 10 '#' and 30 '-'.
    const double fraction = std::clamp(static_cast<double>(doneFrames) / static_cast<double>(total), 0.0, 1.0);
    const int filled = static_cast<int>(fraction * kWidth);
    const std::string bar = std::string(filled, '#') + std::string(kWidth - filled, '-');
    std::fprintf(stderr, "\rrendering [%s] %3d%%", bar.c_str(), static_cast<int>(fraction * 100));
    std::fflush(stderr);
}

}  // namespace render
