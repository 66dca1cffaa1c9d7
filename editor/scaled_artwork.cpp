/*
 * Supplies bitmaps drawn at a requested scale: the strip table gives the frame size and count, and
 * CBitmap gets a function that draws one frame with cairo when called.
 */
#include "scaled_artwork.h"

#include <vector>

#include "artwork.h"
#include "canvas.h"
#include "cbitmap.h"

namespace scaled_artwork {

bool available() { return artwork::loadFonts(); }

double drawnScale(double scale) { return scale; }

CBitmap* bitmap(int32_t id, double scale) {
    const artwork::Strip* strip = artwork::findStrip(id);
    if (!strip || !available()) return nullptr;
    return new CBitmap(id, strip->width, strip->frameHeight, strip->frames, scale, strip->alpha,
                       [id, scale](int32_t frame) {
                           std::vector<uint32_t> pixels;
                           if (cairo_surface_t* surface = artwork::drawAsset(id, artwork::Target{scale, frame})) {
                               pixels = artwork::wordsOf(surface);
                               cairo_surface_destroy(surface);
                           }
                           return pixels;
                       });
}

}  // namespace scaled_artwork
