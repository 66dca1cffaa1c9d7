// End-to-end tests of pelta-render: the program is run as a user runs it, on files
// written here, with the Pelta plug-in and with the fake plug-ins of fake_plugin.cpp.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Audio {
    int channels = 0;
    int rate = 0;
    int format = 0;
    std::vector<double> samples;  // interleaved
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double at(size_t frame, int channel) const { return samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)]; }
};

struct Outcome {
    int status;
    std::string output;  // stdout and stderr together
};

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

Outcome render(const std::vector<std::string>& arguments) {
    std::string command = quoted(PELTA_RENDER_EXE);
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    command += " 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "popen failed"};
    std::string output;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output};
}

void writeAudio(const fs::path& path, int format, int channels, int rate, const std::vector<double>& samples) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(sf_writef_double(file, samples.data(), static_cast<sf_count_t>(samples.size()) / channels),
              static_cast<sf_count_t>(samples.size()) / channels);
    sf_close(file);
}

Audio readAudio(const fs::path& path) {
    Audio audio;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return audio;
    audio.channels = info.channels;
    audio.rate = info.samplerate;
    audio.format = info.format;
    audio.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_readf_double(file, audio.samples.data(), info.frames);
    sf_close(file);
    return audio;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pelta-render-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(RenderTest, DemoRendersFiniteNonSilentStereoTheSameOnEveryRun) {
    const Outcome first = render({"--demo", (dir / "a.wav").string()});
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("DRUM BUSS"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("render speed"), std::string::npos) << first.output;
    const Outcome again = render({"--demo", (dir / "b.wav").string()});
    ASSERT_EQ(again.status, 0) << again.output;
    const Outcome faster = render({"--demo", "--rate", "48000", (dir / "c.wav").string()});
    ASSERT_EQ(faster.status, 0) << faster.output;

    const Audio a = readAudio(dir / "a.wav");
    ASSERT_EQ(a.channels, 2);
    EXPECT_EQ(a.rate, 44100);
    EXPECT_EQ(a.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(a.frames(), 4u * 44100u);
    double peak = 0, squares = 0, sideways = 0;
    for (size_t i = 0; i < a.frames(); ++i) {
        for (int c = 0; c < 2; ++c) {
            ASSERT_TRUE(std::isfinite(a.at(i, c))) << "frame " << i;
            peak = std::max(peak, std::fabs(a.at(i, c)));
            squares += a.at(i, c) * a.at(i, c);
        }
        sideways = std::max(sideways, std::fabs(a.at(i, 0) - a.at(i, 1)));
    }
    EXPECT_GT(peak, 0.3);
    EXPECT_LT(peak, 1.0);
    EXPECT_GT(std::sqrt(squares / (2.0 * static_cast<double>(a.frames()))), 0.05);
    EXPECT_GT(sideways, 0.01) << "the loop is stereo, not one channel twice";

    EXPECT_EQ(readAudio(dir / "b.wav").samples, a.samples);
    const Audio c = readAudio(dir / "c.wav");
    EXPECT_EQ(c.rate, 48000);
    EXPECT_EQ(c.frames(), 4u * 48000u);
}

TEST_F(RenderTest, LatencyCompensationLinesTheOutputUpWithTheInput) {
    struct Case {
        const char* what;
        const char* plugin;
        std::vector<std::string> options;
        int inputFormat;
        int channels;
        const char* outputName;
        int outputFormat;
        size_t lateBy;
        const char* precision;
        double noise;  // largest magnitude allowed away from the impulses
    };
    const std::vector<Case> cases = {
        {"fake, stereo float WAV", FAKE_DELAY_PLUGIN, {"--block", "64"}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2,
         "out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, "32-bit", 0},
        {"fake, mono 24-bit FLAC, odd block", FAKE_DELAY_PLUGIN, {"--block", "7"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
         1, "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 0, "32-bit", 0},
        {"fake, double WAV, block longer than the file", FAKE_DELAY_PLUGIN, {"--block", "4096"},
         SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, "out.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 0, "64-bit", 0},
        {"fake, AIFF written as WAV, uncompensated", FAKE_DELAY_PLUGIN, {"--no-latency-compensation"},
         SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 37, "32-bit", 0},
        {"Pelta bypassed", PELTA_PLUGIN, {"--set", "Bypass=On"}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, "out.wav",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, "32-bit", 1e-4},
        {"Pelta bypassed, uncompensated", PELTA_PLUGIN, {"--set", "Bypass=On", "--no-latency-compensation"},
         SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, "out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, "32-bit", 1e-4},
    };
    constexpr size_t kFrames = 3000;
    constexpr size_t kLeftAt = 1000, kRightAt = 1500;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<double> input(kFrames * static_cast<size_t>(test.channels), 0.0);
        input[kLeftAt * static_cast<size_t>(test.channels)] = 0.5;
        if (test.channels == 2) input[kRightAt * 2 + 1] = -0.25;
        const std::string inputName = (test.inputFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC   ? "in.flac"
                                      : (test.inputFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF ? "in.aiff"
                                                                                                  : "in.wav";
        writeAudio(dir / inputName, test.inputFormat, test.channels, 44100, input);
        std::vector<std::string> arguments = {"--plugin", test.plugin};
        arguments.insert(arguments.end(), test.options.begin(), test.options.end());
        arguments.push_back((dir / inputName).string());
        arguments.push_back((dir / test.outputName).string());
        const Outcome outcome = render(arguments);
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_NE(outcome.output.find(test.precision), std::string::npos) << outcome.output;

        const Audio output = readAudio(dir / test.outputName);
        ASSERT_EQ(output.channels, 2);
        EXPECT_EQ(output.format, test.outputFormat);
        ASSERT_EQ(output.frames(), kFrames) << "the output keeps the input's length";
        const size_t rightAt = test.channels == 2 ? kRightAt : kLeftAt;
        const double rightValue = test.channels == 2 ? -0.25 : 0.5;
        for (size_t i = 0; i < kFrames; ++i) {
            const double left = i == kLeftAt + test.lateBy ? 0.5 : 0.0;
            const double right = i == rightAt + test.lateBy ? rightValue : 0.0;
            ASSERT_NEAR(output.at(i, 0), left, test.noise + 1e-6) << "left, frame " << i;
            ASSERT_NEAR(output.at(i, 1), right, test.noise + 1e-6) << "right, frame " << i;
        }
        fs::remove(dir / test.outputName);
    }
}

TEST_F(RenderTest, FailuresExitNonZeroWithAMessageAndLeaveNoOutput) {
    writeAudio(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, std::vector<double>(200, 0.1));
    writeAudio(dir / "three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 44100, std::vector<double>(300, 0.1));
    std::ofstream(dir / "text.wav") << "not audio\n";
    std::ofstream(dir / "text.so") << "not a library\n";
    const std::string in = (dir / "in.wav").string();
    const std::string out = (dir / "out.wav").string();
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{(dir / "missing.wav").string(), out}, 1, "missing.wav': no such file"},
        {{(dir / "text.wav").string(), out}, 1, "cannot read"},
        {{(dir / "three.wav").string(), out}, 1, "has 3 channels"},
        {{in, in}, 1, "is the input file"},
        {{"--plugin", (dir / "nothing.so").string(), in, out}, 1, "does not exist"},
        {{"--plugin", (dir / "text.so").string(), in, out}, 1, "not a loadable shared library"},
        {{"--plugin", FAKE_NO_ENTRY_PLUGIN, in, out}, 1, "exports neither VSTPluginMain nor main"},
        {{"--plugin", FAKE_NULL_PLUGIN, in, out}, 1, "returned no effect"},
        {{"--plugin", FAKE_MAGIC_PLUGIN, in, out}, 1, "wrong magic number 0x4F6F7073"},
        {{"--set", "Nope=1", in, out}, 1, "unknown parameter 'Nope'; the parameters are: Filter, Thresh., Knee"},
        {{"--set", "St.mode=Sideways", in, out}, 1, "one of: Mono-L, 2 Mono, R-S.chn, Mid., Side, M/S, Stereo"},
        {{"--set", "Thresh.=-60", in, out}, 1, "out of range: from -40.0 to 0.0 dB"},
        {{"--set", "Filter=loud", in, out}, 1, "expected Off or a number from 40 to 260 Hz"},
        {{"--program", "polka", in, out}, 1, "unknown program 'polka'; the programs are: 0 \"Default\""},
        {{"--block", "0", in, out}, 2, "--block expects a whole number from 1 to 65536"},
        {{"--rate", "fast", "--demo", out}, 2, "--rate expects a sample rate"},
        {{"--encoding", "float", in, (dir / "out.flac").string()}, 1, "FLAC files cannot hold 32-bit float"},
        {{"--frobnicate", in, out}, 2, "unknown option '--frobnicate'"},
        {{in}, 2, "expected an input and an output file"},
    };
    for (const Case& test : cases) {
        std::string line;
        for (const std::string& argument : test.arguments) line += argument + " ";
        SCOPED_TRACE(line);
        const Outcome outcome = render(test.arguments);
        EXPECT_EQ(outcome.status, test.status) << outcome.output;
        EXPECT_NE(outcome.output.find(test.message), std::string::npos) << outcome.output;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(dir / "out.flac"));
    }
}

TEST_F(RenderTest, SetTakesDisplayedValuesAndThePluginThenDisplaysThem) {
    const std::vector<std::pair<std::string, std::string>> settings = {
        {"Thresh.", "-18"},  {"St.mode", "M/S"}, {"Oversmpl", "4x"},  {"Filter", "Off"}, {"Ratio", "inf"},
        {"Attack", "37"},    {"Input", "+6"},    {"Knee", "Softer"}, {"Makeup", "2.5"}, {"Release", "333"},
        {"Lim.mode", "post"}, {"Dry/Wet", "99"},
    };
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"Thresh.", "-18.0"}, {"St.mode", "M/S"}, {"Oversmpl", "4x"},  {"Filter", "Off"}, {"Ratio", "inf"},
        {"Attack", "37"},     {"Input", "+6"},    {"Knee", "Softer"}, {"Makeup", "2.5"}, {"Release", "333"},
        {"Lim.mode", "Post"}, {"Dry/Wet", "99"},
    };
    std::vector<std::string> arguments = {"--list", "--program", "vocal (ins.1)"};
    for (const auto& [name, value] : settings) {
        arguments.push_back("--set");
        arguments.push_back(name + "=" + value);
    }
    const Outcome outcome = render(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    for (const auto& [name, display] : shown) {
        const auto at = outcome.output.find("  " + name + " ");
        ASSERT_NE(at, std::string::npos) << name << "\n" << outcome.output;
        const std::string rest = outcome.output.substr(at + name.size() + 2);
        const auto first = rest.find_first_not_of(' ');
        EXPECT_EQ(rest.substr(first, rest.find(' ', first) - first), display) << name;
    }
    EXPECT_NE(outcome.output.find("*  7  vocal (ins.1)"), std::string::npos) << outcome.output;

    // Threshold -18 dB on a -40..0 dB range is the normalized value 0.55, found by bisection.
    EXPECT_NE(outcome.output.find("Thresh.    -18.0      dB     (normalized 0.550000)"), std::string::npos) << outcome.output;

    // A plug-in with absurd texts (300-character name, no display, control characters)
    // is listed without harm.
    const Outcome fake = render({"--list", "--plugin", FAKE_DELAY_PLUGIN});
    ASSERT_EQ(fake.status, 0) << fake.output;
    EXPECT_NE(fake.output.find(std::string(300, 'N')), std::string::npos);
    EXPECT_EQ(fake.output.find('\x1b'), std::string::npos);
    EXPECT_NE(fake.output.find("Fake delay"), std::string::npos);
}

TEST_F(RenderTest, OfflineRenderingReachesThePlugin) {
    std::vector<double> input;
    for (int i = 0; i < 44100; ++i) {
        const double burst = (i / 4410) % 2 == 0 ? 0.8 : 0.05;
        input.push_back(burst * std::sin(i * 0.31));
        input.push_back(burst * std::sin(i * 0.17));
    }
    writeAudio(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, input);
    const std::string in = (dir / "in.wav").string();
    auto renderWith = [&](std::vector<std::string> options, const char* name) {
        options.push_back(in);
        options.push_back((dir / name).string());
        const Outcome outcome = render(options);
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        return readAudio(dir / name);
    };
    const Audio realtime = renderWith({"--set", "Render8x=On"}, "realtime.wav");
    const Audio offline = renderWith({"--offline", "--set", "Render8x=On"}, "offline.wav");
    const Audio offlinePlain = renderWith({"--offline"}, "offline-plain.wav");
    ASSERT_EQ(realtime.samples.size(), input.size());
    ASSERT_EQ(offline.samples.size(), input.size());
    ASSERT_EQ(offlinePlain.samples.size(), input.size());
    double eightTimes = 0, plain = 0;
    for (size_t i = 0; i < input.size(); ++i) {
        eightTimes = std::max(eightTimes, std::fabs(offline.samples[i] - realtime.samples[i]));
        plain = std::max(plain, std::fabs(offlinePlain.samples[i] - realtime.samples[i]));
    }
    // Render8x switches to 8x oversampling only for offline rendering.
    EXPECT_GT(eightTimes, 1e-3);
    EXPECT_LT(plain, 1e-5);
}

}  // namespace
