// pelta-render through the CLAP file and through the VST2 library: the same input
// and settings must give the same output, sample for sample.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "parameter_info.h"
#include "program_bank.h"
#include "render_runs.h"

namespace {

namespace fs = std::filesystem;

// The tests below take a return value of 0 as success and 1 as a refused plugin, and they search
// the text left in output.
int render(const std::string& plugin, const std::vector<std::string>& arguments, std::string& output) {
    return render_runs::render(PELTA_RENDER_EXE, plugin, arguments, output);
}

// Twenty-four runs: eight hand-picked mixes of settings, precision and block size, then one for
// each program number from 0 to 15.
std::vector<render_runs::Case> cases() {
    std::vector<render_runs::Case> all = {
        {"lists", {"--program", "Master BUSS", "--set", "St.mode=M/S", "--set", "Oversmpl=8x", "--set", "Dither=Low",
                   "--set", "Input=+6", "--block", "100"}},
        {"offline Render8x", {"--offline", "--set", "Render8x=On", "--set", "Ratio=inf", "--set", "Filter=Off"}},
        {"Render8x in real time", {"--set", "Render8x=On", "--set", "Oversmpl=2x", "--block", "64"}},
        {"64-bit", {"--precision", "64", "--program", "premaster", "--set", "Lim.mode=Off", "--block", "33"}},
        {"64-bit offline", {"--precision", "64", "--offline", "--set", "Render8x=On", "--block", "4096"}},
        {"bypass", {"--set", "Bypass=On", "--set", "Sat.mode=On"}},
        {"continuous values", {"--set", "Thresh.=-31.5", "--set", "Attack=3", "--set", "Release=700", "--set",
                               "Makeup=4.5", "--set", "MidScoop=-6.0", "--set", "Dry/Wet=35", "--set", "Knee=0.3",
                               "--set", "Limiter=-3.5", "--block", "1"}},
        {"stereo modes", {"--set", "St.mode=Mono-L", "--set", "Att.mode=alpha", "--set", "Sat.mode=Off", "--block",
                          "7"}},
    };
    // Programs are picked by number here and by name in the table above. The bound is a literal,
    // so a change to kNumPrograms has to be carried over by hand.
    for (int program = 0; program < 16; ++program)
        all.push_back({"program " + std::to_string(program), {"--program", std::to_string(program)}});
    return all;
}

TEST(ClapRender, EqualsTheVst2RenderSampleForSample) {
    render_runs::expectSameRenders(PELTA_RENDER_EXE, PELTA_VST2_PLUGIN, PELTA_CLAP_PLUGIN, cases());
}

TEST(ClapRender, ListsTheSameParametersAndPrograms) {
    std::string listed;
    // An assertion, since the searches below mean nothing without a listing.
    ASSERT_EQ(render(PELTA_CLAP_PLUGIN, {"--list"}, listed), 0) << listed;
    std::string vst2;
    ASSERT_EQ(render(PELTA_VST2_PLUGIN, {"--list"}, vst2), 0) << vst2;
    // The two literals are joined at compile time, so the vendor macro must expand to a string
    // literal.
    EXPECT_NE(listed.find("Pelta by " PELTA_VENDOR_STRING), std::string::npos) << listed;
    EXPECT_NE(listed.find("2 inputs, 2 outputs, latency 2 samples"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Parameters (" + std::to_string(kNumRealParameters) + ")"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Programs (" + std::to_string(kNumPrograms) + ")"), std::string::npos) << listed;
    // The programs' names are the VST2 build's.
    EXPECT_EQ(listed.substr(listed.find("Programs")), vst2.substr(vst2.find("Programs"))) << listed;
}

TEST(ClapRender, AFileWithoutTheEntryIsRefused) {
    // The process id keeps test runs that share the temporary directory from using the same file.
    const fs::path file = fs::temp_directory_path() / ("pelta-empty-" + std::to_string(::getpid()) + ".clap");
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a library", f);
    // Closing flushes the buffered text, so the renderer finds the full contents on disk.
    std::fclose(f);
    std::string log;
    // Both checks are expectations, not assertions, so a failure still reaches the removal of the
    // file.
    EXPECT_EQ(render(file.string(), {"--list"}, log), 1);
    EXPECT_NE(log.find("is not a loadable shared library"), std::string::npos) << log;
    fs::remove(file);
}

}  // namespace
