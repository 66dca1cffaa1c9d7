/*
 * Draws the small controls with cairo: the lever, the language plate, the arrow and the option
 * lines, each as a strip of frames. Every draw function creates the strip's surface, moves the
 * origin to each wanted frame and paints there in window pixels. The loop index stays the real
 * frame number when the target asks for a single frame, so it still picks the right variant. The
 * context is destroyed at the end, and the surface passes to the caller, who must release it.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "artwork.h"
#include "canvas.h"

namespace artwork {

namespace {

void circlePath(cairo_t* cr, double x, double y, double r) {
  // Without a new sub-path, cairo_arc would draw a line from any current point to the start of the
  // circle.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
}

void hexagonPath(cairo_t* cr, double x, double y, double r) {
  for (int i = 0; i < 6; ++i) {
    // Starting at 30 degrees puts corners at the top and bottom and upright flats at the sides;
    // for r = 9.4 these lie about 8.1 from the centre.
    const double a = M_PI / 6 + i * M_PI / 3;
    if (i == 0)
      cairo_move_to(cr, x + r * std::cos(a), y + r * std::sin(a));
    else
      cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
  }
  cairo_close_path(cr);
}

// Horizontal chrome gradient across [x0, x1]: bright band left of the axis.
cairo_pattern_t* chromeAcross(double x0, double x1) {
  // The caller owns the pattern and must destroy it; it may do so right after cairo_set_source,
  // which takes its own reference.
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
  cairo_pattern_add_color_stop_rgb(p, 0.0, 0.30, 0.30, 0.31);
  cairo_pattern_add_color_stop_rgb(p, 0.28, 0.96, 0.96, 0.95);
  cairo_pattern_add_color_stop_rgb(p, 0.50, 0.62, 0.62, 0.63);
  cairo_pattern_add_color_stop_rgb(p, 0.80, 0.32, 0.32, 0.33);
  cairo_pattern_add_color_stop_rgb(p, 1.0, 0.18, 0.18, 0.19);
  return p;
}

// Paints back to front: shadows, nut, bushing, bat. The ball's centre is at y = 3.8 when up and
// 26.2 when down; with radius 3.5 and half the 0.5 outline it reaches 0.05 or 29.95, just inside
// the 30-pixel frame.
void paintLever(cairo_t* cr, bool up) {
  constexpr double cx = 15, cy = 15;
  const double dir = up ? -1 : 1;
  const double tipY = cy + dir * 11.2;

  // Soft shadows of the nut and the lever, to the lower right.
  for (int i = 0; i < 4; ++i) {
    // Overlapping translucent discs stand in for a blur: the middle gets all four layers, about
    // 0.40 black, and the outermost ring only one, 0.12.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
    circlePath(cr, cx + 1.5, cy + 2, 8.6 + i * 0.9);
    cairo_fill(cr);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 3; ++i) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0.16);
    cairo_set_line_width(cr, 4 + 2 * i);
    cairo_move_to(cr, cx + 2.5, cy + 2.5);
    cairo_line_to(cr, cx + 2.5 + (up ? 1.5 : 0.5), tipY + 3);
    cairo_stroke(cr);
  }

  // Hex nut and the threaded bushing.
  hexagonPath(cr, cx, cy, 9.4);
  cairo_pattern_t* nut = cairo_pattern_create_linear(cx - 8, cy - 8, cx + 8, cy + 8);
  cairo_pattern_add_color_stop_rgb(nut, 0, 0.92, 0.92, 0.91);
  cairo_pattern_add_color_stop_rgb(nut, 0.5, 0.55, 0.55, 0.56);
  cairo_pattern_add_color_stop_rgb(nut, 1, 0.25, 0.25, 0.26);
  cairo_set_source(cr, nut);
  // The path is kept for the outline; a plain fill would clear it and leave the stroke below
  // nothing to draw.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(nut);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
  circlePath(cr, cx, cy, 5.2);
  cairo_pattern_t* bushing = cairo_pattern_create_radial(cx - 1.5, cy - 1.5, 0.5, cx, cy, 5.2);
  cairo_pattern_add_color_stop_rgb(bushing, 0, 0.85, 0.85, 0.85);
  cairo_pattern_add_color_stop_rgb(bushing, 1, 0.30, 0.30, 0.31);
  cairo_set_source(cr, bushing);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(bushing);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
  // Still uses the 0.7 line width set for the nut.
  cairo_stroke(cr);
  circlePath(cr, cx, cy, 2.6);
  cairo_set_source_rgb(cr, 0.08, 0.08, 0.08);
  cairo_fill(cr);

  // The bat: a tapered chrome rod ending in a ball.
  cairo_move_to(cr, cx - 2.7, cy);
  cairo_line_to(cr, cx - 1.7, tipY);
  cairo_line_to(cr, cx + 1.7, tipY);
  cairo_line_to(cr, cx + 2.7, cy);
  cairo_close_path(cr);
  // The gradient spans the rod's wide base, so the narrower tip shows only its middle part, from
  // about 0.19 to 0.81.
  cairo_pattern_t* rod = chromeAcross(cx - 2.7, cx + 2.7);
  cairo_set_source(cr, rod);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(rod);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);
  circlePath(cr, cx, tipY, 3.5);
  // The highlight's centre is shifted to the upper left, in keeping with shadows that fall to the
  // lower right.
  cairo_pattern_t* ball = cairo_pattern_create_radial(cx - 1.2, tipY - 1.3, 0.3, cx, tipY, 3.5);
  cairo_pattern_add_color_stop_rgb(ball, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(ball, 0.45, 0.70, 0.70, 0.71);
  cairo_pattern_add_color_stop_rgb(ball, 1, 0.22, 0.22, 0.23);
  cairo_set_source(cr, ball);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(ball);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_stroke(cr);
  // The frames share one context, so the round cap would otherwise carry over to whatever is
  // stroked next.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

}  // namespace

cairo_surface_t* drawLever(const Target& t) {
  cairo_surface_t* surface = createStrip(CAIRO_FORMAT_ARGB32, leverSize, leverSize, 2, t);
  cairo_t* cr = cairo_create(surface);
  for (int f = t.first(); f < t.end(2); ++f) {
    frameOrigin(cr, t, f, leverSize);
    // Frame 0 shows the lever down, frame 1 up.
    paintLever(cr, f == 1);
  }
  cairo_destroy(cr);
  return surface;
}

cairo_surface_t* drawLanguagePlate(const Target& t) {
  constexpr int size = 28;
  cairo_surface_t* surface = createStrip(CAIRO_FORMAT_ARGB32, size, size, 2, t);
  cairo_t* cr = cairo_create(surface);
  struct Look {
    Colour top, bottom, letters;
  };
  // Indexed by frame, so it needs one entry for each: a blue plate with light letters, then a
  // cream one with dark letters.
  const Look looks[] = {{{0.25, 0.45, 0.78}, {0.11, 0.24, 0.50}, {0.93, 0.95, 1.0}},
                        {{0.94, 0.89, 0.74}, {0.78, 0.71, 0.54}, {0.16, 0.13, 0.09}}};
  // The window cuts the plate's lowest five rows off, so it keeps to the top 23.
  for (int f = t.first(); f < t.end(2); ++f) {
    const Look& look = looks[f];
    cairo_save(cr);
    frameOrigin(cr, t, f, size);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    // The shadow sits one pixel right and 1.5 down from the plate and ends at y = 22.5, within the
    // 23 visible rows.
    roundedRect(cr, 2.5, 2.0, 24, 20.5, 3.5);
    cairo_fill(cr);
    roundedRect(cr, 1.5, 0.5, 24, 20.5, 3.5);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, 0.5, 0, 21);
    cairo_pattern_add_color_stop_rgb(face, 0, look.top.r, look.top.g, look.top.b);
    cairo_pattern_add_color_stop_rgb(face, 1, look.bottom.r, look.bottom.g, look.bottom.b);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Inset by one pixel, so this light line runs just inside the dark outline instead of covering
    // it.
    roundedRect(cr, 2.5, 1.5, 22, 18.5, 2.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.28);
    cairo_stroke(cr);
    useFont(cr, Face::SansBold, 12);
    setSource(cr, look.letters);
    showCentred(cr, "EN", 13.5, 10.8, 0.5);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  return surface;
}

cairo_surface_t* drawArrow(const Target& t) {
  constexpr int w = 10, h = 14;
  cairo_surface_t* surface = createStrip(CAIRO_FORMAT_ARGB32, w, h, 2, t);
  cairo_t* cr = cairo_create(surface);
  // Grey level by frame, dim then bright; blue is cut to 97 percent for a slightly warm tone.
  const double levels[] = {0.42, 0.93};
  for (int f = t.first(); f < t.end(2); ++f) {
    frameOrigin(cr, t, f, h);
    cairo_move_to(cr, 2, 2);
    cairo_line_to(cr, 9, 7);
    cairo_line_to(cr, 2, 12);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, levels[f], levels[f], levels[f] * 0.97);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  return surface;
}

// Draws one frame per value, each reading caption: [value]. The array must hold at least count
// strings, and a single-frame target reads only its own entry.
cairo_surface_t* drawOptionLines(const char* caption, const char* const* values, int count,
                                 const Target& t) {
  constexpr int w = 136, h = 14;
  cairo_surface_t* surface = createStrip(CAIRO_FORMAT_ARGB32, w, h, count, t);
  cairo_t* cr = cairo_create(surface);
  for (int i = t.first(); i < t.end(count); ++i) {
    frameOrigin(cr, t, i, h);
    useFont(cr, Face::MonoBold, 13);
    const std::string line = std::string(caption) + ": [" + values[i] + "]";
    const double baseline = 11;
    // The dark copy goes first, one pixel right and down, so that the light text lies on top of
    // its shadow.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
    showText(cr, line, 3, baseline + 1);
    cairo_set_source_rgb(cr, 0.86, 0.86, 0.84);
    showText(cr, line, 2, baseline);
  }
  cairo_destroy(cr);
  return surface;
}

}  // namespace artwork
