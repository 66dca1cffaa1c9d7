// The VST3 DLL as a host loads it: LoadLibrary, GetPluginFactory by its plain
// name, the factory's class, an instance driven through its interfaces. Its
// render must equal the VST2 DLL's sample for sample: both are the same core
// built with the same run-time library.
#include "windows_api.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host_objects.h"
#include "reference_render.h"
#include "vst2_dll_render.h"
#include "vst3_abi.h"

namespace {

using namespace vst3;

// Holds three interface pointers to one object made from the factory's class 0, each with a
// reference of its own. The code behind them lives in the DLL, so an Instance must be gone before
// the fixture unloads it; as a local of the test body it is destroyed before TearDown runs.
struct Instance {
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;

    explicit Instance(IPluginFactory* factory) {
        PClassInfo info{};
        EXPECT_EQ(factory->getClassInfo(0, &info), kResultOk);
        // One out-pointer serves all three calls, so each result is cast and stored before the
        // next call overwrites it. A void* carries no type: the cast must name the same interface
        // whose ID was asked for.
        void* object = nullptr;
        EXPECT_EQ(factory->createInstance(info.cid, IComponent::iid.tuid(), &object), kResultOk);
        component = static_cast<IComponent*>(object);
        EXPECT_EQ(component->initialize(nullptr), kResultOk);
        EXPECT_EQ(component->queryInterface(IAudioProcessor::iid.tuid(), &object), kResultOk);
        processor = static_cast<IAudioProcessor*>(object);
        EXPECT_EQ(component->queryInterface(IEditController::iid.tuid(), &object), kResultOk);
        controller = static_cast<IEditController*>(object);
    }
    ~Instance() {
        // The two queried interfaces go first; the component is terminated while its own reference
        // still keeps it alive, and that reference is dropped last.
        controller->release();
        processor->release();
        component->terminate();
        component->release();
    }

    // The reference render, as a VST3 host makes it.
    std::vector<float> render(bool offline) {
        // The setup and the render parameter are in place before the component goes active, so the
        // first block already runs with them. The offline flag drives both the process mode and
        // the parameter.
        ProcessSetup setup{offline ? kOffline : kRealtime, kSample32, reference::kBlock, 44100};
        EXPECT_EQ(processor->setupProcessing(&setup), kResultOk);
        EXPECT_EQ(controller->setParamNormalized(reference::kRender8x, offline ? 1 : 0), kResultOk);
        component->setActive(1);
        processor->setProcessing(1);
        std::vector<float> inL, inR;
        reference::signal(inL, inR);
        std::vector<float> outL(reference::kFrames), outR(reference::kFrames);
        // Only whole blocks are processed, so kFrames must be a multiple of kBlock; otherwise the
        // last call would run past the ends of the vectors.
        for (int32_t start = 0; start < reference::kFrames; start += reference::kBlock) {
            float* inputs[] = {inL.data() + start, inR.data() + start};
            float* outputs[] = {outL.data() + start, outR.data() + start};
            EXPECT_EQ(processStereo(*processor, inputs, outputs, reference::kBlock, setup.processMode), kResultOk);
        }
        processor->setProcessing(0);
        component->setActive(0);
        std::vector<float> kept;
        // Keeps one frame in kStride, left sample then right. The caller compares whole vectors,
        // so the stride and this interleaving must match what the VST2 render returns.
        for (int32_t n = 0; n < reference::kFrames; n += reference::kStride) {
            kept.push_back(outL[n]);
            kept.push_back(outR[n]);
        }
        return kept;
    }
};

// Loads the DLL afresh for each test and leaves the factory ready: InitDll has to succeed before
// GetPluginFactory is called, and TearDown undoes the steps in reverse.
class Vst3Dll : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryA(PELTA_VST3_DLL);
        ASSERT_NE(module, nullptr);
        const auto getFactory = reinterpret_cast<GetFactoryProc>(reinterpret_cast<void*>(GetProcAddress(module, "GetPluginFactory")));
        const auto initDll = reinterpret_cast<bool (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "InitDll")));
        ASSERT_NE(getFactory, nullptr);
        ASSERT_NE(initDll, nullptr);
        ASSERT_TRUE(initDll());
        factory = getFactory();
        ASSERT_NE(factory, nullptr);
    }
    // Runs even after an assertion in SetUp has failed, hence the null check on the factory. The
    // factory is released before ExitDll, and the library is freed last because the code of both
    // is inside it.
    void TearDown() override {
        if (factory) factory->release();
        const auto exitDll = reinterpret_cast<bool (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "ExitDll")));
        if (exitDll) {
            EXPECT_TRUE(exitDll());
        }
        FreeLibrary(module);
    }

    HMODULE module = nullptr;
    IPluginFactory* factory = nullptr;
};

