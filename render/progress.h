#pragma once
// A one-line progress bar on stderr, drawn only when stderr is a terminal.
#include <chrono>
#include <cstdint>

namespace render {

class Progress {
public:
    explicit Progress(int64_t totalFrames);
    void update(int64_t doneFrames);
    // Draws the full bar and ends its line.
    void finish();

private:
    void draw(int64_t doneFrames);

    int64_t total;
    bool enabled;
    std::chrono::steady_clock::time_point lastDraw;
};

}  // namespace render
