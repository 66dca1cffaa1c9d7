// The library's only exported symbols: the entry point, under its two names.
#include "aeffect.h"
#include "export.h"
#include "plugin.h"

namespace {

AEffect* createEffect(HostCallback host) {
    // A host that answers 0 to its version (or has no callback) gets no effect.
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
    try {
        return (new plugin(host))->getAeffect();
    } catch (...) {
        // Out of memory while building: no exception may reach the host.
        return nullptr;
    }
}

}  // namespace

extern "C" OS_EXPORT AEffect* VST2_CALL VSTPluginMain(HostCallback host) { return createEffect(host); }

#ifndef _WIN32
// The older name of the same entry. C++ reserves `main` for programs, so the
// symbol gets its name from the assembler label instead. On Windows the module
// definition file exports it as an alias.
extern "C" OS_EXPORT AEffect* VST2_CALL legacyPluginMain(HostCallback host) __asm__("main");
extern "C" AEffect* VST2_CALL legacyPluginMain(HostCallback host) { return createEffect(host); }
#endif
