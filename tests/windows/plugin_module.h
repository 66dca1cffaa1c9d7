#pragma once
// The plug-in DLL as a host loads it: LoadLibrary and GetProcAddress, with the
// same scripted host as the Linux tests.
#include "windows_api.h"

#include <cstdint>

#include "aeffect.h"
#include "test_host.h"

inline HMODULE loadPlugin() { return LoadLibraryA(PELTA_PLUGIN_DLL); }

inline PluginEntryProc pluginEntry(HMODULE module, const char* name) {
    return reinterpret_cast<PluginEntryProc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
