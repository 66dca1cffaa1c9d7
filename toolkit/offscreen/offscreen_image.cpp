#include "offscreen/offscreen_image.h"

#include <cairo.h>

namespace toolkit {

OffscreenImage::OffscreenImage(int32_t width, int32_t height)
    : imageWidth(width > 0 ? width : 0), imageHeight(height > 0 ? height : 0) {
    if (imageWidth == 0 || imageHeight == 0) return;
    data.assign(static_cast<std::size_t>(imageWidth) * imageHeight, 0xFF000000u);
    context = createDrawContext(data.data(), imageWidth, imageHeight);
}

OffscreenImage::~OffscreenImage() = default;

uint32_t OffscreenImage::pixelAt(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= imageWidth || y >= imageHeight) return 0;
    return data[static_cast<std::size_t>(y) * imageWidth + x];
}

bool OffscreenImage::writePng(const char* path) const {
    if (!valid() || !path) return false;
    // cairo only reads the pixels here.
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(data.data()));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        bytes, CAIRO_FORMAT_ARGB32, imageWidth, imageHeight, imageWidth * 4);
    const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                         cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace toolkit
