// Pelta.lv2 in the LV2 tools from Debian (lilv-utils, serdi): lv2ls and lv2info
// find it in the built bundle, its Turtle parses without a warning, and lv2apply
// renders, sample for sample, what pelta-render renders through the VST2 build.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host_programs.h"
#include "ports.h"
#include "program_bank.h"

namespace {

namespace fs = std::filesystem;

// The suite set-up runs once, before the first test. It changes this process's own environment,
// which every tool started through hosts::run inherits.
class Lv2Hosts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The bundle's own folder only, then Debian's, where LV2's own vocabularies live.
        setenv("LV2_PATH", (fs::path(PELTA_LV2_BUNDLE).parent_path().string() + ":/usr/lib/lv2").c_str(), 1);
    }
};

TEST_F(Lv2Hosts, Lv2lsAndLv2infoFindThePluginWithPortsLatencyAndPresets) {
    ASSERT_HOST("lv2ls", "lilv-utils");
    ASSERT_HOST("lv2info", "lilv-utils");
    const hosts::Outcome list = hosts::run({"lv2ls"});
    ASSERT_EQ(list.status, 0) << list.output;
    // The newline ties the match to the end of the line, so a longer URI that merely starts the
    // same does not count.
    EXPECT_NE(list.output.find(std::string(lv2port::kPluginUri) + "\n"), std::string::npos) << list.output;

    const hosts::Outcome info = hosts::run({"lv2info", lv2port::kPluginUri});
    ASSERT_EQ(info.status, 0) << info.output;
    const std::string& out = info.output;
    // These are matched as literal text, column spacing included, so a change in lv2info's layout
    // fails here as well as a change in the plugin.
    for (const char* line : {"Name:              Pelta", "Class:             Compressor Plugin",
                             "Has latency:       yes, reported by port 25", lv2port::kUiUri,
                             "Symbol:      threshold", "Name:        Thresh.", "Minimum:     -40.000000",
                             "Symbol:      stereo_mode", "5 = \"M/S\"", "11 = \"inf\"", "Symbol:      freewheel",
                             "Symbol:      latency", "Symbol:      meter_level"})
        EXPECT_NE(out.find(line), std::string::npos) << "lv2info lacks " << line << "\n" << out;
    // The indentation before and the newline after enclose the name, so a preset whose name is
    // only part of another's is not taken as found.
    for (int32_t p = 0; p < kNumPrograms; ++p)
        EXPECT_NE(out.find(std::string("         ") + kFactoryPrograms[p].name + "\n"), std::string::npos)
            << "preset " << kFactoryPrograms[p].name;
    // run collects stderr by default, so the tool's complaints are in this text too. The whole
    // output is searched, which means a port or preset name containing one of these words would
    // also fail.
    for (const char* bad : {"error", "warning", "Error", "Warning"})
        EXPECT_EQ(out.find(bad), std::string::npos) << out;
}

TEST_F(Lv2Hosts, TurtleParsesWithoutAWarningAndNamesTheUnits) {
    ASSERT_HOST("serdi", "serdi");
    std::string triples;
    for (const char* file : {"manifest.ttl", "pelta.ttl", "presets.ttl"}) {
        const std::string path = std::string(PELTA_LV2_BUNDLE) + "/" + file;
        // The order of the redirections matters: stderr is first pointed at the pipe, then stdout
        // alone is dropped. Reversed, both would vanish and the check for empty output would
        // always pass. The path arrives as $0, so the shell script needs no quoting of its own.
        const hosts::Outcome stderrOnly = hosts::run({"sh", "-c", "serdi -i turtle -o ntriples \"$0\" 2>&1 >/dev/null", path});
        EXPECT_EQ(stderrOnly.status, 0) << file;
        EXPECT_EQ(stderrOnly.output, "") << file;
        // Run again with stderr left out, so that only triples are gathered.
        triples += hosts::run({"serdi", "-i", "turtle", "-o", "ntriples", path}, false).output;
    }
    // Predicate and object share this prefix, which stops after the hash sign; adding "hz>"
    // completes one object, and the closing bracket keeps longer unit names from matching.
    const std::string unit = "<http://lv2plug.in/ns/extras/units#unit> <http://lv2plug.in/ns/extras/units#";
    for (const char* u : {"hz>", "db>", "ms>", "pc>", "frame>"}) EXPECT_NE(triples.find(unit + u), std::string::npos) << u;
}

// A stereo test signal with loud and quiet stretches, written as 32-bit float.
void writeInput(const std::string& path, int rate, int frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    // The fixed start value gives the same signal on every run; the unsigned multiplication wraps
    // by definition.
    uint32_t noise = 12345;
    for (int i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        // At 44100 Hz a stretch is 11025 frames: frames 0 to 11024 are quiet, 11025 to 22049 loud,
        // and so on, which makes the compressor both act and let go.
        const double envelope = (i / (rate / 4)) % 2 ? 0.9 : 0.05;
        // The upper 24 bits divided by 2^24 lie in [0, 1), so n lies in [-0.1, 0.1) and the loud
        // stretches stay within full scale (0.9 + 0.1).
        const double n = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.2;
        // The channels get different tones and the noise with opposite signs, so swapped channels
        // or a wrong stereo mode change the result.
        samples[2 * i] = static_cast<float>(envelope * std::sin(2 * M_PI * 110 * i / rate) + n);
        samples[2 * i + 1] = static_cast<float>(envelope * std::sin(2 * M_PI * 173 * i / rate) - n);
    }
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
}

