#pragma once
// --screenshot: the Pelta editor drawn offscreen, as a user would see it on opening.
#include <string>

namespace render {

enum class Captions { userDefault, english, russian };

// Builds the Pelta effect in this process (a window without a display can only be
// drawn from inside), applies the program (name or number; empty: "Default"), opens
// its editor offscreen and writes the window as a PNG. Throws Failure.
void writeScreenshot(const std::string& path, const std::string& program, Captions captions);

}  // namespace render
