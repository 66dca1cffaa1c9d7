/*
 * Offers no scaled artwork, so the editor stays at scale 1.
 */
#include "scaled_artwork.h"

namespace scaled_artwork {

bool available() { return false; }

CBitmap* bitmap(int32_t, double) { return nullptr; }

}  // namespace scaled_artwork
