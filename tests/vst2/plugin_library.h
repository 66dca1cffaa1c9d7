#pragma once
// The built plug-in as a host loads it: dlopen and the entry point, once per test
// suite, with the scripted host of test_host.h.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "aeffect.h"
#include "test_host.h"

class LoadedPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library = dlopen(PELTA_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        entry = reinterpret_cast<PluginEntryProc>(dlsym(library, "VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
    }
    static void TearDownTestSuite() { dlclose(library); }

    // A fresh effect from the entry point, for the host of a fresh testHost().
    void SetUp() override {
        testHost() = TestHost{};
        effect = entry(testHostCallback);
        ASSERT_NE(effect, nullptr);
    }

    static inline void* library = nullptr;
    static inline PluginEntryProc entry = nullptr;
    AEffect* effect = nullptr;
};
