// The seventeen assets' drawings by number.
#include "artwork.h"
#include "canvas.h"
#include "layout.h"

namespace artwork {

namespace {

constexpr const char* input[] = {"0dB", "+6dB", "+12dB", "-12dB", "-6dB"};
constexpr const char* limiter[] = {"Pre", "Post", "Off"};
constexpr const char* saturation[] = {"Ratio", "Off", "On"};
constexpr const char* offOn[] = {"Off", "On"};
constexpr const char* render[] = {"Norm.", "8x"};
constexpr const char* dither[] = {"High", "Low"};
constexpr const char* zoom[] = {"Auto", "100%", "125%", "150%", "175%", "200%", "250%", "300%"};

}  // namespace

// Four ids have no drawing code of their own and come straight from their shaded layers. The
// result is also null when such a layer has no strip or comes back empty, so a null does not prove
// that the number is unknown.
cairo_surface_t* drawAsset(int id, const Target& t) {
  switch (id) {
    case 100: return drawPanel(t);
    case 101: return drawCaptionOverlay(t);
    case 102:
    case 103:
    case 106:
    case 107: return createLayerSurface(id, CAIRO_FORMAT_ARGB32, t);
    case 104: return drawNeedleMeter(t);
    case 105: return drawLever(t);
    case 108: return drawLanguagePlate(t);
    case 109: return drawArrow(t);
    // Each count must equal the length of its array, because the array arrives as a bare pointer
    // that carries no length. Adding a value to a list means raising the number here too.
    case 110: return drawOptionLines("Input", input, 5, t);
    case 111: return drawOptionLines("Lim.", limiter, 3, t);
    case 112: return drawOptionLines("Sat.", saturation, 3, t);
    case 113: return drawOptionLines("Bypass", offOn, 2, t);
    case 114: return drawOptionLines("Render", render, 2, t);
    case 115: return drawOptionLines("Dither", dither, 2, t);
    case 116: return drawOptionLines("Zoom", zoom, 8, t);
    default: return nullptr;
  }
}

}  // namespace artwork
