/*
 * Finds an asset by scanning the generated table from the front and comparing ids.
 */
#include "platform/assets.h"

namespace toolkit {

const Asset* findAsset(int32_t id) {
    for (std::size_t i = 0; i < embeddedAssetCount; ++i)
        if (embeddedAssets[i]->id == id) return embeddedAssets[i];
    return nullptr;
}

}  // namespace toolkit
