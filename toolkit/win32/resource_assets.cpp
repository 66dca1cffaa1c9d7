// findAsset on Windows: the PNG files are resources of type "PNG" numbered like
// the assets, inside the module set by setAssetModule; the frames drawn at a
// scale are of type "PNG<percent>", numbered (asset - 100) x 256 + frame + 1.
#include "windows_api.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "platform/asset_module_win32.h"
#include "platform/assets.h"

namespace toolkit {

namespace {

std::atomic<HMODULE> assetModule{nullptr};

// A resource of this module by number and type, as an asset.
bool lookUp(int32_t id, int32_t number, const char* type, Asset& asset) {
    const HMODULE module = assetModule.load();
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(number), type);
    if (!resource) return false;
    HGLOBAL loaded = LoadResource(module, resource);
    const DWORD size = SizeofResource(module, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || size == 0) return false;
    asset = Asset{id, static_cast<const unsigned char*>(data), size};
    return true;
}

}  // namespace

void setAssetModule(void* module) { assetModule.store(static_cast<HMODULE>(module)); }

const Asset* findAsset(int32_t id) {
    // Resource data stays mapped while the module is loaded, so each record is
    // made once and handed out from then on.
    static std::mutex guard;
    static std::map<int32_t, Asset> found;
    std::lock_guard<std::mutex> hold(guard);
    const auto known = found.find(id);
    if (known != found.end()) return &known->second;
    if (id < 0 || id > 0xFFFF) return nullptr;
    Asset asset{};
    if (!lookUp(id, id, "PNG", asset)) return nullptr;
    return &found.emplace(id, asset).first->second;
}

bool findScaledFrame(int32_t id, int32_t frame, int32_t percent, Asset& found) {
    if (id < 100 || id > 355 || frame < 0 || frame > 254 || percent < 100 || percent > 999) return false;
    const std::string type = "PNG" + std::to_string(percent);
    return lookUp(id, (id - 100) * 256 + frame + 1, type.c_str(), found);
}

}  // namespace toolkit
