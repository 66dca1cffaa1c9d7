#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "cbitmap.h"
#include "layout.h"
#include "platform/assets.h"
#include "platform/png_decoder.h"
#include "scaled_artwork.h"
#include "shading.h"
#include "strips.h"

namespace scaled_artwork {

namespace {

// The scales the build may embed, as percentages; the DLL holds those whose
// frames it carries (scripts/windows.sh draws them).
constexpr int32_t kPercents[] = {125, 150, 175, 200, 250, 300};

// Every set has the panel's difference from its metal.
bool held(int32_t percent) {
    toolkit::Asset frame{};
    return toolkit::findScaledFrame(layout::kPanelBitmap, 0, percent, frame);
}

int32_t percentOf(double scale) { return static_cast<int32_t>(std::lround(scale * 100)); }

// One cache of the shaded layers per scale, alive while a bitmap of it is.
std::shared_ptr<artwork::LayerCache> cacheFor(int32_t percent) {
    static std::mutex guard;
    static std::map<int32_t, std::weak_ptr<artwork::LayerCache>> caches;
    std::lock_guard<std::mutex> hold(guard);
    std::weak_ptr<artwork::LayerCache>& kept = caches[percent];
    std::shared_ptr<artwork::LayerCache> cache = kept.lock();
    if (!cache) {
        cache = artwork::newLayerCache(percent / 100.0);
        kept = cache;
    }
    return cache;
}

// A strip's first frame, kept once painted for the frames drawn against it.
struct FirstFrame {
    bool painted = false;
    std::vector<uint32_t> words;
};

// Frame f of a strip: its shaded layer (else, after the first frame, the first
// frame) with the embedded difference undone.
std::vector<uint32_t> paintFrame(const artwork::Strip& strip, int32_t percent, int32_t f,
                                 artwork::LayerCache& cache, FirstFrame& first) {
    const artwork::Target target{percent / 100.0, f};
    const size_t count = static_cast<size_t>(target.pixels(strip.width)) * target.pixels(strip.frameHeight);
    std::vector<uint32_t> words = artwork::shadedLayer(strip.id, target, &cache);
    if (words.empty() && f > 0) {
        if (!first.painted) {
            first.words = paintFrame(strip, percent, 0, cache, first);
            first.painted = true;
        }
        words = first.words;
    }
    words.resize(count);
    toolkit::Asset png{};
    toolkit::DecodedImage difference;
    if (toolkit::findScaledFrame(strip.id, f, percent, png) &&
        toolkit::decodePngWords(png.data, png.size, difference) && difference.pixels.size() == count)
        for (size_t i = 0; i < count; ++i) words[i] ^= difference.pixels[i];
    // Opaque strips' differences carry no alpha.
    if (!strip.alpha)
        for (uint32_t& word : words) word |= 0xFF000000u;
    return words;
}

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
    const artwork::Strip* strip = artwork::findStrip(id);
    if (!strip || !held(percent)) return nullptr;
    auto first = std::make_shared<FirstFrame>();
    return new CBitmap(
        id, strip->width, strip->frameHeight, strip->frames, scale, strip->alpha,
        [strip, percent, cache = cacheFor(percent), first](int32_t frame) {
            return paintFrame(*strip, percent, frame, *cache, *first);
        });
}

}  // namespace scaled_artwork
