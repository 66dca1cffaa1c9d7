// The plug-in library's one export: the descriptor of PeltaLv2.
#include <lv2/core/lv2.h>

#include "export.h"
#include "lv2_plugin.h"

namespace {

// Returns a null handle when the plug-in cannot be made, so a handle that the other callbacks
// receive is a PeltaLv2.
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const*) {
    // The host then reports that the plug-in could not be instantiated.
    if (!EffectCore::acceptsSampleRate(rate)) return nullptr;
    // An exception must not pass through the C interface into the host, so a failed construction
    // also ends as null.
    try {
        return new PeltaLv2(rate);
    } catch (...) {
        return nullptr;
    }
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) { static_cast<PeltaLv2*>(instance)->connect(port, data); }

void activate(LV2_Handle instance) { static_cast<PeltaLv2*>(instance)->activate(); }

void run(LV2_Handle instance, uint32_t frames) { static_cast<PeltaLv2*>(instance)->run(frames); }

void cleanup(LV2_Handle instance) { delete static_cast<PeltaLv2*>(instance); }

const void* extensionData(const char*) { return nullptr; }

const LV2_Descriptor kDescriptor = {
    lv2port::kPluginUri, instantiate, connectPort, activate, run, nullptr, cleanup, extensionData,
};

}  // namespace

extern "C" OS_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    // A host counts index up from 0 until it gets null, so index 1 ends the list.
    return index == 0 ? &kDescriptor : nullptr;
}
