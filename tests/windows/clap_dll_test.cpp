// The CLAP DLL as a host loads it: LoadLibrary, the data symbol clap_entry by its
// plain name, the factory's plug-in, an instance driven through its tables. Its
// render must equal the VST2 DLL's sample for sample, as the VST3 DLL's does:
// the same core built with the same run-time library.
#include "windows_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "clap_host.h"
#include "reference_render.h"
#include "vst2_dll_render.h"

namespace {

using clap_test::Events;
using clap_test::Host;

TEST(ClapDll, OffersPeltaWithItsIdentity) {
    Host host(PELTA_CLAP_DLL);
    ASSERT_NE(host.factory, nullptr);
    ASSERT_EQ(host.factory->get_plugin_count(host.factory), 1u);
    const clap::plugin_descriptor* d = host.factory->get_plugin_descriptor(host.factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->id, "pelta-audio.pelta");
    EXPECT_STREQ(d->name, "Pelta");
    EXPECT_STREQ(d->vendor, PELTA_VENDOR_STRING);
    ASSERT_TRUE(host.create());
    const auto* gui = host.extension<clap::plugin_gui>(clap::EXT_GUI);
    ASSERT_NE(gui, nullptr);
    EXPECT_TRUE(gui->is_api_supported(host.plugin, "win32", false));
    EXPECT_FALSE(gui->is_api_supported(host.plugin, "x11", false));
    EXPECT_EQ(host.extension<clap::plugin_posix_fd_support>(clap::EXT_POSIX_FD_SUPPORT), nullptr);
}

void expectRendersAsTheVst2Dll(bool offline) {
    const std::vector<float> expected = vst2DllRender(PELTA_VST2_DLL, offline);
    ASSERT_FALSE(expected.empty());

    Host host(PELTA_CLAP_DLL);
    ASSERT_TRUE(host.create());
    const auto* render = host.extension<clap::plugin_render>(clap::EXT_RENDER);
    ASSERT_NE(render, nullptr);
    ASSERT_TRUE(render->set(host.plugin, offline ? clap::RENDER_OFFLINE : clap::RENDER_REALTIME));
    ASSERT_TRUE(host.plugin->activate(host.plugin, 44100, 1, reference::kBlock));
    ASSERT_TRUE(host.plugin->start_processing(host.plugin));
    std::vector<float> inL, inR;
    reference::signal(inL, inR);
    std::vector<float> outL(reference::kFrames), outR(reference::kFrames);
    Events first;
    first.add(0, reference::kRender8x, offline ? 1 : 0);
    for (int32_t start = 0; start < reference::kFrames; start += reference::kBlock) {
        Events none;
        host.process(outL.data() + start, outR.data() + start, reference::kBlock, start == 0 ? &first : &none, nullptr,
                     inL.data() + start, inR.data() + start);
    }
    std::vector<float> kept;
    for (int32_t n = 0; n < reference::kFrames; n += reference::kStride) {
        kept.push_back(outL[n]);
        kept.push_back(outR[n]);
    }
    EXPECT_TRUE(kept == expected);
}

TEST(ClapDll, RendersAsTheVst2DllDoes) { expectRendersAsTheVst2Dll(false); }

TEST(ClapDll, RendersOfflineWithRender8xAsTheVst2DllDoes) { expectRendersAsTheVst2Dll(true); }

}  // namespace
