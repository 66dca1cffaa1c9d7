// Draws the editor's sixteen bitmaps into the given folder. Run by hand from
// the source root after changing the artwork, and commit the results:
//   draw_artwork resources
#include <cstdio>
#include <string>

#include "artwork.h"
#include "canvas.h"
#include "layout.h"

namespace {

// Takes over the surface and destroys it once written, so a draw call can be passed in directly.
void save(cairo_surface_t* surface, const std::string& folder, const char* name, bool alpha) {
  artwork::writePng(surface, folder + "/" + name, alpha);
  cairo_surface_destroy(surface);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_artwork OUTPUT_FOLDER\n");
    return 2;
  }
  using namespace artwork;
  const std::string out = argv[1];
  // Must come before the drawing calls, because text drawn through useFont needs the loaded faces.
  loadFonts();

  constexpr const char* input[] = {"0dB", "+6dB", "+12dB", "-12dB", "-6dB"};
  constexpr const char* limiter[] = {"Pre", "Post", "Off"};
  constexpr const char* saturation[] = {"Ratio", "Off", "On"};
  constexpr const char* offOn[] = {"Off", "On"};
  constexpr const char* render[] = {"Norm.", "8x"};
  constexpr const char* dither[] = {"High", "Low"};

  // Written without alpha, like the meter below, since both bitmaps are opaque.
  save(drawPanel(), out, "100-panel.png", false);
  save(drawCaptionOverlay(), out, "101-captions-en.png", true);
  // Frame f stands at f / 102 of the sweep. The angles come from the same constants as the panel's
  // scales, so pointer and ticks agree.
  save(drawKnob(103, sweepContinuous.start, sweepContinuous.range), out, "102-knob.png", true);
  save(drawLamp(), out, "103-lamp.png", true);
  save(drawNeedleMeter(), out, "104-vu-meter.png", false);
  save(drawLever(), out, "105-lever.png", true);
  // Seven frames for the six tick intervals of the mode scale, one per position; likewise four
  // frames for three intervals below.
  save(drawKnob(7, sweepModes.start, sweepModes.range), out, "106-knob-modes.png", true);
  save(drawKnob(4, sweepFactors.start, sweepFactors.range), out, "107-knob-factors.png", true);
  save(drawLanguagePlate(), out, "108-en-plate.png", true);
  save(drawArrow(), out, "109-arrow.png", true);
  // The function receives a bare pointer, so the count must be kept equal to the array's length by
  // hand.
  save(drawOptionLines("Input", input, 5), out, "110-option-input.png", true);
  save(drawOptionLines("Lim.", limiter, 3), out, "111-option-limiter.png", true);
  save(drawOptionLines("Sat.", saturation, 3), out, "112-option-saturation.png", true);
  save(drawOptionLines("Bypass", offOn, 2), out, "113-option-bypass.png", true);
  save(drawOptionLines("Render", render, 2), out, "114-option-render.png", true);
  save(drawOptionLines("Dither", dither, 2), out, "115-option-dither.png", true);
  return 0;
}
