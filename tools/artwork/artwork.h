// The sixteen bitmaps of the editor, each drawn into a cairo image surface
// (film strips stack their frames from the top). The caller owns the surface.
#pragma once

#include <cairo.h>

namespace artwork {

cairo_surface_t* drawPanel();                 // 100, opaque
cairo_surface_t* drawCaptionOverlay();        // 101
cairo_surface_t* drawKnob(int frames, double start, double range);  // 102, 106, 107
cairo_surface_t* drawLamp();                  // 103
cairo_surface_t* drawNeedleMeter();           // 104, opaque
cairo_surface_t* drawLever();                 // 105
cairo_surface_t* drawLanguagePlate();         // 108
cairo_surface_t* drawArrow();                 // 109
cairo_surface_t* drawOptionLines(const char* caption, const char* const* values, int count);  // 110-115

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
