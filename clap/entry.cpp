// The library's one export, clap_entry, with the factory of the one plug-in.
#include <cstring>
#include <new>

#include "clap_plugin.h"
#include "export.h"

namespace pelta_clap {

namespace {

uint32_t CLAP_ABI factoryPluginCount(const clap::plugin_factory*) { return 1; }

const clap::plugin_descriptor* CLAP_ABI factoryDescriptor(const clap::plugin_factory*, uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}

// Calls nothing of the host: that starts with the plug-in's init.
const clap::plugin* CLAP_ABI factoryCreate(const clap::plugin_factory*, const clap::host* host, const char* id) {
    if (!host || !clap::version_is_compatible(host->clap_version) || !id || std::strcmp(id, kClapPluginId) != 0)
        return nullptr;
    try {
        return (new Plugin(host))->object();
    } catch (...) {
        return nullptr;
    }
}

const clap::plugin_factory kFactory = {factoryPluginCount, factoryDescriptor, factoryCreate};

// Everything is built per instance: hosts may init and deinit any number of
// times, nested too, and there is nothing to set up or tear down.
bool CLAP_ABI entryInit(const char*) { return true; }

void CLAP_ABI entryDeinit() {}

const void* CLAP_ABI entryGetFactory(const char* id) {
    return id && std::strcmp(id, clap::PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
}

}  // namespace

}  // namespace pelta_clap

extern "C" OS_EXPORT const clap::plugin_entry clap_entry = {clap::VERSION_DECLARED, pelta_clap::entryInit,
                                                            pelta_clap::entryDeinit, pelta_clap::entryGetFactory};
