#pragma once
// The editor's bitmaps for a scaled screen: the artwork drawn at that scale,
// frame by frame as the window shows each one (never an enlarged copy of the
// assets). Where the artwork cannot be drawn (no fonts; Windows) only scale 1
// exists.
#include <cstdint>

class CBitmap;

namespace scaled_artwork {

// Whether bitmaps can be drawn at scales other than 1.
bool available();
// A new bitmap (one reference, the caller's) of asset id drawn at scale, or
// null when it cannot be drawn.
CBitmap* bitmap(int32_t id, double scale);

}  // namespace scaled_artwork
