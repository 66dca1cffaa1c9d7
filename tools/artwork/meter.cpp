/*
 * Paints the needle meter's face, both as a strip with a frame for each needle position and as the
 * still picture set into the panel. A linear reading, where 1.0 is 0 VU, goes through
 * needlePosition to a position from 0 to 1; swing turns that into an angle and polar turns the
 * angle into a point about the shared pivot. Ticks, arcs and needle all take this path, so they
 * agree on where a value lies. paintMeterFace stacks the layers from back to front: card, needle,
 * cover, glass.
 */
#include <algorithm>
#include <cmath>

#include "artwork.h"
#include "canvas.h"

namespace artwork {

namespace {

// The reading at +3 dB, 10^(3/20) or about 1.4125, so the "3" mark lands at the right end of the
// scale.
const double fullScale = std::pow(10.0, 0.15);
// The reading where needlePosition changes slope; it sits at 13/140 of the travel, exactly frame
// 13 of the strip.
constexpr double knee = 0.2;

// Scale geometry: the needle turns about a pivot below the window.
constexpr double pivotX = 70;
constexpr double pivotY = 112;
constexpr double arcRadius = 82;
constexpr double halfSwing = 42 * M_PI / 180;
// Longer than the arc's radius, so the tip crosses the scale: pointing straight up it ends at y =
// 112 - 91 = 21, the arc at y = 30.
constexpr double needleLength = 91;

const Colour ink{0.11, 0.10, 0.08};
const Colour red{0.78, 0.14, 0.10};

// Angle from the vertical, positive to the right.
double swing(double p) { return -halfSwing + 2 * halfSwing * p; }

// Decibels become a ratio first: -20 dB is 0.1 and lands at about 0.046, 0 dB is 1.0 and lands at
// about 0.691.
double atDecibels(double db) { return needlePosition(std::pow(10.0, db / 20)); }

void polar(double phi, double radius, double& x, double& y) {
  x = pivotX + radius * std::sin(phi);
  y = pivotY - radius * std::cos(phi);
}

void radialLine(cairo_t* cr, double p, double r0, double r1) {
  double x0, y0, x1, y1;
  polar(swing(p), r0, x0, y0);
  polar(swing(p), r1, x1, y1);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

// cairo counts angles clockwise on screen from 3 o'clock while swing counts from the vertical,
// hence the quarter turn taken off. cairo_arc draws a line from any current point, so earlier
// paths must be stroked or filled first.
void arc(cairo_t* cr, double p0, double p1, double radius) {
  cairo_arc(cr, pivotX, pivotY, radius, swing(p0) - M_PI / 2, swing(p1) - M_PI / 2);
}

void paintFace(cairo_t* cr) {
  // Warm backlit card, brightest low in the middle where the lamp sits.
  cairo_pattern_t* glow = cairo_pattern_create_radial(70, 60, 5, 70, 60, 95);
  cairo_pattern_add_color_stop_rgb(glow, 0, 0.99, 0.93, 0.72);
  cairo_pattern_add_color_stop_rgb(glow, 0.6, 0.93, 0.84, 0.60);
  cairo_pattern_add_color_stop_rgb(glow, 1, 0.74, 0.64, 0.43);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);

  // Red zone band from 0 VU to full scale, then the black arc below it.
  const double zero = atDecibels(0);
  setSource(cr, red);
  cairo_set_line_width(cr, 4);
  // Four pixels wide about radius 84, the band spans 82 to 86, so its inner edge rests on the
  // arc's radius.
  arc(cr, zero, 1, arcRadius + 2);
  cairo_stroke(cr);
  setSource(cr, ink);
  cairo_set_line_width(cr, 1.1);
  arc(cr, 0, zero, arcRadius);
  cairo_stroke(cr);

  // Percentage ticks inside the arc, every tenth of the reference level.
  cairo_set_line_width(cr, 0.8);
  // These are ratios, not decibels: tenths lie about 0.046 apart up to the knee and 0.075 beyond
  // it, and the last one meets the 0 dB mark.
  for (int i = 0; i <= 10; ++i) radialLine(cr, needlePosition(i / 10.0), arcRadius - 4, arcRadius - 1);

  struct Mark {
    double db;
    const char* text;
  };
  constexpr Mark marks[] = {{-20, "20"}, {-10, "10"}, {-7, "7"}, {-5, "5"}, {-3, "3"}, {-2, "2"},
                            {-1, "1"},   {0, "0"},    {1, "1"},  {2, "2"},  {3, "3"}};
  constexpr double minor[] = {-15, -8, -6, -4, 0.5, 1.5, 2.5};
  useFont(cr, Face::SansBold, 10);
  for (const Mark& m : marks) {
    const double p = atDecibels(m.db);
    setSource(cr, m.db > 0 ? red : ink);
    cairo_set_line_width(cr, 1.2);
    radialLine(cr, p, arcRadius - 1, arcRadius + 7);
    double x, y;
    polar(swing(p), arcRadius + 13, x, y);
    showCentred(cr, m.text, x, y);
  }
  for (double db : minor) {
    setSource(cr, db > 0 ? red : ink);
    cairo_set_line_width(cr, 0.9);
    radialLine(cr, atDecibels(db), arcRadius - 1, arcRadius + 4);
  }

  // The end signs and the legend.
  useFont(cr, Face::SansBold, 13);
  setSource(cr, ink);
  showCentred(cr, "\u2212", 14, 57);
  setSource(cr, red);
  showCentred(cr, "+", 126, 57);
  setSource(cr, ink);
  useFont(cr, Face::SerifBoldItalic, 16);
  showCentred(cr, "VU", 70, 55);
}

void paintNeedle(cairo_t* cr, double p) {
  double x0, y0, x1, y1;
  // The root at radius 40 lies inside the cover of radius 44 that paintHousing draws afterwards,
  // so the needle's inner end stays hidden.
  polar(swing(p), 40, x0, y0);
  polar(swing(p), needleLength, x1, y1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_source_rgba(cr, 0.25, 0.15, 0.0, 0.22);
  cairo_set_line_width(cr, 1.6);
  cairo_move_to(cr, x0 + 1.6, y0 + 1.4);
  cairo_line_to(cr, x1 + 1.6, y1 + 1.4);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.06, 0.05, 0.05);
  cairo_set_line_width(cr, 1.3);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void paintHousing(cairo_t* cr) {
  // The dark cover over the movement, lit from above.
  cairo_arc(cr, pivotX, pivotY, 44, 0, 2 * M_PI);
  cairo_pattern_t* cover = cairo_pattern_create_linear(0, 66, 0, 79);
  cairo_pattern_add_color_stop_rgb(cover, 0, 0.20, 0.19, 0.18);
  cairo_pattern_add_color_stop_rgb(cover, 1, 0.07, 0.07, 0.07);
  cairo_set_source(cr, cover);
  // The path is kept so that the same circle can be stroked as a lit rim below.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(cover);
  cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.35);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void paintGlass(cairo_t* cr) {
  // The window's shadow on the card and a faint reflection across the glass.
  cairo_pattern_t* top = cairo_pattern_create_linear(0, 0, 0, 7);
  cairo_pattern_add_color_stop_rgba(top, 0, 0, 0, 0, 0.55);
  cairo_pattern_add_color_stop_rgba(top, 1, 0, 0, 0, 0);
  cairo_set_source(cr, top);
  // A gradient carries its last stop on past its end, here full transparency, so painting the
  // whole clip darkens just the top seven pixels.
  cairo_paint(cr);
  cairo_pattern_destroy(top);
  for (int side = 0; side < 2; ++side) {
    const double edge = side == 0 ? 0 : meterWidth;
    cairo_pattern_t* shadow = cairo_pattern_create_linear(edge, 0, side == 0 ? 5 : meterWidth - 5, 0);
    cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 0.4);
    cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
    cairo_set_source(cr, shadow);
    cairo_paint(cr);
    cairo_pattern_destroy(shadow);
  }
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, 70, 0);
  cairo_line_to(cr, 30, 79);
  cairo_line_to(cr, 0, 79);
  cairo_close_path(cr);
  cairo_pattern_t* sheen = cairo_pattern_create_linear(0, 0, 60, 30);
  cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.10);
  cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0.02);
  cairo_set_source(cr, sheen);
  cairo_fill(cr);
  cairo_pattern_destroy(sheen);
}

}  // namespace

