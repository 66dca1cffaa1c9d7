/*
 * Draws the levels of an input and an output signal as a PNG or SVG picture, or writes them as a
 * table. The path's extension picks the format; for a picture, one Painter stacks a title, a
 * legend, two level panels and a change panel over a common time axis on a cairo surface. Level
 * windows are first reduced to a minimum and maximum per pixel column, which then become bands and
 * lines. Each part takes its y from the one above, and the drawing methods share the cairo
 * context's font, dash and clip, so their order matters. Errors reach the caller as Failure.
 */
#include "plot.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "failure.h"
#include "level_windows.h"
#include "plugin.h"

namespace render {

namespace {

struct Colour {
    double r, g, b;
};

// From the Okabe-Ito set, whose colours stay apart for the common kinds of colour
// blindness; input and output are blue against vermillion.
constexpr Colour kInput{0.000, 0.447, 0.698};
constexpr Colour kOutput{0.835, 0.369, 0.000};
// Indexed by channel: 0 for left or mid, 1 for right or side.
constexpr Colour kChange[2] = {{0.000, 0.000, 0.000}, {0.800, 0.475, 0.655}};
constexpr Colour kInk{0.15, 0.15, 0.15};
constexpr Colour kGrid{0.87, 0.87, 0.87};
// Translucent, because the output band is filled over the input band and both have to stay
// visible.
constexpr double kBandAlpha = 0.28;
constexpr double kEdgeAlpha = 0.6;

constexpr double kLevelFloor = -60;  // dBFS at the bottom of the level panels
// Upper limit for levelTop(). The change panel uses twice this value, 48 dB, as its limit in both
// directions.
constexpr double kLevelCeiling = 24;
// At a font size of 13 this asks for 23.4 pixels between tick lines.
constexpr double kMinimumTickSpacing = 1.8;  // in font sizes

struct Rect {
    double x, y, w, h;
};

// The dB range of a panel, drawn top to bottom.
struct Scale {
    double low, high;
    // Values outside the range, infinities included, land on the panel's edge instead of beyond
    // it. `high` has to be above `low`. On a scale from -60 to +6 in a panel at y 100 and 330
    // high, -18 dB gives 100 + 330 * 24 / 66 = 220.
    double y(const Rect& panel, double db) const {
        const double clamped = std::clamp(db, low, high);
        return panel.y + panel.h * (high - clamped) / (high - low);
    }
};

// The minimum and maximum of one series over the windows that fall into a pixel column.
struct Column {
    // `low` and `high` mean something only when this is set; a column without data leaves a gap in
    // the curve.
    bool has = false;
    double low = 0, high = 0;
};

// Reduces the windows to one Column per pixel, where `value(w)` gives window w in dB. `pixels`,
// `seconds` and `secondsPerWindow` must be above zero. Columns past the last window stay empty, as
// when one signal is shorter than the other.
template <typename Value>
std::vector<Column> columnsOf(size_t windows, int pixels, double secondsPerWindow, double seconds, Value value) {
    std::vector<Column> columns(static_cast<size_t>(pixels));
    for (int c = 0; c < pixels; ++c) {
        const double start = seconds * c / pixels / secondsPerWindow;
        const double end = seconds * (c + 1) / pixels / secondsPerWindow;
        // Rounding outwards gives a window that straddles two columns to both, so no peak falls
        // between them. With 10 s over 1000 pixels and windows of 0.05 s, column 7 spans windows
        // 1.4 to 1.6 and takes window 1; neighbouring columns repeat that window, which draws it
        // as a level stretch.
        const auto first = static_cast<size_t>(std::floor(start));
        const size_t last = std::max(first + 1, static_cast<size_t>(std::ceil(end)));
        Column& column = columns[static_cast<size_t>(c)];
        for (size_t w = first; w < last && w < windows; ++w) {
            const double db = value(w);
            // NaN stands for no value and must not reach min and max. An infinite level is kept,
            // and Scale::y later pins it to the panel's edge.
            if (std::isnan(db)) continue;
            column.low = column.has ? std::min(column.low, db) : db;
            column.high = column.has ? std::max(column.high, db) : db;
            column.has = true;
        }
    }
    return columns;
}

// Returns the first step whose tick lines are at least `minimumPixels` apart, so `steps` must be
// in rising order; if none is wide enough, the last one serves. For a range of 60 dB on 200 pixels
// with a minimum of 23.4, a step of 6 gives 20 pixels and is passed over, and 12 gives 40 and is
// chosen.
double niceStep(double range, double pixels, double minimumPixels, std::initializer_list<double> steps) {
    double chosen = *(steps.end() - 1);
    for (const double step : steps) {
        if (pixels * step / range >= minimumPixels) {
            chosen = step;
            break;
        }
    }
    return chosen;
}

// Whole multiples of `step` from `low` to `high`, counted rather than summed so that
// no rounding builds up.
std::vector<double> ticks(double low, double high, double step) {
    // The small tolerance keeps a tick at either end that rounding would push just outside. From
    // -60 to 6 with step 12, k runs from -5 to 0 and gives -60, -48, -36, -24, -12 and 0.
    std::vector<double> values;
    for (long k = std::lround(std::ceil(low / step - 1e-9)); k * step <= high + 1e-9 * step; ++k) {
        values.push_back(k * step);
    }
    return values;
}

// In minutes mode the time is rounded to whole seconds, so 95 becomes "1:35"; the steps offered
// for that mode are whole seconds too. Otherwise the decimals follow the step: 0.005 needs three,
// 0.05 two, 0.5 one, and 1 or more none.
std::string timeLabel(double seconds, double step, bool minutes) {
    char text[32];
    if (minutes) {
        const long whole = std::lround(seconds);
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    } else {
        const int decimals = step < 0.01 ? 3 : step < 0.1 ? 2 : step < 1 ? 1 : 0;
        std::snprintf(text, sizeof text, "%.*f", decimals, seconds);
    }
    return text;
}

// Whole values print without a decimal and others with one: "+6", "-4.5". Zero loses the sign that
// the format would give it.
std::string decibelLabel(double db) {
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(db - std::round(db)) < 1e-9 ? "%+.0f" : "%+.1f", db);
    return std::strcmp(text, "+0") == 0 || std::strcmp(text, "-0") == 0 ? "0" : text;
}

// Paints one plot on a context it borrows. It keeps references to the levels and the info, so both
// must outlive it.
class Painter {
public:
    Painter(cairo_t* context, const PlotLevels& levels, const PlotInfo& info)
        : cr(context), levels(levels), info(info) {
        // The font size is the unit for margins, gaps and tick spacing, so the layout scales with
        // it. An image of 2400 by 1200 gets 26; one of 600 by 600 would get 6.5 and is raised to
        // 9.
        font = std::clamp(13.0 * std::min(info.width / 1200.0, info.height / 600.0), 9.0, 32.0);
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, font);
        // At least one window long, because x() and columnsOf() divide by quantities that come
        // from this.
        seconds = std::max(info.seconds, secondsPerWindow());
        minutes = seconds > 120;
    }

