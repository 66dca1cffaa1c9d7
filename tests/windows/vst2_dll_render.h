#pragma once
// The reference render through the VST2 DLL of the same build, which the other
// formats' DLLs must reproduce sample for sample. Each test case runs in a
// process of its own, so every DLL starts from the same noise seeds.
#include "windows_api.h"

#include <gtest/gtest.h>

#include <vector>

#include "reference_render.h"
#include "test_host.h"

// Empty when the DLL cannot be loaded.
inline std::vector<float> vst2DllRender(const char* path, bool offline) {
    HMODULE vst2 = LoadLibraryA(path);
    EXPECT_NE(vst2, nullptr) << path;
    if (!vst2) return {};
    const auto entry = reinterpret_cast<PluginEntryProc>(reinterpret_cast<void*>(GetProcAddress(vst2, "VSTPluginMain")));
    AEffect* effect = entry ? entry(testHostCallback) : nullptr;
    EXPECT_NE(effect, nullptr);
    std::vector<float> rendered;
    if (effect) {
        testHost() = TestHost{};
        testHost().processLevel = offline ? kVstProcessLevelOffline : kVstProcessLevelRealtime;
        rendered = reference::render(effect, offline);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
    }
    FreeLibrary(vst2);
    return rendered;
}