// Returns an empty vector when the file cannot be read; the length check in the test turns that
// into a failure.
std::vector<float> readSamples(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    std::vector<float> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// One setting in both notations. The two must mean the same value, as "Ratio=inf" and port value
// 11 do, or the renders differ without any fault in the plugin.
struct Setting {
    const char* vst2;  // pelta-render's --set, as displayed
    const char* symbol;
    const char* value;  // the port value
};

// With offline set, pelta-render gets --offline and lv2apply gets 1 on the freewheel port, the two
// ways of asking for the same process level.
struct RenderCase {
    const char* name;
    bool offline;
    std::vector<Setting> settings;
};

// Each continuous parameter at one end of its range (where a displayed value and a
// port value name the same normalized value exactly), lists anywhere.
const RenderCase kRenderCases[] = {
    {"1x M/S", false,
     {{"Oversmpl=1x", "oversampling", "0"}, {"St.mode=M/S", "stereo_mode", "5"}, {"Thresh.=-40", "threshold", "-40"},
      {"Ratio=inf", "ratio", "11"}, {"Knee=Harder", "knee", "1"}, {"Attack=1", "attack", "1"},
      {"Release=1000", "release", "1000"}, {"Filter=260", "filter", "260"}, {"Makeup=12", "makeup", "12"},
      {"MidScoop=-12", "mid_scoop", "-12"}, {"Att.mode=alpha", "attack_mode", "1"}, {"Input=+6", "input", "1"},
      {"Lim.mode=Post", "limiter_mode", "1"}, {"Dither=Low", "dither", "1"}}},
    {"8x 2 Mono", false,
     {{"Oversmpl=8x", "oversampling", "3"}, {"St.mode=2 Mono", "stereo_mode", "1"}, {"Thresh.=-40", "threshold", "-40"},
      {"Ratio=1.1", "ratio", "1.1"}, {"Knee=Softer", "knee", "0"}, {"Attack=100", "attack", "100"},
      {"Release=50", "release", "50"}, {"Filter=Off", "filter", "40"}, {"Limiter=-12", "limiter", "-12"},
      {"Dry/Wet=99", "dry_wet", "99"}, {"MidScoop=12", "mid_scoop", "12"}, {"Sat.mode=On", "saturation_mode", "2"},
      {"Lim.mode=Pre", "limiter_mode", "0"}}},
    {"Render8x offline, Stereo", true,
     {{"Oversmpl=1x", "oversampling", "0"}, {"Render8x=On", "render_8x", "1"}, {"St.mode=Stereo", "stereo_mode", "6"},
      {"Thresh.=-40", "threshold", "-40"}, {"Ratio=inf", "ratio", "11"}, {"Knee=Harder", "knee", "1"}}},
};

TEST_F(Lv2Hosts, Lv2applyRendersWhatTheVst2BuildRenders) {
    ASSERT_HOST("lv2apply", "lilv-utils");
    const std::string dir = ::testing::TempDir() + "pelta-lv2apply-" + std::to_string(getpid());
    fs::create_directories(dir);
    const std::string input = dir + "/in.wav";
    writeInput(input, 44100, 44100 * 2);
    for (const RenderCase& c : kRenderCases) {
        // Each render is the first instance in its own process, so the noise seeds
        // agree; neither output is moved for the latency.
        std::vector<std::string> vst2 = {PELTA_RENDER, "--no-latency-compensation"};
        if (c.offline) vst2.push_back("--offline");
        std::vector<std::string> lv2 = {"lv2apply", "-i", input, "-o", dir + "/lv2.wav"};
        if (c.offline) lv2.insert(lv2.end(), {"-c", "freewheel", "1"});
        for (const Setting& s : c.settings) {
            vst2.insert(vst2.end(), {"--set", s.vst2});
            lv2.insert(lv2.end(), {"-c", s.symbol, s.value});
        }
        // The files follow the options for pelta-render, while lv2apply takes its files through -i
        // and -o and the plugin's URI last.
        vst2.insert(vst2.end(), {input, dir + "/vst2.wav"});
        lv2.push_back(lv2port::kPluginUri);
        const hosts::Outcome a = hosts::run(vst2);
        ASSERT_EQ(a.status, 0) << c.name << "\n" << a.output;
        const hosts::Outcome b = hosts::run(lv2);
        ASSERT_EQ(b.status, 0) << c.name << "\n" << b.output;

        const std::vector<float> expected = readSamples(dir + "/vst2.wav");
        const std::vector<float> actual = readSamples(dir + "/lv2.wav");
        ASSERT_EQ(actual.size(), expected.size()) << c.name;
        // Equal sizes alone would also hold for two unreadable files, both empty. 176400 samples
        // are the two input seconds in stereo, so neither build may lengthen or shorten the
        // material.
        ASSERT_EQ(expected.size(), 44100u * 2 * 2) << c.name;
        size_t differing = 0, first = 0;
        // The comparison is exact. The counter goes up on each mismatch, but its old value is zero
        // only at the first one, so first keeps the earliest index.
        for (size_t i = 0; i < expected.size(); ++i)
            if (actual[i] != expected[i] && differing++ == 0) first = i;
        // The index is interleaved: 7 is reported as sample 3 of channel 1.
        EXPECT_EQ(differing, 0u) << c.name << ": first at sample " << first / 2 << " of channel " << first % 2;
    }
    fs::remove_all(dir);
}

}  // namespace