    // The background comes first since it covers the whole image. The title and legend follow,
    // because their wrapped height decides how much is left for the panels.
    void draw() {
        colour({1, 1, 1});
        cairo_paint(cr);
        double y = title();
        y = legend(y + 0.4 * font);

        const double left = 5.2 * font, right = 1.4 * font, bottom = 3.2 * font, gap = 1.3 * font;
        // The three panels share this height as 0.36, 0.36 and 0.28. The lower limits here and on
        // the width keep the sizes positive when the image is too small for its margins.
        const double available = std::max(3.0, info.height - y - bottom - 2 * gap);
        const double width = std::max(1.0, info.width - left - right);
        // Must be set before a panel is drawn: it is both the number of columns and the divisor in
        // columnX().
        pixels = std::max(1, static_cast<int>(std::lround(width)));
        const Rect first{left, y, width, 0.36 * available};
        const Rect second{left, first.y + first.h + gap, width, 0.36 * available};
        const Rect change{left, second.y + second.h + gap, width, 0.28 * available};

        const Scale levelScale{kLevelFloor, levelTop()};
        const bool ms = levels.input.midSide();
        levelPanel(first, levelScale, 0, ms ? "mid" : "left");
        levelPanel(second, levelScale, 1, ms ? "side" : "right");
        changePanel(change);
        timeAxis(change);
    }

private:
    double secondsPerWindow() const {
        return static_cast<double>(levels.input.framesPerWindow()) / levels.input.rate();
    }

    void colour(const Colour& c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

    // Measures with the font currently set on the context, so select the face and size first. The
    // advance is used rather than the inked width, so that spaces count.
    double textWidth(const std::string& text) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        return extents.x_advance;
    }

