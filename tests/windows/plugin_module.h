#pragma once
// The plug-in DLL as a host loads it: LoadLibrary and GetProcAddress, and a
// scripted host callback.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "aeffect.h"

struct WindowsHost {
    intptr_t version = kVstVersion;
    int32_t processLevel = kVstProcessLevelRealtime;
    std::vector<std::pair<int32_t, float>> automated;
};

inline WindowsHost& windowsHost() {
    static WindowsHost host;
    return host;
}

inline intptr_t VST2_CALL windowsHostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
    WindowsHost& host = windowsHost();
    switch (opcode) {
    case audioMasterVersion:
        return host.version;
    case audioMasterGetCurrentProcessLevel:
        return host.processLevel;
    case audioMasterAutomate:
        host.automated.emplace_back(index, opt);
        return 0;
    default:
        return 0;
    }
}

inline HMODULE loadPlugin() { return LoadLibraryA(PELTA_PLUGIN_DLL); }

inline PluginEntryProc pluginEntry(HMODULE module, const char* name) {
    return reinterpret_cast<PluginEntryProc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
