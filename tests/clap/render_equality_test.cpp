// pelta-render through the CLAP file and through the VST2 library: the same input
// and settings must give the same output, sample for sample.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int render(const std::string& plugin, const std::vector<std::string>& arguments, std::string& output) {
    std::string command = quoted(PELTA_RENDER_EXE) + " --plugin " + quoted(plugin);
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    command += " 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The samples alone: a float WAV's header carries a time stamp.
std::vector<double> samplesOf(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<double> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_double(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

struct Case {
    std::string name;
    std::vector<std::string> options;
};

std::vector<Case> cases() {
    std::vector<Case> all = {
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
    for (int program = 0; program < 16; ++program)
        all.push_back({"program " + std::to_string(program), {"--program", std::to_string(program)}});
    return all;
}

TEST(ClapRender, EqualsTheVst2RenderSampleForSample) {
    const fs::path dir = fs::temp_directory_path() / ("pelta-clap-render-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const Case& c : cases()) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.begin(), "--demo");
        std::string log2, logClap;
        std::vector<std::string> a2 = arguments, aClap = arguments;
        a2.push_back((dir / "vst2.wav").string());
        aClap.push_back((dir / "clap.wav").string());
        ASSERT_EQ(render(PELTA_VST2_PLUGIN, a2, log2), 0) << c.name << "\n" << log2;
        ASSERT_EQ(render(PELTA_CLAP_PLUGIN, aClap, logClap), 0) << c.name << "\n" << logClap;
        const std::vector<double> vst2 = samplesOf(dir / "vst2.wav");
        const std::vector<double> clap = samplesOf(dir / "clap.wav");
        ASSERT_FALSE(vst2.empty()) << c.name;
        EXPECT_TRUE(vst2 == clap) << c.name << "\n" << logClap;
    }
    fs::remove_all(dir);
}

TEST(ClapRender, ListsTheSameParametersAndPrograms) {
    std::string listed;
    ASSERT_EQ(render(PELTA_CLAP_PLUGIN, {"--list"}, listed), 0) << listed;
    std::string vst2;
    ASSERT_EQ(render(PELTA_VST2_PLUGIN, {"--list"}, vst2), 0) << vst2;
    EXPECT_NE(listed.find("Pelta by " PELTA_VENDOR_STRING), std::string::npos) << listed;
    EXPECT_NE(listed.find("2 inputs, 2 outputs, latency 2 samples"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Parameters (19)"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Programs (16)"), std::string::npos) << listed;
    // The programs' names are the VST2 build's.
    EXPECT_EQ(listed.substr(listed.find("Programs")), vst2.substr(vst2.find("Programs"))) << listed;
}

TEST(ClapRender, AFileWithoutTheEntryIsRefused) {
    const fs::path file = fs::temp_directory_path() / ("pelta-empty-" + std::to_string(::getpid()) + ".clap");
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a library", f);
    std::fclose(f);
    std::string log;
    EXPECT_EQ(render(file.string(), {"--list"}, log), 1);
    EXPECT_NE(log.find("is not a loadable shared library"), std::string::npos) << log;
    fs::remove(file);
}

}  // namespace