    // `align` 0 puts the text's left edge at x, 0.5 its middle, 1 its right edge.
    void text(const std::string& text, double x, double baseline, double align = 0) {
        cairo_move_to(cr, x - align * textWidth(text), baseline);
        cairo_show_text(cr, text.c_str());
    }

    double x(const Rect& panel, double time) const { return panel.x + panel.w * time / seconds; }

    // The subject in bold, then the settings wrapped over up to three lines.
    double title() {
        const double margin = 1.2 * font;
        const double maxWidth = info.width - 2 * margin;
        double baseline = 1.6 * font;
        colour(kInk);
        // Bold is set before fitted() runs, so the subject is measured as it will be drawn. The
        // normal face and size are restored afterwards, as the settings, legend and panels rely on
        // them.
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, font * 1.15);
        text(fitted(info.subject, maxWidth), margin, baseline);
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, font);

        std::vector<std::string> lines;
        std::string line;
        for (size_t i = 0; i < info.settings.size(); ++i) {
            const std::string piece = info.settings[i] + (i + 1 < info.settings.size() ? ";" : "");
            const std::string longer = line.empty() ? piece : line + "  " + piece;
            // A piece that is too wide by itself still gets a line of its own, since an empty line
            // accepts anything; fitted() shortens it when it is drawn.
            if (!line.empty() && textWidth(longer) > maxWidth) {
                lines.push_back(line);
                line = piece;
            } else {
                line = longer;
            }
        }
        if (!line.empty()) lines.push_back(line);
        constexpr size_t kMaxLines = 3;
        if (lines.size() > kMaxLines) {
            lines.resize(kMaxLines);
            // The mark for dropped lines may push this line past the width, in which case fitted()
            // cuts it again below.
            lines.back() += " ...";
        }
        for (const std::string& settingsLine : lines) {
            baseline += 1.35 * font;
            text(fitted(settingsLine, maxWidth), margin, baseline);
        }
        return baseline + 0.5 * font;
    }

    // Shortened with "..." where it would not fit.
    std::string fitted(std::string line, double maxWidth) {
        if (textWidth(line) <= maxWidth) return line;
        while (!line.empty() && textWidth(line + "...") > maxWidth) line.pop_back();
        // When even the dots are too wide, the line has been emptied and the dots are returned all
        // the same.
        return line + "...";
    }

    enum class Swatch { band, line, dashed };

    // Lays the entries out from left to right, wrapping as needed, and returns the y where the
    // first panel may start.
    double legend(double top) {
        struct Entry {
            Swatch swatch;
            Colour colour;
            std::string label;
        };
        const bool ms = levels.input.midSide();
        std::vector<Entry> entries = {
            {Swatch::band, kInput, "input peak"},    {Swatch::line, kInput, "input RMS"},
            {Swatch::band, kOutput, "output peak"},  {Swatch::line, kOutput, "output RMS"},
        };
        if (std::isfinite(info.threshold)) {
            entries.push_back({Swatch::dashed, kInk, "threshold " + decibelLabel(info.threshold) + " dBFS"});
        }
        entries.push_back({Swatch::line, kChange[0], ms ? "change mid" : "change left"});
        entries.push_back({Swatch::line, kChange[1], ms ? "change side" : "change right"});

        const double swatch = 1.8 * font, margin = 1.2 * font;
        double x = margin, baseline = top + font;
        for (const Entry& entry : entries) {
            const double width = swatch + 0.4 * font + textWidth(entry.label) + 1.4 * font;
            // The first entry in a row stays there however wide it is; moving it down would gain
            // no room.
            if (x > margin && x + width > info.width - margin) {
                x = margin;
                baseline += 1.4 * font;
            }
            const double middle = baseline - 0.35 * font;
            if (entry.swatch == Swatch::band) {
                colour(entry.colour, kBandAlpha);
                cairo_rectangle(cr, x, middle - 0.4 * font, swatch, 0.8 * font);
                cairo_fill(cr);
            } else {
                colour(entry.colour);
                cairo_set_line_width(cr, std::max(1.0, font / 8));
                if (entry.swatch == Swatch::dashed) dash();
                cairo_move_to(cr, x, middle);
                cairo_line_to(cr, x + swatch, middle);
                cairo_stroke(cr);
                // The dash pattern stays on the context until it is cleared, and would otherwise
                // break up the grid lines and curves drawn later.
                cairo_set_dash(cr, nullptr, 0, 0);
            }
            colour(kInk);
            text(entry.label, x + swatch + 0.4 * font, baseline);
            x += width;
        }
        return baseline + 0.6 * font;
    }

    void dash() {
        const double pattern[2] = {0.5 * font, 0.35 * font};
        cairo_set_dash(cr, pattern, 2, 0);
    }

    // Up to the next 6 dB above the loudest peak, from 0 to +24 dBFS.
    double levelTop() const {
        // A peak of +1.2 dB gives a top of +6. With no windows this stays at minus infinity, and
        // the clamp turns that into 0, so the scale still has a height above its floor.
        double loudest = -std::numeric_limits<double>::infinity();
        for (const LevelWindows* side : {&levels.input, &levels.output}) {
            for (int c = 0; c < 2; ++c) {
                for (size_t w = 0; w < side->count(); ++w) loudest = std::max(loudest, decibelsOf(side->peak(c, w)));
            }
        }
        return std::clamp(std::ceil(loudest / 6) * 6, 0.0, kLevelCeiling);
    }

    // Runs before clip(), because the dB labels stand to the left of the panel and would be cut
    // off.
    void grid(const Rect& panel, const Scale& scale, double step) {
        colour({1, 1, 1});
        cairo_rectangle(cr, panel.x, panel.y, panel.w, panel.h);
        cairo_fill(cr);
        colour(kGrid);
        cairo_set_line_width(cr, 1);
        for (const double db : ticks(scale.low, scale.high, step)) {
            // A line one unit wide covers exactly one pixel row when centred on a half coordinate;
            // on a whole one it would blur over two rows.
            const double y = std::round(scale.y(panel, db)) + 0.5;
            cairo_move_to(cr, panel.x, y);
            cairo_line_to(cr, panel.x + panel.w, y);
        }
        const double timeStep = this->timeStep(panel);
        for (const double t : ticks(0, seconds, timeStep)) {
            const double x = std::round(this->x(panel, t)) + 0.5;
            cairo_move_to(cr, x, panel.y);
            cairo_line_to(cr, x, panel.y + panel.h);
        }
        cairo_stroke(cr);

        colour(kInk);
        for (const double db : ticks(scale.low, scale.high, step)) {
            text(decibelLabel(db), panel.x - 0.4 * font, scale.y(panel, db) + 0.35 * font, 1);
        }
    }

    double decibelStep(const Rect& panel, const Scale& scale) const {
        return niceStep(scale.high - scale.low, panel.h, kMinimumTickSpacing * font, {0.5, 1, 2, 3, 6, 12, 24, 48});
    }

    // Depends on the panel only through its width, which the three panels share, so their vertical
    // lines and the axis labels agree.
    double timeStep(const Rect& panel) const {
        const double minimum = 5.5 * font;
        if (minutes) {
            return niceStep(seconds, panel.w, minimum,
                            {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 14400});
        }
        return niceStep(seconds, panel.w, minimum,
                        {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60});
    }

    void finishPanel(const Rect& panel, const std::string& fullCaption, const std::string& unit) {
        const std::string caption = fitted(fullCaption, panel.w - 1.2 * font);
        // Ends the clip set by clip(). The frame and the unit reach outside the panel, and the
        // next panel would be cut away entirely if the clip stayed.
        cairo_reset_clip(cr);
        colour(kInk);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, std::round(panel.x) + 0.5, std::round(panel.y) + 0.5, std::round(panel.w),
                        std::round(panel.h));
        cairo_stroke(cr);

        const double width = textWidth(caption);
        // A nearly opaque backing keeps the caption readable where curves pass behind it.
        colour({1, 1, 1}, 0.85);
        cairo_rectangle(cr, panel.x + 1, panel.y + 1, width + 0.8 * font, 1.3 * font);
        cairo_fill(cr);
        colour(kInk);
        text(caption, panel.x + 0.4 * font, panel.y + font);

        // The rotation is confined between save and restore; left in place, it would turn
        // everything drawn afterwards.
        cairo_save(cr);
        cairo_translate(cr, panel.x - 3.9 * font, panel.y + panel.h / 2);
        cairo_rotate(cr, -M_PI / 2);
        text(unit, 0, 0, 0.5);
        cairo_restore(cr);
    }

    // cairo intersects a new clip with the current one, so each call has to be followed by
    // finishPanel() before the next panel begins.
    void clip(const Rect& panel) {
        cairo_rectangle(cr, panel.x, panel.y, panel.w, panel.h);
        cairo_clip(cr);
    }

    // The middle of the column, half a pixel in from its left edge when the panel is as wide as
    // its column count.
    double columnX(const Rect& panel, size_t column) const {
        return panel.x + panel.w * (static_cast<double>(column) + 0.5) / pixels;
    }

    // Each column as a stroke from its minimum to its maximum, the columns joined, so
    // that a single window draws a line and a busy column its whole spread.
    void spread(const Rect& panel, const Scale& scale, const std::vector<Column>& columns, const Colour& c,
                double widthFactor = 1, double alpha = 1) {
        colour(c, alpha);
        cairo_set_line_width(cr, widthFactor * std::max(1.0, font / 9));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Round caps draw a lone window, a segment of no length, as a dot.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        bool drawing = false;
        for (size_t i = 0; i < columns.size(); ++i) {
            // Ending the run here makes the next filled column start with a move, so no line
            // bridges a stretch without data.
            if (!columns[i].has) {
                drawing = false;
                continue;
            }
            const double x = columnX(panel, i);
            const double high = scale.y(panel, columns[i].high), low = scale.y(panel, columns[i].low);
            if (drawing) {
                cairo_line_to(cr, x, high);
            } else {
                cairo_move_to(cr, x, high);
                drawing = true;
            }
            cairo_line_to(cr, x, low);
        }
        // All runs are stroked as one path, so where a translucent stroke crosses itself it
        // doesn't turn darker.
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    }

    // The band from the lowest RMS to the highest peak of every column, its upper edge
    // stroked so that a lone peak shows as well as a wide one.
    void band(const Rect& panel, const Scale& scale, const std::vector<Column>& peak,
              const std::vector<Column>& rms, const Colour& c) {
        colour(c, kBandAlpha);
        size_t i = 0;
        while (i < peak.size()) {
            if (!peak[i].has || !rms[i].has) {
                ++i;
                continue;
            }
            // Each run of columns with both values becomes one closed outline: along the peaks
            // from left to right, then back along the RMS lows.
            const size_t start = i;
            while (i < peak.size() && peak[i].has && rms[i].has) ++i;
            // A lone column still gets a pixel of width.
            const double widen = i - start == 1 ? 0.5 : 0;
            cairo_move_to(cr, columnX(panel, start) - widen, scale.y(panel, peak[start].high));
            for (size_t j = start; j < i; ++j) cairo_line_to(cr, columnX(panel, j), scale.y(panel, peak[j].high));
            cairo_line_to(cr, columnX(panel, i - 1) + widen, scale.y(panel, peak[i - 1].high));
            cairo_line_to(cr, columnX(panel, i - 1) + widen, scale.y(panel, rms[i - 1].low));
            // The decrement sits in the condition so that the unsigned index can reach `start`
            // even when that is 0.
            for (size_t j = i; j-- > start;) cairo_line_to(cr, columnX(panel, j), scale.y(panel, rms[j].low));
            cairo_line_to(cr, columnX(panel, start) - widen, scale.y(panel, rms[start].low));
            cairo_close_path(cr);
        }
        cairo_fill(cr);

        std::vector<Column> edge(peak.size());
        for (size_t j = 0; j < peak.size(); ++j) {
            // Setting both ends to the peak's maximum makes spread() draw a plain line along the
            // top of the band. Columns without RMS stay blank, as they do in the band.
            if (rms[j].has) edge[j] = {peak[j].has, peak[j].high, peak[j].high};
        }
        spread(panel, scale, edge, c, 0.7, kEdgeAlpha);
    }

    void levelPanel(const Rect& panel, const Scale& scale, int channel, const char* name) {
        grid(panel, scale, decibelStep(panel, scale));
        clip(panel);
        struct Series {
            const LevelWindows* side;
            Colour colour;
            std::vector<Column> peak, rms;
        };
        Series series[2] = {{&levels.input, kInput, {}, {}}, {&levels.output, kOutput, {}, {}}};
        for (Series& s : series) {
            const LevelWindows& side = *s.side;
            s.peak = columnsOf(side.count(), pixels, secondsPerWindow(), seconds,
                               [&](size_t w) { return decibelsOf(side.peak(channel, w)); });
            s.rms = columnsOf(side.count(), pixels, secondsPerWindow(), seconds,
                              [&](size_t w) { return decibelsOf(side.rms(channel, w)); });
            band(panel, scale, s.peak, s.rms, s.colour);
        }
        // A second pass, after both bands, so that the output band doesn't cover the input's RMS
        // line.
        for (const Series& s : series) spread(panel, scale, s.rms, s.colour);
        if (std::isfinite(info.threshold)) {
            colour(kInk);
            cairo_set_line_width(cr, std::max(1.0, font / 9));
            dash();
            // A threshold outside the scale is drawn at the panel's edge, because Scale::y clamps
            // it.
            const double y = scale.y(panel, info.threshold);
            cairo_move_to(cr, panel.x, y);
            cairo_line_to(cr, panel.x + panel.w, y);
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
        }
        finishPanel(panel, name, "dBFS");
    }

    void changePanel(const Rect& panel) {
        std::vector<Column> columns[2];
        // Starting from 3 dB either way keeps zero inside the panel and stops tiny changes from
        // filling its height.
        double low = -3, high = 3;
        for (int c = 0; c < 2; ++c) {
            columns[c] = columnsOf(std::max(levels.input.count(), levels.output.count()), pixels,
                                   secondsPerWindow(), seconds, [&](size_t w) { return levelChange(levels, c, w); });
            for (const Column& column : columns[c]) {
                if (!column.has) continue;
                // An infinite change would leave no usable range, so it doesn't widen the scale;
                // it is still drawn, clamped to the edge.
                if (std::isfinite(column.low)) low = std::min(low, column.low);
                if (std::isfinite(column.high)) high = std::max(high, column.high);
            }
        }
        low = std::max(low, -kLevelCeiling * 2);
        high = std::min(high, kLevelCeiling * 2);
        // The range grows out to whole steps, so the step is chosen on the grown range.
        double step = 48;
        // For -3 to +4 dB on 100 pixels at font size 13, a step of 1 spans 7 dB and leaves 14.3
        // pixels per step, too few. A step of 2 grows the range to -4 to +4, leaves 25 and is
        // taken. If no candidate fits, 48 remains.
        for (const double candidate : {0.5, 1.0, 2.0, 3.0, 6.0, 12.0, 24.0}) {
            const double range = (std::ceil(high / candidate) - std::floor(low / candidate)) * candidate;
            if (panel.h * candidate / range >= kMinimumTickSpacing * font) {
                step = candidate;
                break;
            }
        }
        const Scale scale{std::floor(low / step) * step, std::ceil(high / step) * step};
        grid(panel, scale, step);
        clip(panel);
        colour(kInk);
        cairo_set_line_width(cr, std::max(1.0, font / 10));
        const double zero = std::round(scale.y(panel, 0)) + 0.5;
        cairo_move_to(cr, panel.x, zero);
        cairo_line_to(cr, panel.x + panel.w, zero);
        cairo_stroke(cr);
        // Left under right and wider, so that both show where they agree.
        for (int c = 0; c < 2; ++c) spread(panel, scale, columns[c], kChange[c], c == 0 ? 2.2 : 1);
        finishPanel(panel, "level change: output RMS - input RMS (blank where the input is below -60 dBFS)", "dB");
    }

    void timeAxis(const Rect& panel) {
        colour(kInk);
        const double step = timeStep(panel);
        for (const double t : ticks(0, seconds, step)) {
            const double x = this->x(panel, t);
            // The label at zero starts at the panel's left edge, and one near the image's right
            // edge ends at its tick, so that it isn't cut off there.
            const double align = t == 0 ? 0 : x + 2 * font > info.width ? 1 : 0.5;
            text(timeLabel(t, step, minutes), x, panel.y + panel.h + 1.2 * font, align);
        }
        text(minutes ? "time (minutes:seconds)" : "time (s)", panel.x + panel.w / 2,
             panel.y + panel.h + 2.6 * font, 0.5);
    }

    cairo_t* cr;
    const PlotLevels& levels;
    const PlotInfo& info;
    double font = 13;
    double seconds = 0;
    bool minutes = false;
    // Replaced in draw() by the panel width rounded to whole pixels.
    int pixels = 1;
};

