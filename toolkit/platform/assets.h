#pragma once
// The module's embedded PNG assets, found by number. On Linux the build compiles
// the PNG files into a table (pelta_resources); another platform can look them up
// among its own module resources behind the same call.
#include <cstddef>
#include <cstdint>

namespace toolkit {

struct Asset {
    int32_t id;
    const unsigned char* data;
    std::size_t size;
};

// Null when the module has no asset with this number.
const Asset* findAsset(int32_t id);

// The table the build generates, in ascending id order, ended by a null entry.
extern const Asset* const embeddedAssets[];
extern const std::size_t embeddedAssetCount;

}  // namespace toolkit
