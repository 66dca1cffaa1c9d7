// End-to-end tests of pelta-render: the program is run as a user runs it, on files
// written here, with the Pelta plug-in and with the fake plug-ins of fake_plugin.cpp.
#include <expat.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A whole sound file decoded into memory. The default value, with no channels and no samples, is
// also what readAudio returns for a file it cannot open.
struct Audio {
    int channels = 0;
    int rate = 0;
    int format = 0;
    std::vector<double> samples;  // interleaved
    // The check for zero channels keeps an Audio that was never filled from dividing by zero; it
    // has 0 frames instead.
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    // Nothing is bounds-checked here, so callers must know the channel count and length first. In
    // a stereo file, frame 3 of channel 1 is samples[7].
    double at(size_t frame, int channel) const { return samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)]; }
};

// The status is the exit code, 128 plus the signal number when a signal ended the run, or -1 when
// no process could be started.
struct Outcome {
    int status;
    std::string output;  // stdout and stderr together
};

// Makes one shell word of any text. A single quote inside closes the quoting, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'. Arguments such as "vocal (ins.1)" would
// otherwise be split at the space and fail on the parentheses.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the program through the shell and waits for it to end. Every argument goes through quoted,
// so a test may pass arbitrary text.
Outcome render(const std::vector<std::string>& arguments) {
    std::string command = quoted(PELTA_RENDER_EXE);
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    // Added unquoted, because the shell itself has to act on it. Error messages join the same pipe
    // as normal output, and an empty standard input gives end of file at once instead of waiting
    // on a terminal.
    command += " 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "popen failed"};
    std::string output;
    char chunk[4096];
    // Reads until end of file before pclose, since a program with much to say would block on a
    // full pipe. Appending by length keeps zero bytes in the text.
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
    const int status = pclose(pipe);
    // The shell may report a signal as 128 plus its number or be replaced by the program and die
    // of the signal itself. Both come out the same: an abort, signal 6, gives 134.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output};
}

// Writes interleaved samples as a test input. ASSERT_NE needs a function returning void, and when
// it fails it leaves only this helper; the calling test carries on.
void writeAudio(const fs::path& path, int format, int channels, int rate, const std::vector<double>& samples) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // The writef call counts frames, not single values: 200 values in 2 channels are 100 frames.
    // The sample vector must therefore hold a multiple of the channel count.
    EXPECT_EQ(sf_writef_double(file, samples.data(), static_cast<sf_count_t>(samples.size()) / channels),
              static_cast<sf_count_t>(samples.size()) / channels);
    // Closing completes the header and flushes the data, so it has to happen before the program is
    // started on the file.
    sf_close(file);
}

// Reads any format libsndfile knows. Integer samples are scaled to the range -1 to 1, so tests can
// compare them with the doubles they wrote. The format keeps both container and sample coding.
Audio readAudio(const fs::path& path) {
    Audio audio;
    // libsndfile wants the format field zero when it opens a file for reading, unless the file is
    // raw.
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

// Gives each test a new directory of its own, so tests can reuse names such as out.wav without
// meeting one another's files.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, which is why the pattern is a writable
        // string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "pelta-render-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Set only once the directory exists. After a failed SetUp it stays empty, and TearDown
        // does not get the bare pattern to delete.
        dir = pattern;
    }
    // remove_all deletes a symbolic link itself and not its target, which matters for the link to
    // /dev/full that one test makes here.
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

