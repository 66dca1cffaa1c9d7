// The seventeen bitmaps of the editor, each drawn into a cairo image surface
// (film strips stack their frames from the top) at any scale: the committed
// assets are the drawings at scale 1, and the editor draws the same at the
// screen's scale. The caller owns the surface.
#pragma once

#include <cairo.h>

#include <cmath>

namespace artwork {

// Where a drawing goes: the scale from window pixels to image pixels, and the
// one frame of a strip to draw (the whole strip when -1).
struct Target {
  double scale = 1;
  int frame = -1;
  int pixels(double windowPixels) const { return static_cast<int>(std::lround(windowPixels * scale)); }
  int first() const { return frame < 0 ? 0 : frame; }
  int end(int frames) const { return frame < 0 ? frames : frame + 1; }
  // Image row where frame f of h window pixels starts.
  int top(int f, int h) const { return (frame < 0 ? f : 0) * pixels(h); }
};

cairo_surface_t* drawPanel(const Target& t);           // 100, opaque
cairo_surface_t* drawCaptionOverlay(const Target& t);  // 101
cairo_surface_t* drawKnob(int frames, double start, double range, const Target& t);  // 102, 106, 107
cairo_surface_t* drawLamp(const Target& t);            // 103
cairo_surface_t* drawNeedleMeter(const Target& t);     // 104, opaque
cairo_surface_t* drawLever(const Target& t);           // 105
cairo_surface_t* drawLanguagePlate(const Target& t);   // 108
cairo_surface_t* drawArrow(const Target& t);           // 109
cairo_surface_t* drawOptionLines(const char* caption, const char* const* values, int count,
                                 const Target& t);     // 110-115

// An asset by number as the editor uses it: its frames in window pixels.
struct Strip {
  int id;
  const char* file;  // the committed file's name
  int width, frameHeight, frames;
  bool alpha;
};
// The strip with this number, or null.
const Strip* findStrip(int id);
extern const Strip strips[];
extern const int stripCount;
// The asset's drawing for the target; null for an unknown number. The fonts
// must be loaded (loadFonts in canvas.h).
cairo_surface_t* drawAsset(int id, const Target& t);

// Whether every caption fits its box in both languages; names those that do not.
bool captionsFit();

// One meter frame at needle position p (0 far left, 1 full scale) with its
// top-left corner at the context's origin; the panel shows it at rest.
void paintMeterFace(cairo_t* cr, double p);
constexpr int meterWidth = 140;
constexpr int meterHeight = 79;

// The needle position of a reading, 1.0 being 0 VU: linear up to the knee at
// 0.2, then linear again up to full scale at +3 dB.
double needlePosition(double reading);

// The lever switch's frame size.
constexpr int leverSize = 30;

}  // namespace artwork
