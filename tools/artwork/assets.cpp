// The seventeen assets by number: their files, frame sizes and drawings.
#include "artwork.h"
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

const Strip strips[] = {
    {100, "100-panel.png", panelWidth, panelHeight, 1, false},
    {101, "101-captions-en.png", panelWidth, panelHeight, 2, true},
    {102, "102-knob.png", 88, 88, 103, true},
    {103, "103-lamp.png", 30, 29, 11, true},
    {104, "104-vu-meter.png", meterWidth, meterHeight, 141, false},
    {105, "105-lever.png", leverSize, leverSize, 2, true},
    {106, "106-knob-modes.png", 88, 88, 7, true},
    {107, "107-knob-factors.png", 88, 88, 4, true},
    {108, "108-en-plate.png", 28, 28, 2, true},
    {109, "109-arrow.png", 10, 14, 2, true},
    {110, "110-option-input.png", 136, 14, 5, true},
    {111, "111-option-limiter.png", 136, 14, 3, true},
    {112, "112-option-saturation.png", 136, 14, 3, true},
    {113, "113-option-bypass.png", 136, 14, 2, true},
    {114, "114-option-render.png", 136, 14, 2, true},
    {115, "115-option-dither.png", 136, 14, 2, true},
    {116, "116-option-zoom.png", 136, 14, 8, true},
};
const int stripCount = sizeof strips / sizeof strips[0];

const Strip* findStrip(int id) {
  for (const Strip& strip : strips)
    if (strip.id == id) return &strip;
  return nullptr;
}

cairo_surface_t* drawAsset(int id, const Target& t) {
  switch (id) {
    case 100: return drawPanel(t);
    case 101: return drawCaptionOverlay(t);
    case 102: return drawKnob(103, sweepContinuous.start, sweepContinuous.range, t);
    case 103: return drawLamp(t);
    case 104: return drawNeedleMeter(t);
    case 105: return drawLever(t);
    case 106: return drawKnob(7, sweepModes.start, sweepModes.range, t);
    case 107: return drawKnob(4, sweepFactors.start, sweepFactors.range, t);
    case 108: return drawLanguagePlate(t);
    case 109: return drawArrow(t);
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