// Renders the demo twice at the default rate to compare the samples, and once at 48000 Hz to show
// that the rate changes the frame count but not the length of four seconds.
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
    // Collected in one pass: the largest magnitude, the sum of squares over both channels, and the
    // largest difference between left and right in a frame.
    double peak = 0, squares = 0, sideways = 0;
    for (size_t i = 0; i < a.frames(); ++i) {
        for (int c = 0; c < 2; ++c) {
            // Checked before the sample reaches std::max, which would keep the old peak when
            // compared with NaN and so hide it.
            ASSERT_TRUE(std::isfinite(a.at(i, c))) << "frame " << i;
            peak = std::max(peak, std::fabs(a.at(i, c)));
            squares += a.at(i, c) * a.at(i, c);
        }
        sideways = std::max(sideways, std::fabs(a.at(i, 0) - a.at(i, 1)));
    }
    EXPECT_GT(peak, 0.3);
    EXPECT_LT(peak, 1.0);
    // The RMS, over twice the frame count because both channels are summed. A single click could
    // pass the peak check above but not this one, which asks for about -26 dBFS over the whole
    // file.
    EXPECT_GT(std::sqrt(squares / (2.0 * static_cast<double>(a.frames()))), 0.05);
    EXPECT_GT(sideways, 0.01) << "the loop is stereo, not one channel twice";

    // Compares the doubles exactly, without a tolerance, so anything random or left uninitialised
    // in the render would show. An unreadable b.wav gives an empty vector and fails too.
    EXPECT_EQ(readAudio(dir / "b.wav").samples, a.samples);
    const Audio c = readAudio(dir / "c.wav");
    EXPECT_EQ(c.rate, 48000);
    EXPECT_EQ(c.frames(), 4u * 48000u);
}

// Sends one impulse per channel through a plug-in and compares every output frame, so a shift by a
// single sample, a swapped channel or stray sound is caught.
TEST_F(RenderTest, LatencyCompensationLinesTheOutputUpWithTheInput) {
    struct Case {
        const char* what;
        const char* plugin;
        std::vector<std::string> options;
        int inputFormat;
        int channels;
        const char* outputName;
        int outputFormat;
        // How many frames after its input position an impulse is expected. Compensated cases
        // expect 0; without compensation the fake's own 37 samples show, and 2 for Pelta.
        size_t lateBy;
        // Text that must appear in the program's output. Only the case with a double WAV as input
        // expects 64-bit processing.
        const char* precision;
        double noise;  // largest magnitude allowed away from the impulses
    };
    // The block sizes sit on both sides of the fake's delay of 37. With blocks of 7, the first
    // five outputs are nothing but latency; with 4096, the whole file fits in one block. The AIFF
    // case also shows that the container follows the output name while the 16-bit coding follows
    // the input.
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
    // Not a multiple of 64 or 7, so the last block is a partial one: 56 frames after 46 blocks of
    // 64, or 4 frames after 428 blocks of 7.
    constexpr size_t kFrames = 3000;
    // The channels get different positions, and below also different values and signs, so a swap
    // cannot pass unnoticed.
    constexpr size_t kLeftAt = 1000, kRightAt = 1500;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<double> input(kFrames * static_cast<size_t>(test.channels), 0.0);
        // Interleaved position: in stereo the left impulse is value 2000 and the right one value
        // 3001. Both 0.5 and -0.25 have exact 16-bit values, so the tolerance can stay at 1e-6,
        // far below one 16-bit step of about 3e-5.
        input[kLeftAt * static_cast<size_t>(test.channels)] = 0.5;
        if (test.channels == 2) input[kRightAt * 2 + 1] = -0.25;
        // The mask drops the sample coding and leaves the container, which alone decides the file
        // name ending.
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
        // Two channels are expected even for the mono input. This stops the test before the loop
        // reads channel 1, as at does no checking.
        ASSERT_EQ(output.channels, 2);
        EXPECT_EQ(output.format, test.outputFormat);
        ASSERT_EQ(output.frames(), kFrames) << "the output keeps the input's length";
        // A mono input should reach both output channels, so the right one is then expected to
        // repeat the left impulse.
        const size_t rightAt = test.channels == 2 ? kRightAt : kLeftAt;
        const double rightValue = test.channels == 2 ? -0.25 : 0.5;
        // Uncompensated through the fake, the left impulse is expected at frame 1037. The fake
        // writes NaN when it is driven in the wrong order, and NaN fails ASSERT_NEAR at any
        // tolerance.
        for (size_t i = 0; i < kFrames; ++i) {
            const double left = i == kLeftAt + test.lateBy ? 0.5 : 0.0;
            const double right = i == rightAt + test.lateBy ? rightValue : 0.0;
            ASSERT_NEAR(output.at(i, 0), left, test.noise + 1e-6) << "left, frame " << i;
            ASSERT_NEAR(output.at(i, 1), right, test.noise + 1e-6) << "right, frame " << i;
        }
        // Several cases write the same name. Without this, a run that wrote nothing could pass on
        // the file of the case before.
        fs::remove(dir / test.outputName);
    }
}

