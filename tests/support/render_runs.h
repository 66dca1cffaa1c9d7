#pragma once
// pelta-render as the render-equality tests run it: a command with its output
// captured, and the samples of the file it wrote.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace render_runs {

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// pelta-render (at `exe`) with `plugin` and the arguments; its exit status, with
// what it printed in `output`.
inline int render(const std::string& exe, const std::string& plugin, const std::vector<std::string>& arguments,
                  std::string& output) {
    std::string command = quoted(exe) + " --plugin " + quoted(plugin);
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
inline std::vector<double> samplesOf(const std::filesystem::path& path) {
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

// The demo through `reference` and through `other` with each case's options: the
// two renders must agree sample for sample.
inline void expectSameRenders(const std::string& exe, const std::string& reference, const std::string& other,
                              const std::vector<Case>& cases) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pelta-render-equality-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.begin(), "--demo");
        std::string referenceLog, otherLog;
        std::vector<std::string> a = arguments, b = arguments;
        a.push_back((dir / "reference.wav").string());
        b.push_back((dir / "other.wav").string());
        ASSERT_EQ(render(exe, reference, a, referenceLog), 0) << c.name << "\n" << referenceLog;
        ASSERT_EQ(render(exe, other, b, otherLog), 0) << c.name << "\n" << otherLog;
        const std::vector<double> expected = samplesOf(dir / "reference.wav");
        const std::vector<double> rendered = samplesOf(dir / "other.wav");
        ASSERT_FALSE(expected.empty()) << c.name;
        EXPECT_TRUE(expected == rendered) << c.name << "\n" << otherLog;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace render_runs
