// The draw context on cairo: an image surface over the offscreen pixels, bitmaps
// composited with OVER, text through cairo's font selection (fontconfig).
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "offscreen/offscreen_image.h"

namespace toolkit {

namespace {

struct FontFace {
    const char* family;
    double size;
    cairo_font_weight_t weight;
};

// Arial drawn with its metric-compatible free face: 6 is Arial 9, the caption
// fonts bold.
FontFace fontFace(CFontId font) {
    // A font number without its own case gets the regular 9-pixel face, so an unknown id still
    // draws text.
    switch (font) {
    case kCaptionFont:
        return {"Liberation Sans", 13.5, CAIRO_FONT_WEIGHT_BOLD};
    case kSwitchCaptionFont:
        return {"Liberation Sans", 12.0, CAIRO_FONT_WEIGHT_BOLD};
    default:
        return {"Liberation Sans", 9.0, CAIRO_FONT_WEIGHT_NORMAL};
    }
}

void setColor(cairo_t* cr, const CColor& c) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// Takes window-pixel coordinates and draws in image pixels. Rectangles pass through toImage, which
// rounds each edge separately so that neighbours still meet: at scale 1.5, edges 1 and 3 become 2
// and 5, and a rectangle starting at 3 also starts at 5. Each drawing method restores the cairo
// state it changed; only the clip from setClipRect carries over between calls.
class CairoDrawContext final : public CDrawContext {
public:
    // Takes over the caller's surface reference, which the destructor releases. A failed
    // cairo_create still returns a context, with an error status, so ok() must be asked before
    // use.
    CairoDrawContext(cairo_surface_t* surface, int32_t width, int32_t height, double scale)
        : surface(surface), cr(cairo_create(surface)), bounds(0, 0, width, height), scale(scale) {}
    ~CairoDrawContext() override {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    CairoDrawContext(const CairoDrawContext&) = delete;
    CairoDrawContext& operator=(const CairoDrawContext&) = delete;

    bool ok() const { return cairo_status(cr) == CAIRO_STATUS_SUCCESS; }

    double getScale() const override { return scale; }

    void drawImage(const uint32_t* pixels, int32_t width, int32_t height, const CRect& dest,
                   const CPoint& source) override {
        if (!pixels || width <= 0 || height <= 0 || dest.isEmpty()) return;
        // cairo only reads a source surface.
        auto* bytes = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels));
        // The surface wraps the caller's pixels without copying them, so they must stay alive
        // until the surface is destroyed below. Rows are tightly packed, four bytes a pixel.
        cairo_surface_t* image =
            cairo_image_surface_create_for_data(bytes, CAIRO_FORMAT_ARGB32, width, height, width * 4);
        const CRect to = toImage(dest, scale);
        const CPoint from(toImage(source.x, scale), toImage(source.y, scale));
        cairo_save(cr);
        cairo_rectangle(cr, to.left, to.top, to.width(), to.height());
        cairo_clip(cr);
        // Places the bitmap's origin so that its pixel at from lands on the destination's corner.
        // At scale 2, dest.top 20 and source.y 30 give 40 - 60 = -20, so bitmap row 60 appears at
        // image row 40. Where the bitmap ends short of dest, the image is left as it was.
        cairo_set_source_surface(cr, image, to.left - from.x, to.top - from.y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(image);
        // OffscreenImage reads the pixel memory directly, so pending drawing must reach it before
        // this returns.
        cairo_surface_flush(surface);
    }

    void fillRect(const CRect& area, const CColor& color) override {
        const CRect rect = toImage(area, scale);
        cairo_save(cr);
        // At alpha 0, OVER leaves the image unchanged where SOURCE would erase it; an opaque
        // colour simply replaces what is there.
        cairo_set_operator(cr, color.alpha == 255 ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
        setColor(cr, color);
        cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_surface_flush(surface);
    }

    void frameRect(const CRect& area, const CColor& color) override {
        if (area.isEmpty() || color.alpha == 0) return;
        const CRect rect = toImage(area, scale);
        // A line of one window pixel, whole image pixels wide.
        const double line = std::max(1L, std::lround(scale));
        cairo_save(cr);
        setColor(cr, color);
        cairo_set_line_width(cr, line);
        // A stroke is centred on its path, so the path is inset by half a line to keep the frame
        // inside the area. With a line of 1, edges 0 and 10 give a path from 0.5 to 9.5, filling
        // pixels 0 and 9 exactly.
        cairo_rectangle(cr, rect.left + line / 2, rect.top + line / 2, rect.width() - line, rect.height() - line);
        cairo_stroke(cr);
        cairo_restore(cr);
        cairo_surface_flush(surface);
    }

    void drawString(const char* text, const CRect& rect, CHoriTxtAlign align, CFontId font,
                    const CColor& color) override {
        if (!text || !*text || rect.isEmpty()) return;
        const FontFace face = fontFace(font);
        const CRect clip = toImage(rect, scale);
        cairo_save(cr);
        // Clip before scaling: these coordinates are already image pixels and would otherwise be
        // scaled twice. The clip narrows the one set by setClipRect.
        cairo_rectangle(cr, clip.left, clip.top, clip.width(), clip.height());
        cairo_clip(cr);
        // The glyphs are laid out in window pixels and drawn at the image's resolution.
        cairo_scale(cr, scale, scale);
        cairo_select_font_face(cr, face.family, CAIRO_FONT_SLANT_NORMAL, face.weight);
        cairo_set_font_size(cr, face.size);
        cairo_font_extents_t fontExtents;
        cairo_font_extents(cr, &fontExtents);
        cairo_text_extents_t textExtents;
        cairo_text_extents(cr, text, &textExtents);
        double x = rect.left;
        if (align == kCenterText)
            x = rect.left + (rect.width() - textExtents.x_advance) / 2;
        else if (align == kRightText)
            x = rect.right - textExtents.x_advance;
        // cairo places text by its baseline. With height 20, ascent 9 and descent 3, it lies (20 -
        // 12) / 2 + 9 = 13 below the top, whatever letters the text holds.
        const double baseline =
            rect.top + (rect.height() - (fontExtents.ascent + fontExtents.descent)) / 2 + fontExtents.ascent;
        setColor(cr, color);
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, text);
        cairo_restore(cr);
        cairo_surface_flush(surface);
    }

    void setClipRect(const CRect& rect) override {
        const CRect clip = toImage(rect, scale).intersection(bounds);
        // cairo_clip can only shrink the current clip, so the old one is dropped first. A
        // rectangle wholly outside the image leaves an empty clip, and nothing is drawn until the
        // next call.
        cairo_reset_clip(cr);
        cairo_rectangle(cr, clip.left, clip.top, clip.width(), clip.height());
        cairo_clip(cr);
    }

private:
    cairo_surface_t* surface;
    cairo_t* cr;
    CRect bounds;
    double scale;
};

}  // namespace

// The context draws straight into pixels, which must outlive it and must not be reallocated
// meanwhile. Answers null on failure.
std::unique_ptr<CDrawContext> createDrawContext(uint32_t* pixels, int32_t width, int32_t height, double scale) {
    // Written as a negation so that a NaN scale is refused too.
    if (!pixels || width <= 0 || height <= 0 || !(scale > 0)) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto context = std::make_unique<CairoDrawContext>(surface, width, height, scale);
    // The context already owns the surface, so its destructor releases it here.
    if (!context->ok()) return nullptr;
    return context;
}

}  // namespace toolkit