// Runs each bad command line and checks the exit status, a fragment of the message and that no
// output file appears.
TEST_F(RenderTest, FailuresExitNonZeroWithAMessageAndLeaveNoOutput) {
    // A good input, so that each case using it fails only for its other arguments. Its 200 values
    // make 100 stereo frames.
    writeAudio(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, std::vector<double>(200, 0.1));
    writeAudio(dir / "three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 44100, std::vector<double>(300, 0.1));
    // The temporary stream is destroyed at the end of the statement, so the text is on disk before
    // the program runs.
    std::ofstream(dir / "text.wav") << "not audio\n";
    std::ofstream(dir / "text.so") << "not a library\n";
    const std::string in = (dir / "in.wav").string();
    const std::string out = (dir / "out.wav").string();
    struct Case {
        std::vector<std::string> arguments;
        // In this table 2 stands for a command line that is wrong in itself, and 1 for trouble
        // with a file, a plug-in, or a parameter or program the plug-in does not accept.
        int status;
        const char* message;
    };
    // The expected wrong magic number is the ASCII codes of the fake's "Oops": 4F, 6F, 70, 73.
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
        // These checks do not end the test, so one wrong message still lets the rest of the table
        // run.
        EXPECT_EQ(outcome.status, test.status) << outcome.output;
        EXPECT_NE(outcome.output.find(test.message), std::string::npos) << outcome.output;
        // All cases share these two output names, so a file left behind by one case also fails the
        // cases after it.
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(dir / "out.flac"));
    }
}

// One accepted scale, then the rejected ones, which must end with the usage status 2 and repeat
// the offending text.
TEST_F(RenderTest, ScreenshotScaleIsANumberFromOneToFourAndTellsTheCost) {
    const std::string shot = (dir / "s.png").string();
    const Outcome scaled = render({"--screenshot", shot, "--scale", "2", "--english"});
    EXPECT_EQ(scaled.status, 0) << scaled.output;
    // Twice 672 x 504 in each direction. The time that follows differs from run to run, so the
    // expected text stops before it.
    EXPECT_NE(scaled.output.find("scale 2: 1344 x 1008, opened and drawn in "), std::string::npos) << scaled.output;
    EXPECT_TRUE(fs::exists(shot));
    // 2x catches a parser that stops at the first bad character. NaN is neither below 1 nor above
    // 4, so a range check made only of those two comparisons would let it through.
    const std::vector<std::pair<std::vector<std::string>, std::string>> usage = {
        {{"--screenshot", shot, "--scale", "0.5"}, "--scale expects a number from 1 to 4, not '0.5'"},
        {{"--screenshot", shot, "--scale", "2x"}, "--scale expects a number from 1 to 4, not '2x'"},
        {{"--screenshot", shot, "--scale", "nan"}, "--scale expects a number from 1 to 4, not 'nan'"},
        {{"--demo", (dir / "d.wav").string(), "--scale", "2"}, "--scale sets the screen scale of --screenshot"},
    };
    for (const auto& [arguments, message] : usage) {
        SCOPED_TRACE(message);
        const Outcome outcome = render(arguments);
        EXPECT_EQ(outcome.status, 2) << outcome.output;
        EXPECT_NE(outcome.output.find(message), std::string::npos) << outcome.output;
    }
}

