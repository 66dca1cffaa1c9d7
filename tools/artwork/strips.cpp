/*
 * Keeps the table of artwork strips and turns five of its entries into pixel rows in memory.
 * findStrip looks an entry up by id; shadedLayer takes the sizes and frame count from it,
 * allocates the rows and hands them to the metal, knob or lamp shader. The three knob strips share
 * one shader and differ in frame count and sweep.
 */
#include "strips.h"

#include "layout.h"
#include "shading.h"

namespace artwork {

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

std::vector<std::uint32_t> shadedLayer(int id, const Target& t, LayerCache* cache) {
  const Strip* strip = findStrip(id);
  // These ids must match the cases below: one let through without a case would come back as an
  // all-zero image instead of empty.
  if (!strip || (id != 100 && id != 102 && id != 103 && id != 106 && id != 107)) return {};
  const int width = t.pixels(strip->width);
  // One frame is rounded before multiplying, as Target::top does: at scale 1.5 the lamp's 29 rows
  // become 44, so eleven frames take 484 rows, not 479.
  const int height = t.pixels(strip->frameHeight) * (t.frame < 0 ? strip->frames : 1);
  std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * height);
  const Pixels image{words.data(), width, height, width};
  switch (id) {
    case 100: shadeMetal(image, t); break;
    case 102: shadeKnob(image, strip->frames, sweepContinuous.start, sweepContinuous.range, t, cache); break;
    case 103: shadeLamp(image, t); break;
    case 106: shadeKnob(image, strip->frames, sweepModes.start, sweepModes.range, t, cache); break;
    case 107: shadeKnob(image, strip->frames, sweepFactors.start, sweepFactors.range, t, cache); break;
  }
  return words;
}

}  // namespace artwork
