#include <cmath>
#include <cstdint>
#include <vector>

#include "cbitmap.h"
#include "layout.h"
#include "platform/assets.h"
#include "platform/png_decoder.h"
#include "scaled_artwork.h"

namespace scaled_artwork {

namespace {

// The scales the build may embed, as percentages; the DLL holds those whose
// frames it carries (scripts/windows.sh chooses them by the DLLs' size).
constexpr int32_t kPercents[] = {125, 150, 175, 200, 250, 300};

bool held(int32_t percent) {
    toolkit::Asset frame{};
    return toolkit::findScaledFrame(layout::kPanelBitmap, 0, percent, frame);
}

int32_t percentOf(double scale) { return static_cast<int32_t>(std::lround(scale * 100)); }

}  // namespace

bool available() {
    for (int32_t percent : kPercents)
        if (held(percent)) return true;
    return false;
}

double drawnScale(double scale) {
    double drawn = 1;
    for (int32_t percent : kPercents)
        if (percent <= percentOf(scale) && held(percent)) drawn = percent / 100.0;
    return drawn;
}

CBitmap* bitmap(int32_t id, double scale) {
    const int32_t percent = percentOf(scale);
    toolkit::Asset frame{};
    if (!toolkit::findScaledFrame(id, 0, percent, frame)) return nullptr;
    int32_t frames = 1;
    while (toolkit::findScaledFrame(id, frames, percent, frame)) ++frames;
    // The strip's geometry in window pixels is the committed asset's.
    const CBitmap asset(id);
    if (!asset.isLoaded() || asset.getHeight() % frames != 0) return nullptr;
    return new CBitmap(id, asset.getWidth(), asset.getHeight() / frames, frames, scale, asset.hasAlpha(),
                       [id, percent](int32_t index) {
                           toolkit::Asset png{};
                           toolkit::DecodedImage image;
                           if (!toolkit::findScaledFrame(id, index, percent, png) ||
                               !toolkit::decodePng(png.data, png.size, image))
                               return std::vector<uint32_t>();
                           return std::move(image.pixels);
                       });
}

}  // namespace scaled_artwork