// Sets parameters by the text a user would see, then reads them back from the printed list.
TEST_F(RenderTest, SetTakesDisplayedValuesAndThePluginThenDisplaysThem) {
    const std::vector<std::pair<std::string, std::string>> settings = {
        {"Thresh.", "-18"},  {"St.mode", "M/S"}, {"Oversmpl", "4x"},  {"Filter", "Off"}, {"Ratio", "inf"},
        {"Attack", "37"},    {"Input", "+6"},    {"Knee", "Softer"}, {"Makeup", "2.5"}, {"Release", "333"},
        {"Lim.mode", "post"}, {"Dry/Wet", "99"},
    };
    // Differs from the settings in two places: -18 comes back as -18.0, and post, typed in lower
    // case, as Post.
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"Thresh.", "-18.0"}, {"St.mode", "M/S"}, {"Oversmpl", "4x"},  {"Filter", "Off"}, {"Ratio", "inf"},
        {"Attack", "37"},     {"Input", "+6"},    {"Knee", "Softer"}, {"Makeup", "2.5"}, {"Release", "333"},
        {"Lim.mode", "Post"}, {"Dry/Wet", "99"},
    };
    // The settings are given along with a program, and the last check on this output expects that
    // program still marked with a star as the current one.
    std::vector<std::string> arguments = {"--list", "--program", "vocal (ins.1)"};
    for (const auto& [name, value] : settings) {
        arguments.push_back("--set");
        arguments.push_back(name + "=" + value);
    }
    const Outcome outcome = render(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    for (const auto& [name, display] : shown) {
        // The spaces on both sides tie the match to a whole name in the list, so a short name is
        // not found inside a longer word.
        const auto at = outcome.output.find("  " + name + " ");
        ASSERT_NE(at, std::string::npos) << name << "\n" << outcome.output;
        // Skips the two leading spaces and the name. The display is then the text up to the next
        // space, so this works only for displays without spaces, as all of those above are.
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
    // The whole name of 300 characters must come through, not a version cut at the usual short
    // length.
    EXPECT_NE(fake.output.find(std::string(300, 'N')), std::string::npos);
    // The fake's label holds an escape character that a terminal would obey, so it must not be
    // passed on.
    EXPECT_EQ(fake.output.find('\x1b'), std::string::npos);
    EXPECT_NE(fake.output.find("Fake delay"), std::string::npos);
}

// Shows that --offline is passed on to the plug-in, by using a parameter that has an effect only
// then.
TEST_F(RenderTest, OfflineRenderingReachesThePlugin) {
    std::vector<double> input;
    for (int i = 0; i < 44100; ++i) {
        // The level changes every 4410 frames, a tenth of a second: 0.8 for frames 0 to 4409, 0.05
        // for the next 4410, and so on. The channels carry different tones, about 2176 and 1193
        // Hz.
        const double burst = (i / 4410) % 2 == 0 ? 0.8 : 0.05;
        input.push_back(burst * std::sin(i * 0.31));
        input.push_back(burst * std::sin(i * 0.17));
    }
    writeAudio(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, input);
    const std::string in = (dir / "in.wav").string();
    // Takes the options by value, as it appends the file names. It returns a value, so it can use
    // EXPECT_EQ but not the ASSERT macros.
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
    // The loop below indexes all three renders by the input's 88200 values, so a shorter one must
    // stop the test here.
    ASSERT_EQ(realtime.samples.size(), input.size());
    ASSERT_EQ(offline.samples.size(), input.size());
    ASSERT_EQ(offlinePlain.samples.size(), input.size());
    // Largest sample differences from the realtime render: offline with Render8x, and offline
    // without it.
    double eightTimes = 0, plain = 0;
    for (size_t i = 0; i < input.size(); ++i) {
        eightTimes = std::max(eightTimes, std::fabs(offline.samples[i] - realtime.samples[i]));
        plain = std::max(plain, std::fabs(offlinePlain.samples[i] - realtime.samples[i]));
    }
    // Render8x switches to 8x oversampling only for offline rendering.
    EXPECT_GT(eightTimes, 1e-3);
    // The realtime render had Render8x on and this offline one did not. Their near equality shows
    // both that the switch does nothing in realtime and that offline mode alone does not change
    // the sound.
    EXPECT_LT(plain, 1e-5);
}

// The --plot table (.csv): one row per 10 ms window, columns by name, blank for "none".
struct LevelTable {
    std::map<std::string, size_t> column;
    std::vector<std::vector<double>> rows;
    // Both lookups are checked: a misspelt column or a missing window throws, and the test fails
    // instead of reading a wrong value.
    double at(size_t window, const std::string& name) const { return rows.at(window).at(column.at(name)); }
};

// Takes the column names from the first line, so tests do not depend on column order. A missing or
// empty file gives a table without rows, which the tests catch by asserting the row count.
LevelTable readLevelTable(const fs::path& path) {
    LevelTable table;
    std::ifstream in(path);
    std::string line;
    auto split = [](const std::string& text) {
        std::vector<std::string> fields;
        std::stringstream stream(text);
        for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
        // getline yields no field after a final comma: for "1,2," it gives two, and the blank
        // third is added here.
        if (!text.empty() && text.back() == ',') fields.emplace_back();
        return fields;
    };
    if (!std::getline(in, line)) return table;
    const std::vector<std::string> names = split(line);
    for (size_t i = 0; i < names.size(); ++i) table.column[names[i]] = i;
    while (std::getline(in, line)) {
        std::vector<double> row;
        for (const std::string& field : split(line)) {
            // A blank becomes NaN, apart from any real level, while strtod turns the text -inf of
            // a silent window into negative infinity.
            row.push_back(field.empty() ? std::nan("") : std::strtod(field.c_str(), nullptr));
        }
        // Makes each row as long as the header, so at finds a value, if only NaN, for every named
        // column.
        row.resize(names.size(), std::nan(""));
        table.rows.push_back(row);
    }
    return table;
}

TEST_F(RenderTest, PlotWindowsHoldTheLevelsAndTheLevelChange) {
    // A 1 kHz sine, 1 s at -30 dBFS, then 1 s at -6 dBFS: 100 windows each, ten whole
    // cycles per window, so a window's RMS is the sine's, 3.01 dB under its peak.
    constexpr int kRate = 44100;
    std::vector<double> input;
    for (int i = 0; i < 2 * kRate; ++i) {
        // The amplitudes are about 0.0316 for -30 dBFS and 0.501 for -6 dBFS.
        input.push_back(std::pow(10.0, (i < kRate ? -30 : -6) / 20.0) * std::sin(2 * M_PI * 1000 * i / kRate));
    }
    writeAudio(dir / "step.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kRate, input);
    // Makes the plug-in a plain limiter at -12 dBFS: the quiet second lies well below the
    // threshold and the loud one 6 dB above it, so the expected change can be worked out by hand.
    const std::vector<std::string> hard = {"--set", "Thresh.=-12", "--set", "Ratio=inf", "--set", "Knee=Harder",
                                           "--set", "Sat.mode=Off"};
    // Each call overwrites the same files, so the table is read into memory before the next call.
    auto plot = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> arguments = hard;
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.insert(arguments.end(), {"--plot", (dir / "levels.csv").string(), (dir / "step.wav").string(),
                                           (dir / "out.wav").string()});
        const Outcome outcome = render(arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_NE(outcome.output.find("plot: " + (dir / "levels.csv").string()), std::string::npos) << outcome.output;
        return readLevelTable(dir / "levels.csv");
    };

    const LevelTable stereo = plot({});
    // At 44100 Hz a 10 ms window is 441 frames, and the 88200 frames make exactly 200 of them.
    ASSERT_EQ(stereo.rows.size(), 200u);
    EXPECT_DOUBLE_EQ(stereo.at(100, "start_s"), 1.0);
    for (const char* channel : {"left", "right"}) {
        SCOPED_TRACE(channel);
        const std::string c = channel;
        for (size_t w = 0; w < 200; ++w) {
            const double peak = w < 100 ? -30 : -6;
            // The 441 samples of a window fall on 441 different phases of its ten cycles, so one
            // lies almost on the crest and the sample peak agrees with the sine's.
            ASSERT_NEAR(stereo.at(w, "in_" + c + "_peak_dBFS"), peak, 0.1) << "window " << w;
            ASSERT_NEAR(stereo.at(w, "in_" + c + "_rms_dBFS"), peak - 3.01, 0.1) << "window " << w;
            const double change = stereo.at(w, "change_" + c + "_dB");
            // Each of the three values is rounded to 0.001 dB, so together they can be off by
            // 0.0015.
            EXPECT_NEAR(change, stereo.at(w, "out_" + c + "_rms_dBFS") - stereo.at(w, "in_" + c + "_rms_dBFS"), 0.002);
            // Below the threshold nothing changes; 100 ms after the step the output is
            // held at the threshold, 6 dB down.
            if (w < 100) {
                EXPECT_NEAR(change, 0, 0.1) << "window " << w;
            } else if (w >= 110) {
                // Windows 100 to 109 are held only to the sum above, as the gain may still be
                // settling there.
                EXPECT_NEAR(change, -6, 0.2) << "window " << w;
                EXPECT_NEAR(stereo.at(w, "out_" + c + "_peak_dBFS"), -12, 0.2) << "window " << w;
            }
        }
    }

    // As mid and side, the mono file is all mid: the side is silent and its change blank.
    const LevelTable midSide = plot({"--plot-ms"});
    ASSERT_EQ(midSide.rows.size(), 200u);
    for (size_t w = 0; w < 200; ++w) {
        // Equal levels mean that mid is half the sum of left and right. The plain sum of two equal
        // channels would read 6.02 dB higher.
        ASSERT_NEAR(midSide.at(w, "in_mid_peak_dBFS"), stereo.at(w, "in_left_peak_dBFS"), 1e-3);
        ASSERT_NEAR(midSide.at(w, "change_mid_dB"), stereo.at(w, "change_left_dB"), 0.01);
        // Two equal channels cancel exactly, so the side must be true silence and not merely very
        // low.
        ASSERT_EQ(midSide.at(w, "in_side_rms_dBFS"), -INFINITY);
        ASSERT_TRUE(std::isnan(midSide.at(w, "change_side_dB"))) << "window " << w;
    }
}

TEST_F(RenderTest, PlotLinesTheOutputUpWithTheInputByTheLatency) {
    // Clicks two frames before the end of windows 2 (left) and 5 (right): late by the
    // fake's 37 samples they would land in the next window.
    std::vector<double> input(2 * 4410, 0.0);
    // Window 2 covers frames 882 to 1322, so a click at 1320 that came 37 frames late would be at
    // 1357, in window 3. Likewise 2644 is in window 5, which ends at 2645, and 2681 would be in
    // window 6.
    input[2 * 1320] = 0.5;
    input[2 * 2644 + 1] = -0.25;
    writeAudio(dir / "clicks.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, input);
    // The expected table is the same both times: leaving out the compensation may shift the audio
    // file, but not the plot.
    for (const bool compensated : {true, false}) {
        SCOPED_TRACE(compensated ? "compensated" : "not compensated");
        std::vector<std::string> arguments = {"--plugin", FAKE_DELAY_PLUGIN, "--plot", (dir / "clicks.csv").string()};
        if (!compensated) arguments.push_back("--no-latency-compensation");
        arguments.push_back((dir / "clicks.wav").string());
        arguments.push_back((dir / "out.wav").string());
        const Outcome outcome = render(arguments);
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        const LevelTable table = readLevelTable(dir / "clicks.csv");
        ASSERT_EQ(table.rows.size(), 10u);
        for (size_t w = 0; w < 10; ++w) {
            // The table rounds to 0.001 dB; silence is -inf.
            const std::string left = w == 2 ? "-6.021" : "-inf";
            // 0.25 is -12.041 dBFS, as 0.5 is -6.021. Every other window must be entirely silent.
            const std::string right = w == 5 ? "-12.041" : "-inf";
            // Compares levels as text with three decimals. Infinity is spelled out here because C
            // lets printf write it as either inf or infinity.
            auto shown = [&](const char* name) {
                const double value = table.at(w, name);
                char text[32];
                std::snprintf(text, sizeof text, "%.3f", value);
                return std::isinf(value) ? std::string("-inf") : std::string(text);
            };
            EXPECT_EQ(shown("in_left_peak_dBFS"), left) << "window " << w;
            EXPECT_EQ(shown("out_left_peak_dBFS"), left) << "window " << w;
            EXPECT_EQ(shown("in_right_peak_dBFS"), right) << "window " << w;
            EXPECT_EQ(shown("out_right_peak_dBFS"), right) << "window " << w;
        }
    }
}

// decoded is true only when all the pixels could be read; a file whose header already fails keeps
// size 0 x 0.
struct PngSize {
    bool decoded = false;
    unsigned width = 0, height = 0;
};

// Decodes the whole picture and not just its header, so a file cut short after a valid header is
// noticed.
PngSize decodePng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    PngSize size;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return size;
    // Must be set before the buffer is made, since PNG_IMAGE_SIZE works out the bytes from the
    // format as well as the size.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    size.decoded = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    size.width = image.width;
    size.height = image.height;
    png_image_free(&image);
    return size;
}

// The root element's name and size, or an empty name when the file is not well-formed XML.
struct SvgRoot {
    // Width and height are kept as written, with their unit, for example 1920px.
    std::string name, width, height;
};

SvgRoot parseSvg(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SvgRoot root;
    // With namespaces on, expat reports an element as its namespace, the given separator and its
    // local name, hence the space in the name the test expects.
    XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
    XML_SetUserData(parser, &root);
    // expat takes a plain C function, so the lambda captures nothing and reaches root through the
    // user data. The attributes come as name and value in turn, ended by a null pointer.
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& found = *static_cast<SvgRoot*>(data);
        // Only the first element to start is the root; the handler also runs for every element
        // inside it.
        if (!found.name.empty()) return;
        found.name = name;
        for (size_t i = 0; attributes[i] != nullptr; i += 2) {
            if (std::string(attributes[i]) == "width") found.width = attributes[i + 1];
            if (std::string(attributes[i]) == "height") found.height = attributes[i + 1];
        }
    });
    // The final 1 says that this is the whole document, so a file that breaks off early counts as
    // an error.
    const bool parsed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    // The name was stored as soon as the root opened, before any later error could be seen, so it
    // is taken back here.
    if (!parsed) root.name.clear();
    return root;
}

