// pelta-render through the VST3 bundle and through the VST2 library: the same
// input and settings must give the same output, sample for sample.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render_runs.h"

namespace {

namespace fs = std::filesystem;

// Fixes the executable to pelta-render, so a test names only the plug-in and its arguments. The
// refusal test reads the error message from output, so that text must arrive there too.
int render(const std::string& plugin, const std::vector<std::string>& arguments, std::string& output) {
    return render_runs::render(PELTA_RENDER_EXE, plugin, arguments, output);
}

// Each case is a label and its extra arguments; the empty list leaves the renderer at its
// defaults. Block sizes 100 and 33 are not powers of two.
TEST(Vst3Render, EqualsTheVst2RenderSampleForSample) {
    render_runs::expectSameRenders(
        PELTA_RENDER_EXE, PELTA_VST2_PLUGIN, PELTA_VST3_BUNDLE,
        {
            {"demo", {}},
            {"programs and lists", {"--program", "Master BUSS", "--set", "St.mode=M/S", "--set", "Oversmpl=8x",
                                    "--set", "Dither=Low", "--set", "Input=+6", "--block", "100"}},
            {"offline Render8x", {"--offline", "--set", "Render8x=On", "--set", "Ratio=inf", "--set", "Filter=Off"}},
            {"64-bit", {"--precision", "64", "--program", "premaster", "--set", "Lim.mode=Off", "--block", "33"}},
            {"bypass", {"--set", "Bypass=On", "--set", "Sat.mode=On"}},
        });
}

// Contents is created but left empty, so the bundle folder exists and only its module is lacking.
// The process id keeps parallel runs apart. The checks are EXPECT, not ASSERT, so a failed one
// still reaches remove_all, which takes the parent folder because create_directories made that as
// well.
TEST(Vst3Render, ABundleWithoutAModuleIsRefused) {
    const fs::path bundle = fs::temp_directory_path() / ("pelta-empty-" + std::to_string(::getpid())) / "Empty.vst3";
    fs::create_directories(bundle / "Contents");
    std::string log;
    EXPECT_EQ(render(bundle.string(), {"--list"}, log), 1);
    EXPECT_NE(log.find("has no module for this machine"), std::string::npos) << log;
    fs::remove_all(bundle.parent_path());
}

}  // namespace
