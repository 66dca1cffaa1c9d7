/*
 * Serves images to the drawing context from one of two stores: a shared, immutable pixel vector,
 * or a strip of frames painted on demand. The constructors set the size only once their input has
 * passed, so a failed one leaves an empty bitmap that the draw methods skip. Drawing a painted
 * strip goes through paintedFrame, which limits how many frames stay in memory; other images go
 * straight to drawImage. The map of decoded assets has a mutex, but the painted frames and the
 * keyed copy change inside const methods without one, so drawing belongs to a single thread.
 */
#include "cbitmap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "cdrawcontext.h"
#include "platform/assets.h"
#include "platform/png_decoder.h"

std::atomic<int32_t> CBitmap::liveCount{0};

namespace {
struct SharedImage {
    int32_t width, height;
    bool alpha;
    std::shared_ptr<const std::vector<uint32_t>> pixels;
};

// Every window open loads its bitmaps afresh; decoding the large film strips
// each time would cost tens of milliseconds, so each asset is decoded once per
// process (a few megabytes, shared by all instances).
const SharedImage* decodedAsset(int32_t resourceId) {
    static std::mutex guard;
    static std::map<int32_t, SharedImage> decoded;
    std::lock_guard<std::mutex> hold(guard);
    const auto found = decoded.find(resourceId);
    if (found != decoded.end()) return &found->second;
    const toolkit::Asset* asset = toolkit::findAsset(resourceId);
    toolkit::DecodedImage image;
    // A missing or undecodable asset is not recorded, so the next request for it tries again.
    if (!asset || !toolkit::decodePng(asset->data, asset->size, image)) return nullptr;
    auto pixels = std::make_shared<const std::vector<uint32_t>>(std::move(image.pixels));
    // The returned pointer stays valid after the lock is released: entries are never erased, and
    // std::map does not move its nodes when others are added.
    return &decoded.emplace(resourceId, SharedImage{image.width, image.height, image.alpha, pixels})
                .first->second;
}
}  // namespace

CBitmap::CBitmap(int32_t resourceId) : resourceId(resourceId) {
    liveCount.fetch_add(1, std::memory_order_relaxed);
    const SharedImage* image = decodedAsset(resourceId);
    if (!image) return;
    width = image->width;
    height = image->height;
    alpha = image->alpha;
    pixels = image->pixels;
}

CBitmap::CBitmap(int32_t width, int32_t height, std::vector<uint32_t> pixels, bool alpha)
    : alpha(alpha) {
    liveCount.fetch_add(1, std::memory_order_relaxed);
    // The sides are widened before the multiplication so that it cannot overflow int32_t. On a
    // mismatch the bitmap stays 0 x 0 and the passed pixels are dropped.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return;
    this->width = width;
    this->height = height;
    this->pixels = std::make_shared<const std::vector<uint32_t>>(std::move(pixels));
}

CBitmap::CBitmap(int32_t resourceId, int32_t width, int32_t frameHeight, int32_t frames, double scale,
                 bool alpha, FramePainter painter)
    : resourceId(resourceId),
      alpha(alpha), scale(scale), frameHeight(frameHeight), painter(std::move(painter)) {
    liveCount.fetch_add(1, std::memory_order_relaxed);
    // Written as !(scale > 0), the test also turns away a NaN.
    if (width <= 0 || frameHeight <= 0 || frames <= 0 || !(scale > 0) || !this->painter) return;
    this->width = width;
    height = frameHeight * frames;
    this->frames.resize(static_cast<std::size_t>(frames));
}

namespace {
// Painted frames kept per strip: every knob of a window shown at once, and
// room for a needle's travel, with the memory of an open editor bounded.
constexpr int32_t kPaintedFramesKept = 16;
}  // namespace

// Returns a frame, painting it first if it is not held. The reference stays usable because frames
// is never resized after construction, but a later call may evict this frame and empty its pixels,
// so use it before asking for another.
const CBitmap::PaintedFrame& CBitmap::paintedFrame(int32_t frame) const {
    PaintedFrame& wanted = frames[static_cast<std::size_t>(frame)];
    wanted.lastUse = ++uses;
    if (wanted.painted) return wanted;
    if (paintedCount == kPaintedFramesKept) {
        // The frame asked for is not painted yet and so cannot be chosen here. With 16 painted
        // frames last used at 5 to 20, the one stamped 5 goes.
        PaintedFrame* oldest = nullptr;
        for (PaintedFrame& f : frames)
            if (f.painted && (!oldest || f.lastUse < oldest->lastUse)) oldest = &f;
        oldest->painted = false;
        // The swap gives the memory back; clear() would keep the capacity.
        std::vector<uint32_t>().swap(oldest->pixels);
        --paintedCount;
    }
    wanted.pixels = painter(frame);
    // A fully transparent frame (the caption overlay's Russian one) keeps no memory.
    if (std::all_of(wanted.pixels.begin(), wanted.pixels.end(), [](uint32_t p) { return p == 0; }))
        std::vector<uint32_t>().swap(wanted.pixels);
    // A frame with no pixels still counts as painted, so it is not painted again on each draw, and
    // it takes one of the kept places.
    wanted.painted = true;
    ++paintedCount;
    return wanted;
}

CBitmap::~CBitmap() { liveCount.fetch_sub(1, std::memory_order_relaxed); }

uint32_t CBitmap::pixelAt(int32_t x, int32_t y) const {
    if (!pixels || x < 0 || y < 0 || x >= width || y >= height) return 0;
    return (*pixels)[static_cast<std::size_t>(y) * width + x];
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) const {
    if (!context || !isLoaded()) return;
    if (painter) {
        if (offset.y < 0 || offset.y >= height) return;
        // With frames 40 high, an offset of 85 selects frame 2, and the 5 rows left over become
        // the offset inside that frame.
        const int32_t frame = offset.y / frameHeight;
        const PaintedFrame& painted = paintedFrame(frame);
        const auto imageWidth = static_cast<int32_t>(std::lround(width * scale));
        const auto imageHeight = static_cast<int32_t>(std::lround(frameHeight * scale));
        // An emptied transparent frame ends here too: its size of 0 does not match, and nothing is
        // drawn.
        if (painted.pixels.size() != static_cast<std::size_t>(imageWidth) * static_cast<std::size_t>(imageHeight))
            return;
        context->drawImage(painted.pixels.data(), imageWidth, imageHeight, rect,
                           CPoint(offset.x, offset.y - frame * frameHeight));
        return;
    }
    context->drawImage(pixels->data(), width, height, rect, offset);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) const {
    if (!context || !isLoaded()) return;
    // The artwork drawn at a scale has no colour key.
    if (painter) return draw(context, rect, offset);
    // Built once and then reused, since the source pixels never change. Only opaque pure magenta
    // matches; the shared pixels stay as they are for other bitmaps.
    if (keyedPixels.empty()) {
        constexpr uint32_t key = 0xFFFF00FFu;
        keyedPixels = *pixels;
        for (uint32_t& p : keyedPixels)
            if (p == key) p = 0;
    }
    context->drawImage(keyedPixels.data(), width, height, rect, offset);
}

int32_t CBitmap::getLiveCount() { return liveCount.load(std::memory_order_relaxed); }
