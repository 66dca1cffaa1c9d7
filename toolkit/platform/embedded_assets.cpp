#include "platform/assets.h"

namespace toolkit {

const Asset* findAsset(int32_t id) {
    for (std::size_t i = 0; i < embeddedAssetCount; ++i)
        if (embeddedAssets[i]->id == id) return embeddedAssets[i];
    return nullptr;
}

// Linux draws its scaled artwork when the window opens.
bool findScaledFrame(int32_t, int32_t, int32_t, Asset&) { return false; }

}  // namespace toolkit
