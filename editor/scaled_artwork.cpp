#include "scaled_artwork.h"

#include <cstring>
#include <vector>

#include "artwork.h"
#include "canvas.h"
#include "cbitmap.h"

namespace scaled_artwork {

namespace {

// Cairo's image rows as premultiplied 0xAARRGGBB words; an opaque format
// leaves the alpha byte undefined, so it is set.
std::vector<uint32_t> pixelsOf(cairo_surface_t* surface) {
    std::vector<uint32_t> pixels;
    cairo_surface_flush(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return pixels;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
        std::memcpy(row, data + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(width) * 4);
        if (opaque)
            for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
    }
    return pixels;
}

bool fullyTransparent(const std::vector<uint32_t>& pixels) {
    for (uint32_t p : pixels)
        if (p != 0) return false;
    return true;
}

}  // namespace

bool available() { return artwork::loadFonts(); }

CBitmap* bitmap(int32_t id, double scale) {
    const artwork::Strip* strip = artwork::findStrip(id);
    if (!strip || !available()) return nullptr;
    return new CBitmap(id, strip->width, strip->frameHeight, strip->frames, scale, strip->alpha,
                       [id, scale](int32_t frame) {
                           std::vector<uint32_t> pixels;
                           if (cairo_surface_t* surface = artwork::drawAsset(id, artwork::Target{scale, frame})) {
                               pixels = pixelsOf(surface);
                               cairo_surface_destroy(surface);
                           }
                           // Transparent frames (the caption overlay's Russian one) keep no memory.
                           if (fullyTransparent(pixels)) pixels.clear();
                           return pixels;
                       });
}

}  // namespace scaled_artwork
