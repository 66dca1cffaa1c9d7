// The draw context on Windows: our own compositor over the premultiplied ARGB
// pixels, rounding as the Linux backend's image library does, so that both
// draw the same image; text is rasterised by GDI into a coverage mask.
#include "windows_api.h"

#include <algorithm>
#include <memory>
#include <string>

#include "offscreen/offscreen_image.h"

namespace toolkit {

namespace {

// a * b / 255, rounded.
uint32_t mul8(uint32_t a, uint32_t b) {
    // Exact for operands up to 255 without a division: 128 * 128 gives t = 16512, and (64 + 16512)
    // >> 8 = 64, the rounded value of 64.25.
    const uint32_t t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
}

// Premultiplied source over destination, per channel.
uint32_t over(uint32_t source, uint32_t dest) {
    // An opaque source simply replaces the destination; a source of 0 has inverse 255 and leaves
    // it unchanged, since mul8(d, 255) is d.
    const uint32_t inverse = 255 - (source >> 24);
    if (inverse == 0) return source;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t value = ((source >> shift) & 0xFF) + mul8((dest >> shift) & 0xFF, inverse);
        // Properly premultiplied input cannot pass 255 here; the clamp keeps a colour larger than
        // its alpha from carrying into the next channel.
        result |= std::min<uint32_t>(value, 255) << shift;
    }
    return result;
}

// A colour scaled by coverage (0-255), premultiplied.
uint32_t premultiplied(const CColor& c, uint32_t coverage) {
    // Coverage reduces alpha first and the colour is multiplied by the result, so the value stays
    // premultiplied: alpha 255 at coverage 128 gives a = 128, and red 255 becomes 128.
    const uint32_t a = mul8(c.alpha, coverage);
    return (a << 24) | (mul8(c.red, a) << 16) | (mul8(c.green, a) << 8) | mul8(c.blue, a);
}

std::wstring widened(const char* text) {
    // With -1 as input length the count includes the terminating null, so 1 means an empty string
    // and 0 a failed conversion. The null is cut off again at the end.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 1) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

// Composites into pixels it does not own. Drawing is cut to clip before memory is touched, and
// clip lies within bounds, which is what keeps row() and the column indexes inside the buffer; a
// new drawing method has to do the same.
class RgbaDrawContext final : public CDrawContext {
public:
    RgbaDrawContext(uint32_t* pixels, int32_t width, int32_t height)
        : pixels(pixels), width(width), bounds(0, 0, width, height), clip(bounds) {}

    void drawImage(const uint32_t* image, int32_t imageWidth, int32_t imageHeight, const CRect& dest,
                   const CPoint& source) override {
        if (!image || imageWidth <= 0 || imageHeight <= 0 || dest.isEmpty()) return;
        // The source rectangle's part inside the image, placed at dest.
        const CRect placed(dest.left - source.x, dest.top - source.y, dest.left - source.x + imageWidth,
                           dest.top - source.y + imageHeight);
        // The clip limits where pixels are written, placed limits where they are read. With
        // dest.left 10 and source.x 30, placed starts at -20, so column 10 reads image column 30.
        const CRect area = dest.intersection(clip).intersection(placed);
        if (area.isEmpty()) return;
        for (int32_t y = area.top; y < area.bottom; ++y) {
            const uint32_t* from = image + static_cast<std::size_t>(y - placed.top) * imageWidth;
            uint32_t* to = row(y);
            for (int32_t x = area.left; x < area.right; ++x) to[x] = over(from[x - placed.left], to[x]);
        }
    }

    void fillRect(const CRect& rect, const CColor& color) override {
        const CRect area = rect.intersection(clip);
        if (area.isEmpty()) return;
        const uint32_t value = premultiplied(color, 255);
        for (int32_t y = area.top; y < area.bottom; ++y) {
            uint32_t* to = row(y);
            for (int32_t x = area.left; x < area.right; ++x)
                to[x] = color.alpha == 255 ? value : over(value, to[x]);
        }
    }

    void frameRect(const CRect& rect, const CColor& color) override {
        if (rect.isEmpty() || color.alpha == 0) return;
        const uint32_t value = premultiplied(color, 255);
        auto blend = [&](int32_t x, int32_t y) {
            if (clip.pointInside(CPoint(x, y))) row(y)[x] = over(value, row(y)[x]);
        };
        // Each outline pixel once, corners included.
        for (int32_t x = rect.left; x < rect.right; ++x) {
            blend(x, rect.top);
            // A translucent colour blended twice would come out stronger, so a rectangle one pixel
            // high skips its bottom row, and the sides below leave out the corner rows.
            if (rect.bottom - 1 > rect.top) blend(x, rect.bottom - 1);
        }
        for (int32_t y = rect.top + 1; y < rect.bottom - 1; ++y) {
            blend(rect.left, y);
            if (rect.right - 1 > rect.left) blend(rect.right - 1, y);
        }
    }

    // Renders one line of text into a bitmap of rect's full size, so that alignment does not
    // depend on the clip, then blends only the clipped part. Text larger than rect is cut at its
    // edges. If GDI gives no context, bitmap or font, nothing is drawn.
    void drawString(const char* text, const CRect& rect, CHoriTxtAlign align, CFontId fontId,
                    const CColor& color) override {
        if (!text || !*text || rect.isEmpty()) return;
        const CRect area = rect.intersection(clip);
        if (area.isEmpty()) return;
        const std::wstring wide = widened(text);
        if (wide.empty()) return;
        const int32_t w = rect.width();
        const int32_t h = rect.height();
        // White text on black in a 32-bit DIB: any channel is the coverage.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        // A negative height makes the bitmap top-down, so that mask row 0 belongs to rect.top.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
        // Arial: 6 is nine pixels to the em; the caption fonts are bold.
        const bool caption = fontId == kCaptionFont || fontId == kSwitchCaptionFont;
        // Negative heights ask for the em size; positive ones would mean the cell height, which
        // includes the internal leading, and give smaller letters.
        const int em = fontId == kCaptionFont ? -14 : fontId == kSwitchCaptionFont ? -12 : -9;
        HFONT font = CreateFontW(em, 0, 0, 0, caption ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                 DEFAULT_PITCH | FF_SWISS, L"Arial");
        if (bitmap && font) {
            HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
            HGDIOBJ oldFont = SelectObject(dc, font);
            // Pixels the text does not touch stay 0, and the blend loop skips them.
            std::fill_n(static_cast<uint32_t*>(bits), static_cast<std::size_t>(w) * h, 0u);
            SetTextColor(dc, RGB(255, 255, 255));
            SetBkMode(dc, TRANSPARENT);
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            SIZE extent{};
            GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
            int x = 0;
            if (align == kCenterText)
                x = (w - extent.cx) / 2;
            else if (align == kRightText)
                x = w - extent.cx;
            // Centres by the font's line height, not by the letters present, so different texts
            // share a baseline: h 20 with ascent 9 and descent 2 gives top 4.
            const int top = (h - (metrics.tmAscent + metrics.tmDescent)) / 2;
            TextOutW(dc, x, top, wide.c_str(), static_cast<int>(wide.size()));
            // GDI may batch its calls; the text has to be in the bitmap before its memory is read
            // directly.
            GdiFlush();
            const auto* mask = static_cast<const uint32_t*>(bits);
            for (int32_t y = area.top; y < area.bottom; ++y) {
                const uint32_t* from = mask + static_cast<std::size_t>(y - rect.top) * w;
                uint32_t* to = row(y);
                for (int32_t px = area.left; px < area.right; ++px) {
                    // The mask covers all of rect, so it is indexed from rect's corner and not
                    // from the clipped area's.
                    const uint32_t m = from[px - rect.left];
                    const uint32_t coverage =
                        std::max({(m >> 16) & 0xFFu, (m >> 8) & 0xFFu, m & 0xFFu});
                    if (coverage != 0) to[px] = over(premultiplied(color, coverage), to[px]);
                }
            }
            // The old objects go back first, because a bitmap or font should not be deleted while
            // it is selected into a context.
            SelectObject(dc, oldFont);
            SelectObject(dc, oldBitmap);
        }
        if (font) DeleteObject(font);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }

    // Replaces the earlier clip instead of narrowing it. The cut to bounds upholds the rule that
    // all drawing relies on.
    void setClipRect(const CRect& rect) override { clip = rect.intersection(bounds); }

private:
    uint32_t* row(int32_t y) { return pixels + static_cast<std::size_t>(y) * width; }

    uint32_t* pixels;
    int32_t width;
    CRect bounds;
    CRect clip;
};

}  // namespace

// The pixels must hold width * height words and outlive the returned context, which keeps only the
// pointer.
std::unique_ptr<CDrawContext> createDrawContext(uint32_t* pixels, int32_t width, int32_t height, double scale) {
    // This compositor draws the artwork at its own size only.
    if (scale != 1) return nullptr;
    if (!pixels || width <= 0 || height <= 0) return nullptr;
    return std::make_unique<RgbaDrawContext>(pixels, width, height);
}

}  // namespace toolkit