// A dot in a folder name doesn't count: "a.b/plot" has no extension, while "out/Plot.PNG" gives
// "png".
std::string lowerExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// "plot.png" gives ".", "/plot.png" gives "/" and "out/plot.png" gives "out".
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

Failure cannotWrite(const std::string& path, const std::string& why) {
    return Failure("cannot write the plot '" + path + "': " + why);
}

// cairo returns an object in an error state rather than null, and the error sticks to it, so the
// status can be checked after several calls instead of after each one.
void drawAndSave(const std::string& path, PlotFormat format, const PlotLevels& levels, const PlotInfo& info) {
    cairo_surface_t* surface = format == PlotFormat::svg
                                   ? cairo_svg_surface_create(path.c_str(), info.width, info.height)
                                   : cairo_image_surface_create(CAIRO_FORMAT_RGB24, info.width, info.height);
    if (format == PlotFormat::svg) cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) Painter(cr, levels, info).draw();
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Only the image surface needs this explicit write; the SVG surface was tied to the path when
    // it was created.
    if (status == CAIRO_STATUS_SUCCESS && format == PlotFormat::png) {
        status = cairo_surface_write_to_png(surface, path.c_str());
    }
    // Finishing writes out what the SVG surface still holds, so its status has to be read after
    // this and before the surface is destroyed.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw cannotWrite(path, cairo_status_to_string(status));
}

