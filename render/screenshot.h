#pragma once
// --screenshot: the Pelta editor drawn offscreen, as a user would see it on opening.
#include <string>

namespace render {

enum class Captions { userDefault, english, russian };

// What drawing the screenshot took: the window's size in image pixels, the
// time from opening the editor to the window drawn, and the heap it holds then.
struct ScreenshotCost {
    int width, height;
    double milliseconds;
    double megabytes;
};

// Builds the Pelta effect in this process (a window without a display can only be
// drawn from inside), applies the program (name or number; empty: "Default"), opens
// its editor offscreen at the scale and writes the window as a PNG. Throws Failure.
ScreenshotCost writeScreenshot(const std::string& path, const std::string& program, Captions captions,
                               double scale = 1);

}  // namespace render
