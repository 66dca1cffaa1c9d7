// Pelta.lv2 in Ardour 7, headless through ardour7-lua (Debian package ardour) on
// JACK's dummy driver: a stereo track with a test tone and Pelta, Thresh. set,
// rendered, saved; the session reloaded in a new process renders the same.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host_programs.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An unreadable file gives an empty vector rather than a failure here, so the callers' size
// assertions have to catch it. Samples come back interleaved, frames times channels.
std::vector<float> readSamples(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    std::vector<float> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Ardour, SessionWithPeltaRendersTheSameAfterSavingAndReloading) {
    ASSERT_HOST("ardour7-lua", "ardour");
    ASSERT_HOST("jackd", "jackd2");
    ASSERT_HOST("jack_wait", "jackd2");
    const std::string dir = ::testing::TempDir() + "pelta-ardour-" + std::to_string(getpid());
    // Process ids are reused, and a run that stopped at a failed ASSERT never reached the removal
    // at the end, so old renders may still lie here.
    fs::remove_all(dir);
    // Ardour's configuration of its own, with the test tone and a float export preset.
    const fs::path config = fs::path(dir) / "config" / "ardour7";
    fs::create_directories(config / "scripts");
    fs::create_directories(config / "export");
    fs::create_directories(fs::path(dir) / "export");
    fs::copy_file(fs::path(PELTA_ARDOUR_FILES) / "pelta_test_tone.lua", config / "scripts" / "pelta_test_tone.lua");
    fs::copy_file(fs::path(PELTA_ARDOUR_FILES) / "pelta-float.preset", config / "export" / "pelta-float.preset");

    // Jackd, jack_wait and Ardour all get this name through the same environment, which keeps them
    // together and apart from other JACK servers on the machine.
    const std::string server = "pelta-ardour-" + std::to_string(getpid());
    const std::vector<std::string> environment = {
        "JACK_DEFAULT_SERVER=" + server, "JACK_NO_AUDIO_RESERVATION=1", "XDG_CONFIG_HOME=" + dir + "/config",
        "LV2_PATH=" + std::string(PELTA_LV2_PATH)};
    // Lives until the test returns, so one server carries both passes; the destructor stops it
    // even when an ASSERT leaves early.
    hosts::Child jackd;
    jackd.start({"jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "44100", "-p", "256"}, environment,
                dir + "/jackd.log");
    hosts::Child waiter;
    waiter.start({"jack_wait", "-w", "-t", "10"}, environment, dir + "/wait.log");
    // The limit is longer than jack_wait's own 10 seconds, so its exit status arrives before this
    // wait gives up.
    ASSERT_EQ(waiter.wait(15000ms), 0) << "JACK's dummy server did not start:\n" << jackd.output();

    const std::string session = dir + "/session";
    for (const char* mode : {"create", "reload"}) {
        std::vector<std::string> command = {"env"};
        // hosts::run takes no environment, so the variables go in as arguments of env. When
        // timeout cuts Ardour off it exits non-zero, which the status assertion reports.
        command.insert(command.end(), environment.begin(), environment.end());
        command.insert(command.end(), {"timeout", "120", "ardour7-lua", std::string(PELTA_ARDOUR_FILES) + "/session.lua",
                                       mode, session, dir + "/export", mode});
        const hosts::Outcome outcome = hosts::run(command);
        ASSERT_EQ(outcome.status, 0) << mode << ":\n" << outcome.output;
        EXPECT_NE(outcome.output.find("plugin: Pelta, threshold -30"), std::string::npos) << mode << ":\n" << outcome.output;
    }
    // Checks the saved file itself; the match is on literal text, so attribute order and number
    // format count too.
    const std::string saved = fileText(session + "/pelta.ardour");
    EXPECT_NE(saved.find("urn:pelta-audio:pelta"), std::string::npos);
    EXPECT_NE(saved.find("<Port symbol=\"threshold\" value=\"-30\"/>"), std::string::npos);

    const std::vector<float> first = readSamples(dir + "/export/create.wav");
    const std::vector<float> second = readSamples(dir + "/export/reload.wav");
    // Two seconds of stereo at 44100 Hz are 176400 samples. The next assertion must hold before
    // the loop, which indexes both vectors by the length of the first.
    ASSERT_EQ(first.size(), 2u * 44100 * 2);
    ASSERT_EQ(second.size(), first.size());
    double largest = 0, peak = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        largest = std::max(largest, std::fabs(static_cast<double>(first[i]) - second[i]));
        peak = std::max(peak, std::fabs(static_cast<double>(first[i])));
    }
    // Two silent renders would also agree with each other, so the comparison below means something
    // only with a real signal.
    EXPECT_GT(peak, 0.1) << "the render is silent";
    // Ardour builds instances of its own in each process, so the resamplers'
    // noise seeds, and with them the noise, differ; nothing else may.
    EXPECT_LT(largest, 1e-5);
    fs::remove_all(dir);
}

}  // namespace
