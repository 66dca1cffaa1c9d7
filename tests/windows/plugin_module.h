#pragma once
// The plug-in DLL as a host loads it: LoadLibrary and GetProcAddress, with the
// same scripted host as the Linux tests.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

#include "aeffect.h"
#include "test_host.h"

inline HMODULE loadPlugin() { return LoadLibraryA(PELTA_PLUGIN_DLL); }

inline PluginEntryProc pluginEntry(HMODULE module, const char* name) {
    return reinterpret_cast<PluginEntryProc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
