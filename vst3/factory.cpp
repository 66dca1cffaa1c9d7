// The module's exports: the factory of the one class, and the entry and exit
// calls that hosts make around loading the library.
#include <cstring>
#include <new>

#include "effect.h"
#include "identity.h"
#include "parameters.h"
#include "vst3_abi.h"


namespace pelta3 {

using namespace vst3;

namespace {

constexpr const char* kCategory = "Audio Module Class";
constexpr const char* kSubCategories = "Fx|Dynamics";
// The interface version our declarations follow.
constexpr const char* kSdkVersion = "VST 3.7.14";

template <size_t N>
void copyAscii(char (&out)[N], const char* text) {
    std::strncpy(out, text, N - 1);
    out[N - 1] = '\0';
}

template <typename Info>
void fillCommon(Info& info) {
    kEffectClassId.copyTo(info.cid);
    info.cardinality = kManyInstances;
    copyAscii(info.category, kCategory);
}

// One static factory for the whole process: its references count nothing.
class Factory final : public IPluginFactory3 {
public:
    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        *obj = nullptr;
        if (!iid) return kInvalidArgument;
        if (!FUnknown::iid.matches(iid) && !IPluginFactory::iid.matches(iid) && !IPluginFactory2::iid.matches(iid) &&
            !IPluginFactory3::iid.matches(iid))
            return kNoInterface;
        *obj = this;
        return kResultOk;
    }
    uint32 VST3_API addRef() override { return 1; }
    uint32 VST3_API release() override { return 1; }

    tresult VST3_API getFactoryInfo(PFactoryInfo* info) override {
        if (!info) return kInvalidArgument;
        *info = PFactoryInfo{};
        copyAscii(info->vendor, kVendorName);
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }

    int32 VST3_API countClasses() override { return 1; }

    tresult VST3_API getClassInfo(int32 index, PClassInfo* info) override {
        if (!info || index != 0) return kInvalidArgument;
        *info = PClassInfo{};
        fillCommon(*info);
        copyAscii(info->name, kPluginName);
        return kResultOk;
    }

    tresult VST3_API createInstance(FIDString cid, FIDString iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        *obj = nullptr;
        if (!cid || !iid) return kInvalidArgument;
        if (!kEffectClassId.matches(cid)) return kNoInterface;
        Effect* effect = nullptr;
        try {
            effect = new Effect;
        } catch (...) {
            return kOutOfMemory;
        }
        // The host's reference comes from the query; ours goes.
        const tresult result = effect->queryInterface(iid, obj);
        effect->release();
        return result;
    }

    tresult VST3_API getClassInfo2(int32 index, PClassInfo2* info) override {
        if (!info || index != 0) return kInvalidArgument;
        *info = PClassInfo2{};
        fillCommon(*info);
        copyAscii(info->name, kPluginName);
        copyAscii(info->subCategories, kSubCategories);
        copyAscii(info->vendor, kVendorName);
        copyAscii(info->version, kVersion);
        copyAscii(info->sdkVersion, kSdkVersion);
        return kResultOk;
    }

    tresult VST3_API getClassInfoUnicode(int32 index, PClassInfoW* info) override {
        if (!info || index != 0) return kInvalidArgument;
        *info = PClassInfoW{};
        fillCommon(*info);
        toUtf16(info->name, kPluginName, 64);
        copyAscii(info->subCategories, kSubCategories);
        toUtf16(info->vendor, kVendorName, 64);
        toUtf16(info->version, kVersion, 64);
        toUtf16(info->sdkVersion, kSdkVersion, 64);
        return kResultOk;
    }

    tresult VST3_API setHostContext(FUnknown*) override { return kResultOk; }
};

Factory factory;

}  // namespace

}  // namespace pelta3

// Windows exports these through the module definition file, undecorated.
#ifdef _WIN32
#define VST3_EXPORT
#else
#define VST3_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

VST3_EXPORT vst3::IPluginFactory* VST3_API GetPluginFactory() { return &pelta3::factory; }

// Hosts may call these more than once per load. Everything is built per
// instance, so there is nothing to set up or tear down.
#ifdef _WIN32
VST3_EXPORT bool InitDll() { return true; }
VST3_EXPORT bool ExitDll() { return true; }
#else
VST3_EXPORT bool ModuleEntry(void*) { return true; }
VST3_EXPORT bool ModuleExit() { return true; }
#endif
}
