// findAsset on Windows: the PNG files are resources of type "PNG" numbered like
// the assets, inside the module set by setAssetModule.
#include "windows_api.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/asset_module_win32.h"
#include "platform/assets.h"

namespace toolkit {

namespace {

std::atomic<HMODULE> assetModule{nullptr};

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
    const HMODULE module = assetModule.load();
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), "PNG");
    if (!resource) return nullptr;
    HGLOBAL loaded = LoadResource(module, resource);
    const DWORD size = SizeofResource(module, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || size == 0) return nullptr;
    return &found.emplace(id, Asset{id, static_cast<const unsigned char*>(data), size}).first->second;
}

}  // namespace toolkit
