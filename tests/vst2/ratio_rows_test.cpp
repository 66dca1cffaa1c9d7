// Every ratio that the Ratio display can show as a row ratio ("1.1" .. "10.9")
// reaches the curve on that row, set as a host sets it: by the float that the
// displayed value maps to, and by typing the text into pelta-render's search,
// which asks the built library for its display as a host's text entry does.
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "plugin.h"
#include "power_curve_table.h"
#include "render/parameter_search.h"
#include "render/plugin.h"
#include "test_host.h"

namespace {

TEST(RatioRows, EveryDisplayedRowRatioLandsOnItsOwnRow) {
    const std::unique_ptr<render::Plugin> loaded = render::loadPlugin(PELTA_PLUGIN_PATH);
    render::Plugin& library = *loaded;
    library.open(44100, 512);
    testHost() = TestHost{};
    auto fx = std::make_unique<plugin>(testHostCallback);
    const ParameterDefinition& ratio = kParameterDefinitions[kRatio];
    for (int row = 0; row < kPowerCurveRows; ++row) {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.1 + 0.1 * row);
        const float nearest = static_cast<float>((std::stod(text) - ratio.min) / (ratio.max - ratio.min));
        const float typed = render::setByDisplay(library, kRatio, text);
        for (const float normalized : {nearest, typed}) {
            fx->setParameter(kRatio, normalized);
            char shown[9] = {};
            fx->getParameterDisplay(kRatio, shown);
            ASSERT_STREQ(shown, text) << normalized;
            for (const ChannelProcessor& ch : fx->engineState().channels) {
                EXPECT_EQ(ch.curve.row, row) << text << " at " << normalized;
                EXPECT_EQ(ch.curve.slope, 1 / ((11 + row) * 0.1)) << text << " at " << normalized;
            }
        }
    }
}

}  // namespace