// Two straight pieces that meet at the knee, where both give 13/140. A reading of 1.0 gives 13/140
// + 127/140 * 0.8 / 1.2125, about 0.691. Negative readings stop at 0 and those above full scale at
// 1.
double needlePosition(double reading) {
  const double g = std::min(reading, fullScale);
  if (g > knee) return 13.0 / 140 + 127.0 / 140 * (g - knee) / (fullScale - knee);
  return 13.0 / 28 * std::max(g, 0.0);
}

// The clip is essential: paintFace and paintGlass use cairo_paint, which would otherwise flood the
// neighbouring frames or the panel. The save and restore also keep the clip and line settings from
// reaching the caller.
void paintMeterFace(cairo_t* cr, double p) {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, meterWidth, meterHeight);
  cairo_clip(cr);
  paintFace(cr);
  paintNeedle(cr, p);
  paintHousing(cr);
  paintGlass(cr);
  cairo_restore(cr);
}

cairo_surface_t* drawNeedleMeter(const Target& t) {
  // One more than the 140 steps, so that f / 140.0 reaches both 0 and 1.
  constexpr int frames = 141;
  cairo_surface_t* surface = createStrip(CAIRO_FORMAT_RGB24, meterWidth, meterHeight, frames, t);
  cairo_t* cr = cairo_create(surface);
  for (int f = t.first(); f < t.end(frames); ++f) {
    // Undoes the frame's origin, so that offsets do not add up from frame to frame.
    cairo_save(cr);
    frameOrigin(cr, t, f, meterHeight);
    paintMeterFace(cr, f / 140.0);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  return surface;
}

}  // namespace artwork