TEST_F(RenderTest, PlotPicturesDecodeAtTheAskedSize) {
    struct Case {
        std::vector<std::string> options;
        const char* file;
        unsigned width, height;
    };
    // The first case gives no size and so fixes the default of 1200 x 600. PLOT.PNG shows that the
    // ending is recognised in capitals too.
    const std::vector<Case> cases = {
        {{}, "plot.png", 1200, 600},
        {{"--plot-size", "640x360", "--plot-ms"}, "plot.png", 640, 360},
        {{"--plot-size", "400x300"}, "PLOT.PNG", 400, 300},
        {{"--plot-size", "1920x1080"}, "plot.svg", 1920, 1080},
    };
    for (const Case& test : cases) {
        const fs::path plot = dir / test.file;
        SCOPED_TRACE(plot.string());
        std::vector<std::string> arguments = {"--demo", (dir / "demo.wav").string(), "--plot", plot.string()};
        arguments.insert(arguments.end(), test.options.begin(), test.options.end());
        const Outcome outcome = render(arguments);
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_NE(outcome.output.find("plot: " + plot.string()), std::string::npos) << outcome.output;
        if (plot.extension() == ".svg") {
            const SvgRoot root = parseSvg(plot);
            EXPECT_EQ(root.name, "http://www.w3.org/2000/svg svg");
            EXPECT_EQ(root.width, std::to_string(test.width) + "px");
            EXPECT_EQ(root.height, std::to_string(test.height) + "px");
        } else {
            const PngSize size = decodePng(plot);
            EXPECT_TRUE(size.decoded);
            EXPECT_EQ(size.width, test.width);
            EXPECT_EQ(size.height, test.height);
        }
        // Two cases share plot.png, so the second must not find the picture of the first.
        fs::remove(plot);
    }
}