TEST_F(Vst3Dll, OffersOneDynamicsEffect) {
    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, PELTA_VENDOR_STRING);
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    ASSERT_EQ(factory->countClasses(), 1);
    void* object = nullptr;
    // A successful query adds a reference, which factory3->release() below gives back; the
    // fixture's own reference stays for TearDown.
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid.tuid(), &object), kResultOk);
    auto* factory3 = static_cast<IPluginFactory3*>(object);
    PClassInfoW classInfo{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &classInfo), kResultOk);
    EXPECT_STREQ(classInfo.category, "Audio Module Class");
    EXPECT_STREQ(classInfo.subCategories, "Fx|Dynamics");
    EXPECT_EQ(std::u16string(classInfo.name), u"Pelta");
    factory3->release();
    PClassInfo plain{};
    ASSERT_EQ(factory->getClassInfo(0, &plain), kResultOk);
    EXPECT_TRUE(std::memcmp(plain.cid, classInfo.cid, 16) == 0);
    // The class ID's text form is the same on every platform.
    char hex[33];
    const auto* b = reinterpret_cast<const uint8_t*>(plain.cid);
    // The first three fields are printed from little-endian storage: bytes 3 to 0, then 5 and 4,
    // then 7 and 6, and the other eight in order. The expected text starts with 50454C33, so b[0]
    // must be 0x33 and b[3] 0x50. The buffer holds 32 digits and the terminating null.
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X", b[3], b[2],
                  b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    EXPECT_STREQ(hex, "50454C33A1C64D2B8E5F1D073B92C6E4");
}

// The VST2 render is complete, and its DLL released, before the VST3 instance is made. An empty
// result means that render failed and stops the helper. The comparison is exact, without a
// tolerance, and a mismatch reports only false, not the samples.
void expectRendersAsTheVst2Dll(IPluginFactory* factory, bool offline) {
    const std::vector<float> expected = vst2DllRender(PELTA_VST2_DLL, offline);
    ASSERT_FALSE(expected.empty());
    Instance instance(factory);
    EXPECT_TRUE(instance.render(offline) == expected);
}

TEST_F(Vst3Dll, RendersAsTheVst2DllDoes) { expectRendersAsTheVst2Dll(factory, false); }

TEST_F(Vst3Dll, RendersOfflineWithRender8xAsTheVst2DllDoes) { expectRendersAsTheVst2Dll(factory, true); }

TEST_F(Vst3Dll, StateRoundTripsAndRefusesATruncatedStream) {
    Instance source(factory);
    source.controller->setParamNormalized(1, 0.3);
    source.controller->setParamNormalized(1000, 7.0 / 15);
    MemoryStream saved;
    ASSERT_EQ(source.component->getState(&saved), kResultOk);
    Instance copy(factory);
    MemoryStream load;
    // Only the bytes are handed over, so the load starts from a fresh stream object rather than
    // the one that was just written.
    load.bytes = saved.bytes;
    ASSERT_EQ(copy.component->setState(&load), kResultOk);
    MemoryStream again;
    ASSERT_EQ(copy.component->getState(&again), kResultOk);
    // Comparing the second save with the first covers all that the state holds, including
    // parameter 1, which is not read back by itself.
    EXPECT_EQ(again.bytes, saved.bytes);
    EXPECT_DOUBLE_EQ(copy.controller->getParamNormalized(1000), 7.0 / 15);

    Instance other(factory);
    MemoryStream cut;
    // Losing the last five bytes must make setState refuse. Parameter 1000 must then still read 0
    // rather than 7/15, so nothing of it may be applied before the refusal.
    cut.bytes.assign(saved.bytes.begin(), saved.bytes.end() - 5);
    EXPECT_EQ(other.component->setState(&cut), kResultFalse);
    EXPECT_DOUBLE_EQ(other.controller->getParamNormalized(1000), 0);
}

}  // namespace
