/*
 * Draws the panel's fixed artwork and the overlay that swaps its Russian captions for English
 * ones. drawPanel sets the scale once and then calls the paint helpers from back to front, so they
 * work in window pixels and later ones cover earlier ones. Both languages come from the one
 * caption table and take font and tracking from captionFont, which captionsFit uses too, so what
 * is measured there is what gets painted. Helpers that measure text rely on the font already set
 * in the cairo context.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "artwork.h"
#include "canvas.h"
#include "layout.h"

namespace artwork {

namespace {

// Shared by ticks, scale numbers and both languages' captions, and, thinned to 0.55 opacity, by
// the rules beside the name plate.
const Colour engraving{0.93, 0.90, 0.81};

// The half-pixel offsets put one-pixel lines inside a single pixel row or column at scale 1; on
// whole coordinates they would blur across two.
void paintEdges(cairo_t* cr) {
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
  cairo_move_to(cr, 0, 0.5);
  cairo_line_to(cr, panelWidth, 0.5);
  cairo_stroke(cr);
  // The trim's lower edge casts a shadow onto the faceplate.
  cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
  cairo_move_to(cr, 0, trimHeight + 0.5);
  cairo_line_to(cr, panelWidth, trimHeight + 0.5);
  cairo_stroke(cr);
  cairo_pattern_t* shadow = cairo_pattern_create_linear(0, trimHeight + 1, 0, trimHeight + 6);
  cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 0.35);
  cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
  cairo_set_source(cr, shadow);
  // Five pixels high, exactly the gradient's length from trimHeight + 1 to trimHeight + 6, so the
  // shadow has faded out at the rectangle's lower edge.
  cairo_rectangle(cr, 0, trimHeight + 1, panelWidth, 5);
  cairo_fill(cr);
  cairo_pattern_destroy(shadow);
  // Bevel of the faceplate's outline.
  cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
  cairo_move_to(cr, 0.5, trimHeight + 1);
  cairo_line_to(cr, 0.5, panelHeight);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  cairo_move_to(cr, panelWidth - 0.5, trimHeight + 1);
  cairo_line_to(cr, panelWidth - 0.5, panelHeight - 0.5);
  cairo_line_to(cr, 0, panelHeight - 0.5);
  cairo_stroke(cr);
}

// `turn` is the angle of the cross in radians; drawPanel gives its four screws different ones so
// they do not look stamped.
void paintScrew(cairo_t* cr, double x, double y, double turn) {
  cairo_arc(cr, x + 0.6, y + 0.8, 7, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_fill(cr);
  cairo_arc(cr, x, y, 6, 0, 2 * M_PI);
  // The bright centre sits up and to the left of the head's, in keeping with the drop shadow,
  // which falls down and to the right.
  cairo_pattern_t* head = cairo_pattern_create_radial(x - 2, y - 2.5, 0.5, x, y, 6.5);
  cairo_pattern_add_color_stop_rgb(head, 0, 0.88, 0.88, 0.86);
  cairo_pattern_add_color_stop_rgb(head, 0.6, 0.55, 0.55, 0.55);
  cairo_pattern_add_color_stop_rgb(head, 1, 0.30, 0.30, 0.31);
  cairo_set_source(cr, head);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(head);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  // Cross recess: dark slots with a lit lower wall.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Two strokes a quarter turn apart make the cross, each reaching 3.6 pixels either side of the
  // centre. The light copy is drawn first and slightly lower, so the dark slot leaves just its
  // edge showing.
  for (int i = 0; i < 2; ++i) {
    const double a = turn + i * M_PI / 2;
    const double dx = 3.6 * std::cos(a), dy = 3.6 * std::sin(a);
    cairo_set_line_width(cr, 1.6);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_move_to(cr, x - dx + 0.5, y - dy + 0.6);
    cairo_line_to(cr, x + dx + 0.5, y + dy + 0.6);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.10, 0.10, 0.10);
    cairo_move_to(cr, x - dx, y - dy);
    cairo_line_to(cr, x + dx, y + dy);
    cairo_stroke(cr);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void paintNamePlate(cairo_t* cr) {
  // The plate's middle is at (345, 47); text, rules and pins are placed from these four numbers,
  // so the plate moves as a whole.
  constexpr double x = 275, y = 26, w = 140, h = 42;
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  roundedRect(cr, x + 1, y + 2, w, h, 4);
  cairo_fill(cr);
  // Polished frame around black enamel.
  roundedRect(cr, x, y, w, h, 4);
  cairo_pattern_t* frame = cairo_pattern_create_linear(x, y, x + w * 0.3, y + h * 1.6);
  cairo_pattern_add_color_stop_rgb(frame, 0, 0.90, 0.89, 0.86);
  cairo_pattern_add_color_stop_rgb(frame, 0.5, 0.55, 0.55, 0.54);
  cairo_pattern_add_color_stop_rgb(frame, 1, 0.35, 0.35, 0.35);
  cairo_set_source(cr, frame);
  cairo_fill(cr);
  cairo_pattern_destroy(frame);
  roundedRect(cr, x + 3, y + 3, w - 6, h - 6, 2.5);
  cairo_pattern_t* enamel = cairo_pattern_create_linear(0, y + 3, 0, y + h - 3);
  cairo_pattern_add_color_stop_rgb(enamel, 0, 0.13, 0.13, 0.14);
  cairo_pattern_add_color_stop_rgb(enamel, 1, 0.05, 0.05, 0.06);
  cairo_set_source(cr, enamel);
  cairo_fill(cr);
  cairo_pattern_destroy(enamel);

  useFont(cr, Face::SerifBoldItalic, 30);
  // The tracking of 1.0 must match the one passed to showText below, or the word would sit off
  // centre.
  const TextExtent e = measure(cr, "Pelta", 1.0);
  // Half the capital height below the middle, plus one pixel: capitals 20 high would put the
  // baseline at 47 + 10 + 1 = 58.
  const double tx = x + (w - e.width) / 2, baseline = y + h / 2 + e.capHeight / 2 + 1;
  cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
  showText(cr, "Pelta", tx + 1, baseline + 1.2, 1.0);
  // Runs from the top of the capitals to the baseline, so the metallic shading follows the
  // measured letter height.
  cairo_pattern_t* letters = cairo_pattern_create_linear(0, baseline - e.capHeight, 0, baseline);
  cairo_pattern_add_color_stop_rgb(letters, 0, 0.98, 0.96, 0.90);
  cairo_pattern_add_color_stop_rgb(letters, 0.55, 0.80, 0.76, 0.66);
  cairo_pattern_add_color_stop_rgb(letters, 1, 0.62, 0.57, 0.47);
  cairo_set_source(cr, letters);
  showText(cr, "Pelta", tx, baseline, 1.0);
  cairo_pattern_destroy(letters);

  // Engraved rules leading out from the plate.
  for (int side = 0; side < 2; ++side) {
    // Rules start 8 pixels off the plate and are 40 long: 267 to 227 on the left, 423 to 463 on
    // the right.
    const double from = side == 0 ? x - 8 : x + w + 8;
    const double to = side == 0 ? x - 48 : x + w + 48;
    for (int i = 0; i < 2; ++i) {
      // Gives y = 44.5 and 49.5, evenly about the middle at 47; the light line one pixel below
      // each makes it look cut in.
      const double ry = y + h / 2 - 2.5 + 5 * i;
      cairo_set_line_width(cr, 1);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
      cairo_move_to(cr, from, ry);
      cairo_line_to(cr, to, ry);
      cairo_stroke(cr);
      cairo_set_source_rgba(cr, engraving.r, engraving.g, engraving.b, 0.55);
      cairo_move_to(cr, from, ry + 1);
      cairo_line_to(cr, to, ry + 1);
      cairo_stroke(cr);
    }
  }

  // Pins holding the plate.
  for (double px : {x + 9.0, x + w - 9.0}) {
    cairo_arc(cr, px, y + h / 2, 2.2, 0, 2 * M_PI);
    cairo_pattern_t* pin = cairo_pattern_create_radial(px - 0.8, y + h / 2 - 0.8, 0.2, px, y + h / 2, 2.2);
    cairo_pattern_add_color_stop_rgb(pin, 0, 0.95, 0.95, 0.93);
    cairo_pattern_add_color_stop_rgb(pin, 1, 0.35, 0.35, 0.35);
    cairo_set_source(cr, pin);
    cairo_fill(cr);
    cairo_pattern_destroy(pin);
  }
}

void paintMeterWindow(cairo_t* cr) {
  const Rect& m = vuMeter;
  // A bevelled black bezel with the meter's face seen through the glass.
  constexpr double border = 7;
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  roundedRect(cr, m.left - border + 1, m.top - border + 2, m.width() + 2 * border, m.height() + 2 * border, 5);
  cairo_fill(cr);
  roundedRect(cr, m.left - border, m.top - border, m.width() + 2 * border, m.height() + 2 * border, 5);
  cairo_pattern_t* bezel = cairo_pattern_create_linear(0, m.top - border, 0, m.bottom + border);
  cairo_pattern_add_color_stop_rgb(bezel, 0, 0.30, 0.30, 0.31);
  cairo_pattern_add_color_stop_rgb(bezel, 1, 0.06, 0.06, 0.07);
  cairo_set_source(cr, bezel);
  cairo_fill(cr);
  cairo_pattern_destroy(bezel);
  // Inset by half a pixel so the one-pixel highlight stays within the bezel's outline.
  roundedRect(cr, m.left - border + 0.5, m.top - border + 0.5, m.width() + 2 * border - 1,
              m.height() + 2 * border - 1, 4.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_rectangle(cr, m.left - 1.5, m.top - 1.5, m.width() + 3, m.height() + 3);
  cairo_set_source_rgb(cr, 0.02, 0.02, 0.02);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_save(cr);
  // paintMeterFace draws from its own (0, 0), so the origin moves to the window's corner; its
  // needle is shown at rest, position 0.
  cairo_translate(cr, m.left, m.top);
  paintMeterFace(cr, 0);
  cairo_restore(cr);
}

void paintVents(cairo_t* cr) {
  constexpr int slots = 14;
  constexpr double top = 194, height = 42, width = 6, pitch = 13.5;
  // The row is 14 * 13.5 less the gap after the last slot, 189 - 7.5 = 181.5 pixels, centred under
  // the meter.
  const double left = vuMeter.centreX() - (slots * pitch - (pitch - width)) / 2;
  for (int i = 0; i < slots; ++i) {
    const double x = left + i * pitch;
    roundedRect(cr, x, top, width, height, width / 2);
    cairo_pattern_t* inside = cairo_pattern_create_linear(x, 0, x + width, 0);
    cairo_pattern_add_color_stop_rgb(inside, 0, 0.015, 0.015, 0.02);
    cairo_pattern_add_color_stop_rgb(inside, 1, 0.07, 0.07, 0.08);
    cairo_set_source(cr, inside);
    cairo_fill(cr);
    cairo_pattern_destroy(inside);
    // The cut's lower and right walls catch the light.
    roundedRect(cr, x + 0.5, top + 0.5, width, height, width / 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // Drawn over the light outline, which is shifted by half a pixel, so the light shows just
    // along the lower and right edges.
    roundedRect(cr, x, top, width, height, width / 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_stroke(cr);
  }
}

// Angles run counter-clockwise from 3 o'clock as in Sweep, but y grows downwards, hence the minus:
// a quarter turn gives a point straight above the centre.
void polarPoint(const Rect& r, double angle, double radius, double& x, double& y) {
  x = r.centreX() + radius * std::cos(angle);
  y = r.centreY() - radius * std::sin(angle);
}

// The dark copy, shifted up and left, goes down first so that the light line reads as a groove.
// The line cap is left to the caller.
void tick(cairo_t* cr, const Rect& r, double angle, double r0, double r1, double width) {
  double x0, y0, x1, y1;
  polarPoint(r, angle, r0, x0, y0);
  polarPoint(r, angle, r1, x1, y1);
  cairo_set_line_width(cr, width);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  cairo_move_to(cr, x0 - 0.4, y0 - 0.5);
  cairo_line_to(cr, x1 - 0.4, y1 - 0.5);
  cairo_stroke(cr);
  setSource(cr, engraving);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

// A scale number beside the end of a knob's sweep: left of the low end,
// right of the high end.
void endNumber(cairo_t* cr, const Rect& r, double angle, const char* text, bool low) {
  double x, y;
  polarPoint(r, angle, labelRadius, x, y);
  const TextExtent e = measure(cr, text);
  // Works from the text's near edge, which stays 2 pixels clear of the point: a low number 20 wide
  // is centred 12 pixels to its left.
  const double cx = low ? x - 2 - e.width / 2 : x + 2 + e.width / 2;
  engrave(cr, text, cx, y + 1, engraving);
}

// A number just outside the scale at `angle`, clear of the ring in every direction.
void outerNumber(cairo_t* cr, const Rect& r, double angle, const char* text) {
  const TextExtent e = measure(cr, text);
  const double ux = std::cos(angle), uy = -std::sin(angle);
  // Adds the text box's half extent along the direction, so the box keeps at least 39 pixels from
  // the knob's centre at any angle. Straight up, with capitals 8 high, the text is centred at 39 +
  // 4 = 43.
  const double reach = labelRadius + 1 + std::abs(ux) * e.width / 2 + std::abs(uy) * e.capHeight / 2;
  engrave(cr, text, r.centreX() + ux * reach, r.centreY() + uy * reach, engraving);
}

// Continuous knobs get the same twenty intervals whatever their `steps`; the others get one tick
// per position, so 6 steps make seven ticks.
void paintKnobScale(cairo_t* cr, const KnobScale& k, bool continuous) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  if (continuous) {
    // Twenty intervals: long ticks at the ends and the centre, medium at tenths.
    for (int i = 0; i <= 20; ++i) {
      // i = 0, 10 and 20 get the long ticks, the other even values the medium ones, and odd values
      // the short ones.
      const double a = k.sweep.angle(i / 20.0);
      if (i % 10 == 0)
        tick(cr, k.rect, a, tickInner, tickMajor, 1.3);
      else if (i % 2 == 0)
        tick(cr, k.rect, a, tickInner, tickMinor, 1.0);
      else
        tick(cr, k.rect, a, tickInner, tickMinor - 1.5, 0.8);
    }
  } else {
    // The cast keeps the division from truncating; in integers every tick but the last would fall
    // on the start of the sweep.
    for (int i = 0; i <= k.steps; ++i) tick(cr, k.rect, k.sweep.angle(double(i) / k.steps), tickInner, tickMajor, 1.3);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // Must come before the numbers, since endNumber and outerNumber measure with the current font.
  useFont(cr, Face::SansBold, 11);
  if (k.low) endNumber(cr, k.rect, k.sweep.angle(0), k.low, true);
  if (k.high) endNumber(cr, k.rect, k.sweep.angle(1), k.high, false);
  if (k.centre) outerNumber(cr, k.rect, k.sweep.angle(0.5), k.centre);
}

// Sets the font on the context and hands back the letter spacing, which the caller must pass on to
// both measuring and drawing. A new style needs its own case, or the previous font stays in force.
void captionFont(cairo_t* cr, CaptionStyle style, double& tracking) {
  switch (style) {
    case CaptionStyle::Caption:
      useFont(cr, Face::SansBold, 13.5);
      tracking = 0.6;
      break;
    case CaptionStyle::Switch:
      useFont(cr, Face::SansBold, 12);
      tracking = 0.4;
      break;
    case CaptionStyle::Scale:
    case CaptionStyle::Mode:
      useFont(cr, Face::SansBold, 11);
      tracking = 0.2;
      break;
  }
}

void paintLampRecess(cairo_t* cr) {
  // A ring of radius 16 leaves a gap round the lamp's bezel, whose radius is 12.5; the faint light
  // copy, down and to the right, makes it look pressed in.
  cairo_arc(cr, limiterLamp.centreX(), limiterLamp.centreY(), 16, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_arc(cr, limiterLamp.centreX() + 0.5, limiterLamp.centreY() + 0.6, 16, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

}  // namespace

// Paints the whole panel at the target's scale; the caller owns the returned surface and must
// destroy it.
cairo_surface_t* drawPanel(const Target& t) {
  cairo_surface_t* surface = createLayerSurface(100, CAIRO_FORMAT_RGB24, t);
  cairo_t* cr = cairo_create(surface);
  // From here on coordinates are window pixels, the units of the layout tables; every helper below
  // depends on it.
  cairo_scale(cr, t.scale, t.scale);
  paintEdges(cr);
  paintScrew(cr, 16, 32, 0.3);
  paintScrew(cr, panelWidth - 16, 32, 1.1);
  paintScrew(cr, panelWidth - 16, 472, 0.7);
  paintScrew(cr, 16, 372, 1.4);
  paintNamePlate(cr);
  paintMeterWindow(cr);
  paintVents(cr);
  paintLampRecess(cr);

  for (int i = 0; i < static_cast<int>(sizeof knobScales / sizeof knobScales[0]); ++i)
    paintKnobScale(cr, knobScales[i], i != stereoModeKnob && i != oversamplingKnob);
  useFont(cr, Face::SansBold, 11);
  const KnobScale& factors = knobScales[oversamplingKnob];
  // Four marks at 0, 1/3, 2/3 and 1 of the sweep, matching the ticks that this knob's 3 steps
  // produce. A change in the number of factors has to reach this loop, the divisor, factorMarks
  // and `steps` together.
  for (int i = 0; i < 4; ++i) outerNumber(cr, factors.rect, factors.sweep.angle(i / 3.0), factorMarks[i]);

  for (const Caption& c : captions) {
    double tracking = 0;
    captionFont(cr, c.style, tracking);
    // The overlay uses the same centre and one-pixel lift, so switching language does not shift
    // the text's line.
    engrave(cr, c.russian, c.box.centreX(), c.box.centreY() - 1, engraving, tracking);
  }
  cairo_destroy(cr);
  return surface;
}

// Checks both languages of each caption, printing the ones that are too wide, and returns false if
// there were any. It goes on after a failure so that one run lists them all. The fonts must be
// loaded first, as main does.
bool captionsFit() {
  // Nothing is drawn here; one pixel is enough, as the context serves only to measure text. No
  // scale is set, so widths compare directly with the boxes.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  bool fit = true;
  for (const Caption& c : captions) {
    double tracking = 0;
    captionFont(cr, c.style, tracking);
    for (const char* text : {c.russian, c.english}) {
      // Leaves at least a pixel free on either side: the "ON" box, 210 - 176 = 34 wide, takes text
      // up to 32.
      if (measure(cr, text, tracking).width > c.box.width() - 2) {
        std::fprintf(stderr, "draw_artwork: \"%s\" does not fit its caption box\n", text);
        fit = false;
      }
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return fit;
}

// Frame 0 is empty (the panel's own Russian captions show), frame 1 the English plates.
cairo_surface_t* drawCaptionOverlay(const Target& t) {
  // The alpha channel lets the panel show through wherever no plate is painted.
  cairo_surface_t* surface = createStrip(CAIRO_FORMAT_ARGB32, panelWidth, panelHeight, 2, t);
  // When the target stops short of frame 1 there is nothing to paint, and no context exists yet
  // that would need destroying.
  if (t.end(2) < 2) return surface;
  cairo_t* cr = cairo_create(surface);
  // No save and restore around this: frame 1 is the only one painted, so the origin is set just
  // once.
  frameOrigin(cr, t, 1, panelHeight);
  for (const Caption& c : captions) {
    const Rect& b = c.box;
    // A black anodised label strip with a lit upper edge.
    roundedRect(cr, b.left, b.top, b.width(), b.height(), 2);
    cairo_pattern_t* strip = cairo_pattern_create_linear(0, b.top, 0, b.bottom);
    cairo_pattern_add_color_stop_rgb(strip, 0, 0.16, 0.16, 0.17);
    cairo_pattern_add_color_stop_rgb(strip, 1, 0.09, 0.09, 0.10);
    cairo_set_source(cr, strip);
    cairo_fill(cr);
    cairo_pattern_destroy(strip);
    // Half a pixel in on every side keeps the one-pixel outline within the box, so the plate does
    // not spill onto its surroundings.
    roundedRect(cr, b.left + 0.5, b.top + 0.5, b.width() - 1, b.height() - 1, 1.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.13);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    double tracking = 0;
    captionFont(cr, c.style, tracking);
    setSource(cr, engraving);
    // Plain text rather than engrave, as these letters sit on a plate and not in the metal.
    showCentred(cr, c.english, b.centreX(), b.centreY() - 1, tracking);
  }
  cairo_destroy(cr);
  return surface;
}

}  // namespace artwork
