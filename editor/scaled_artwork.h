#pragma once
// The editor's bitmaps for a scaled screen: the artwork drawn at that scale,
// frame by frame as the window shows each one (never an enlarged copy of the
// assets). On Linux it is drawn when the window opens, at any scale. The
// Windows DLLs shade the layers that need no cairo when the window opens and
// hold the rest, as differences from them, drawn at the listed scales when
// they were built. Where it cannot be had (no fonts; a DLL built without them)
// only scale 1 exists.
#include <cstdint>

class CBitmap;

namespace scaled_artwork {

// Whether bitmaps can be drawn at scales other than 1.
bool available();
// The scale the artwork is drawn at where scale is wanted: scale itself on
// Linux; on Windows the largest scale held that is not above it, else 1, so
// that the window never outgrows the room its host planned for it.
double drawnScale(double scale);
// A new bitmap (one reference, the caller's) of asset id drawn at scale, or
// null when it cannot be drawn.
CBitmap* bitmap(int32_t id, double scale);

}  // namespace scaled_artwork