void writeTable(const std::string& path, const PlotLevels& levels) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) throw cannotWrite(path, std::strerror(errno));
    const bool written = writeLevelTable(out, levels);
    // Saved because fclose() may overwrite errno. Closing can itself fail when buffered data is
    // flushed, so its result counts as a write error too.
    const int error = errno;
    if (std::fclose(out) != 0 || !written) throw cannotWrite(path, std::strerror(written ? errno : error));
}

}  // namespace

// Checks the path without creating or changing anything, and returns the format that its extension
// names, in upper or lower case.
PlotFormat checkPlotPath(const std::string& path) {
    const std::string extension = lowerExtension(path);
    PlotFormat format;
    if (extension == "png") {
        format = PlotFormat::png;
    } else if (extension == "svg") {
        format = PlotFormat::svg;
    } else if (extension == "csv") {
        format = PlotFormat::table;
    } else {
        throw cannotWrite(path, "the name must end in .png, .svg or .csv");
    }
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) throw cannotWrite(path, "it is a folder");
        if (access(path.c_str(), W_OK) != 0) throw cannotWrite(path, std::strerror(errno));
        return format;
    }
    // Only a missing path goes on to the folder check. ENOENT also covers a missing folder, which
    // gets its own message below.
    if (errno != ENOENT) throw cannotWrite(path, std::strerror(errno));
    const std::string folder = folderOf(path);
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        throw cannotWrite(path, "the folder '" + folder + "' does not exist");
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        throw cannotWrite(path, "the folder '" + folder + "' is not writable (" + std::strerror(errno) + ")");
    }
    return format;
}

