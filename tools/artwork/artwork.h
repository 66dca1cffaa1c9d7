// The seventeen bitmaps of the editor, each drawn into a cairo image surface
// (film strips stack their frames from the top) at any scale, on the shaded
// layers where they have one (the knobs and the lamp are nothing else): the committed
// assets are the drawings at scale 1, and the editor draws the same at the
// screen's scale. The caller owns the surface.
#pragma once

#include <cairo.h>

#include <cmath>

#include "shading.h"
#include "strips.h"

namespace artwork {

cairo_surface_t* drawPanel(const Target& t);           // 100, opaque
cairo_surface_t* drawCaptionOverlay(const Target& t);  // 101
cairo_surface_t* drawNeedleMeter(const Target& t);     // 104, opaque
cairo_surface_t* drawLever(const Target& t);           // 105
cairo_surface_t* drawLanguagePlate(const Target& t);   // 108
cairo_surface_t* drawArrow(const Target& t);           // 109
cairo_surface_t* drawOptionLines(const char* caption, const char* const* values, int count,
                                 const Target& t);     // 110-115

// The asset's drawing for the target; null for an unknown number. The fonts
// must be loaded (loadFonts in canvas.h).
cairo_surface_t* drawAsset(int id, const Target& t);

// Whether every caption fits its box in both languages; names those that do not.
bool captionsFit();

// One meter frame at needle position p (0 far left, 1 full scale) with its
// top-left corner at the context's origin; the panel shows it at rest.
void paintMeterFace(cairo_t* cr, double p);

// The needle position of a reading, 1.0 being 0 VU: linear up to the knee at
// 0.2, then linear again up to full scale at +3 dB.
double needlePosition(double reading);

}  // namespace artwork