// First come plots that can be refused in advance, where neither audio nor plot may be made, then
// one that fails only while it is being written.
TEST_F(RenderTest, PlotThatCannotBeWrittenStopsBeforeTheRenderAndALateFailureKeepsTheAudio) {
    writeAudio(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, std::vector<double>(2000, 0.1));
    fs::create_directory(dir / "folder.png");
    fs::create_directory(dir / "locked");
    // Without write permission no file can be created in this folder, though it can still be
    // entered and listed.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string in = (dir / "in.wav").string();
    const std::string out = (dir / "out.wav").string();
    struct Case {
        std::string plot;
        int status;
        std::string message;
        std::string output = "";  // empty: out.wav
    };
    std::vector<Case> cases = {
        {(dir / "missing" / "p.png").string(), 1,
         "cannot write the plot '" + (dir / "missing" / "p.png").string() + "': the folder '" +
             (dir / "missing").string() + "' does not exist"},
        {(dir / "folder.png").string(), 1, "cannot write the plot '" + (dir / "folder.png").string() + "': it is a folder"},
        {(dir / "p.gif").string(), 1, "'" + (dir / "p.gif").string() + "': the name must end in .png, .svg or .csv"},
        {(dir / "p").string(), 1, "the name must end in .png, .svg or .csv"},
        {(dir / "out.png").string(), 1, "would overwrite '" + (dir / "out.png").string() + "'",
         (dir / "out.png").string()},
    };
    // Permissions do not hold back root.
    if (geteuid() != 0) {
        cases.push_back({(dir / "locked" / "p.png").string(), 1,
                         "the folder '" + (dir / "locked").string() + "' is not writable"});
    }
    for (const Case& test : cases) {
        SCOPED_TRACE(test.plot);
        const std::string output = test.output.empty() ? out : test.output;
        const Outcome outcome = render({"--plot", test.plot, in, output});
        EXPECT_EQ(outcome.status, test.status) << outcome.output;
        EXPECT_NE(outcome.output.find(test.message), std::string::npos) << outcome.output;
        // The progress text must be missing as well as the output file, which shows that the
        // refusal came before the render and not after a long wait.
        EXPECT_EQ(outcome.output.find("processing:"), std::string::npos) << "no audio goes through first";
        EXPECT_FALSE(fs::exists(output));
    }
    const std::vector<std::pair<std::vector<std::string>, std::string>> usage = {
        {{"--plot-size", "10x10", "--plot", (dir / "p.png").string(), in, out}, "--plot-size expects WIDTHxHEIGHT"},
        {{"--plot-size", "800", "--plot", (dir / "p.png").string(), in, out}, "--plot-size expects WIDTHxHEIGHT"},
        {{"--plot-ms", in, out}, "--plot-ms and --plot-size shape the picture of --plot"},
        {{"--list", "--plot", (dir / "p.png").string()}, "goes with neither --list nor --screenshot"},
    };
    for (const auto& [arguments, message] : usage) {
        SCOPED_TRACE(message);
        const Outcome outcome = render(arguments);
        EXPECT_EQ(outcome.status, 2) << outcome.output;
        EXPECT_NE(outcome.output.find(message), std::string::npos) << outcome.output;
        EXPECT_FALSE(fs::exists(dir / "p.png"));
    }

    // A plot that fails only once the audio is written: the audio stays, the status tells.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fill";
    // The link has an accepted ending and lies in a writable folder, so it passes the early
    // checks. Writing to /dev/full then fails as if the disk were full.
    fs::create_symlink("/dev/full", dir / "full.png");
    const Outcome late = render({"--plot", (dir / "full.png").string(), in, out});
    EXPECT_EQ(late.status, 1) << late.output;
    EXPECT_NE(late.output.find("cannot write the plot '" + (dir / "full.png").string() + "'"), std::string::npos)
        << late.output;
    EXPECT_NE(late.output.find("the audio was written to '" + out + "'"), std::string::npos) << late.output;
    // The input's 2000 values are 1000 stereo frames, so the audio is complete despite the failed
    // plot.
    EXPECT_EQ(readAudio(out).frames(), 1000u);
    // The program must not delete or replace what stood at the plot's path after failing to write
    // it.
    EXPECT_TRUE(fs::is_symlink(dir / "full.png"));
}

}  // namespace