// pelta-render knows no plug-in by name: any plug-in with a parameter called "Thresh."
// (Pelta's threshold) whose display text is a number gets that number as a threshold
// line in dBFS.
double displayedThreshold(Plugin& plugin) {
    // The name must match exactly. A match whose text isn't a plain number is passed over and the
    // search goes on.
    for (int32_t i = 0; i < plugin.numParams(); ++i) {
        if (plugin.parameterName(i) != "Thresh.") continue;
        const std::string shown = plugin.parameterDisplay(i);
        char* end = nullptr;
        const double value = std::strtod(shown.c_str(), &end);
        while (end != nullptr && *end == ' ') ++end;
        // Only spaces may follow the number, so "-18.0 " counts and "-18.0 dB" doesn't. strtod
        // also accepts "inf" and "nan", which the last test rejects.
        if (end != shown.c_str() && *end == '\0' && std::isfinite(value)) return value;
    }
    // Painter tests the threshold with isfinite(), so a NaN there leaves out both the line and its
    // legend entry.
    return std::numeric_limits<double>::quiet_NaN();
}

void writePlot(const std::string& path, const PlotLevels& levels, const PlotInfo& info) {
    // Stays outside the try block, so a path that is refused here never reaches the removal below.
    const PlotFormat format = checkPlotPath(path);
    try {
        if (format == PlotFormat::table) {
            writeTable(path, levels);
        } else {
            drawAndSave(path, format, levels, info);
        }
    } catch (const Failure&) {
        // Only a file of our own making goes; a device or a link stays.
        struct stat status {};
        // lstat looks at the link itself, where stat would report the regular file behind it and
        // the link would be removed.
        if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) std::remove(path.c_str());
        throw;
    }
}

}  // namespace render
