// pelta-render through the VST3 bundle and through the VST2 library: the same
// input and settings must give the same output, sample for sample.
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

// Starts the renderer through the shell, once with each plug-in, and compares the decoded samples
// of the two WAV files. Arguments are quoted first, render() runs the command and hands back its
// exit code and printed text, and samplesOf() decodes a result. A failed run ends the test before
// its file is read. The refusal test uses the same render() to check an exit code and a message.
std::string quoted(const std::string& text) {
    std::string out = "'";
    // A quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
    // added and the string reopened: it's becomes 'it'\''s'.
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int render(const std::string& plugin, const std::vector<std::string>& arguments, std::string& output) {
    std::string command = quoted(PELTA_RENDER_EXE) + " --plugin " + quoted(plugin);
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    // Joining stderr to the pipe puts error messages in output, where the tests search and print
    // them; the empty stdin keeps the child from waiting on a terminal.
    command += " 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
    const int status = pclose(pipe);
    // A death by signal maps above 128, as shells do it (signal 11 gives 139), so it cannot pass
    // for exit code 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The samples alone: a float WAV's header carries a time stamp.
std::vector<double> samplesOf(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // An unreadable file gives an empty vector. Two of those would compare equal, so the caller
    // checks for emptiness first.
    if (file == nullptr) return {};
    // sf_readf_double counts frames, not single samples, so the buffer needs frames times
    // channels.
    std::vector<double> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_double(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

struct Case {
    const char* name;
    std::vector<std::string> options;
};

TEST(Vst3Render, EqualsTheVst2RenderSampleForSample) {
    // The process ID keeps test processes running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("pelta-vst3-render-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Case cases[] = {
        {"demo", {}},
        {"programs and lists", {"--program", "Master BUSS", "--set", "St.mode=M/S", "--set", "Oversmpl=8x",
                                "--set", "Dither=Low", "--set", "Input=+6", "--block", "100"}},
        {"offline Render8x", {"--offline", "--set", "Render8x=On", "--set", "Ratio=inf", "--set", "Filter=Off"}},
        {"64-bit", {"--precision", "64", "--program", "premaster", "--set", "Lim.mode=Off", "--block", "33"}},
        {"bypass", {"--set", "Bypass=On", "--set", "Sat.mode=On"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.begin(), "--demo");
        std::string log2, log3;
        std::vector<std::string> a2 = arguments, a3 = arguments;
        a2.push_back((dir / "vst2.wav").string());
        a3.push_back((dir / "vst3.wav").string());
        ASSERT_EQ(render(PELTA_VST2_PLUGIN, a2, log2), 0) << c.name << "\n" << log2;
        ASSERT_EQ(render(PELTA_VST3_BUNDLE, a3, log3), 0) << c.name << "\n" << log3;
        const std::vector<double> vst2 = samplesOf(dir / "vst2.wav");
        const std::vector<double> vst3 = samplesOf(dir / "vst3.wav");
        ASSERT_FALSE(vst2.empty()) << c.name;
        EXPECT_TRUE(vst2 == vst3) << c.name << "\n" << log3;
    }
    fs::remove_all(dir);
}

TEST(Vst3Render, ABundleWithoutAModuleIsRefused) {
    const fs::path bundle = fs::temp_directory_path() / ("pelta-empty-" + std::to_string(::getpid())) / "Empty.vst3";
    fs::create_directories(bundle / "Contents");
    std::string log;
    EXPECT_EQ(render(bundle.string(), {"--list"}, log), 1);
    EXPECT_NE(log.find("has no module for this machine"), std::string::npos) << log;
    // The bundle sits inside the directory named after the process, so removing the parent clears
    // both.
    fs::remove_all(bundle.parent_path());
}

}  // namespace
