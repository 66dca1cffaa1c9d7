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

// One frame of an asset drawn at percent (200 for 2x), as the module holds it
// (the Windows DLLs: its difference from what the editor shades itself); false
// where the module holds none.
bool findScaledFrame(int32_t id, int32_t frame, int32_t percent, Asset& found);

// The table the build generates, in ascending id order, ended by a null entry.
extern const Asset* const embeddedAssets[];
extern const std::size_t embeddedAssetCount;

}  // namespace toolkit
