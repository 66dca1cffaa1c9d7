// Pelta.lv2 in the LV2 hosts from Debian: lv2ls and lv2info find it in the built
// bundle with its ports, units and presets; lv2_validate and serdi find no fault in
// its Turtle; and lv2apply, GStreamer's and ffmpeg's LV2 bridges and lv2file (with
// a preset) render, sample for sample, what pelta-render renders through the VST2
// build.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host_programs.h"
#include "parameter_info.h"
#include "ports.h"
#include "program_bank.h"
#include "ttl_text.h"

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
        const hosts::Outcome stderrOnly = hosts::run({"sh", "-c", "serdi -i turtle -o ntriples \"$0\" 2>&1 >/dev/null", path});
        EXPECT_EQ(stderrOnly.status, 0) << file;
        EXPECT_EQ(stderrOnly.output, "") << file;
        triples += hosts::run({"serdi", "-i", "turtle", "-o", "ntriples", path}, false).output;
    }
    const std::string unit = "<http://lv2plug.in/ns/extensions/units#unit> <http://lv2plug.in/ns/extensions/units#";
    for (const char* u : {"hz>", "db>", "ms>", "pc>", "frame>"}) EXPECT_NE(triples.find(unit + u), std::string::npos) << u;
}

// sord_validate against the LV2 vocabularies that Debian installs.
TEST_F(Lv2Hosts, Lv2ValidateFindsNoError) {
    ASSERT_HOST("lv2_validate", "lv2-dev");
    ASSERT_HOST("sord_validate", "sordi");
    const std::string bundle = PELTA_LV2_BUNDLE;
    const hosts::Outcome check =
        hosts::run({"lv2_validate", bundle + "/manifest.ttl", bundle + "/pelta.ttl", bundle + "/presets.ttl"});
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("Found 0 errors"), std::string::npos) << check.output;
}

// The unit of every port as lilv reads it: lv2info writes the plug-in's description
// as it loaded it, read here as N-Triples, the ports' blank nodes linking each
// symbol to its unit (for the ratio, a unit of its own, by its symbol).
TEST_F(Lv2Hosts, Lv2infoSeesEachPortsUnit) {
    ASSERT_HOST("lv2info", "lilv-utils");
    ASSERT_HOST("serdi", "serdi");
    const std::string file = ::testing::TempDir() + "pelta-lv2info-" + std::to_string(getpid()) + ".ttl";
    fs::remove(file);
    const hosts::Outcome info = hosts::run({"lv2info", "-p", file, lv2port::kPluginUri});
    ASSERT_EQ(info.status, 0) << info.output;
    const hosts::Outcome triples = hosts::run({"serdi", "-i", "turtle", "-o", "ntriples", file}, false);
    fs::remove(file);
    ASSERT_EQ(triples.status, 0);

    const std::string units = "http://lv2plug.in/ns/extensions/units#";
    std::map<std::string, std::string> symbolOf, unitOf, unitSymbolOf;
    std::istringstream lines(triples.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t p = line.find(' '), o = line.find(' ', p + 1);
        if (p == std::string::npos || o == std::string::npos || line.size() < o + 3) continue;
        const std::string subject = line.substr(0, p), predicate = line.substr(p + 1, o - p - 1);
        std::string object = line.substr(o + 1, line.size() - o - 3);
        if (object.front() == '"') object = object.substr(1, object.rfind('"') - 1);
        if (object.rfind("<" + units, 0) == 0) object = object.substr(units.size() + 1, object.size() - units.size() - 2);
        if (predicate == "<http://lv2plug.in/ns/lv2core#symbol>") symbolOf[subject] = object;
        if (predicate == "<" + units + "unit>") unitOf[subject] = object;
        if (predicate == "<" + units + "symbol>") unitSymbolOf[subject] = object;
    }
    std::map<std::string, std::string> seen;
    for (const auto& [port, symbol] : symbolOf) {
        const auto unit = unitOf.find(port);
        if (unit == unitOf.end()) continue;
        const auto own = unitSymbolOf.find(unit->second);
        seen[symbol] = own == unitSymbolOf.end() ? unit->second : "own unit \"" + own->second + "\"";
    }
    // Lists and the knee show names, so they have no unit; of the other ports only
    // the latency has one.
    const std::map<std::string, std::string> expected = {
        {"filter", "hz"},  {"threshold", "db"}, {"attack", "ms"},   {"release", "ms"},
        {"ratio", "own unit \": 1\""}, {"limiter", "db"}, {"makeup", "db"}, {"mid_scoop", "db"},
        {"dry_wet", "pc"}, {"latency", "frame"},
    };
    EXPECT_EQ(seen, expected);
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

struct RenderCase {
    const char* name;
    bool offline;
    // GStreamer makes a port with scale points a list of those points: Filter,
    // Knee and Ratio take only their named values there, and start at the first.
    bool namedFilterKneeRatio;
    std::vector<Setting> settings;
};

// Each continuous parameter at one end of its range (where a displayed value and a
// port value name the same normalized value exactly), lists anywhere.
const RenderCase kRenderCases[] = {
    {"1x M/S", false, false,
     {{"Oversmpl=1x", "oversampling", "0"}, {"St.mode=M/S", "stereo_mode", "5"}, {"Thresh.=-40", "threshold", "-40"},
      {"Ratio=inf", "ratio", "11"}, {"Knee=Harder", "knee", "1"}, {"Attack=1", "attack", "1"},
      {"Release=1000", "release", "1000"}, {"Filter=260", "filter", "260"}, {"Makeup=12", "makeup", "12"},
      {"MidScoop=-12", "mid_scoop", "-12"}, {"Att.mode=alpha", "attack_mode", "1"}, {"Input=+6", "input", "1"},
      {"Lim.mode=Post", "limiter_mode", "1"}, {"Dither=Low", "dither", "1"}}},
    {"8x 2 Mono", false, false,
     {{"Oversmpl=8x", "oversampling", "3"}, {"St.mode=2 Mono", "stereo_mode", "1"}, {"Thresh.=-40", "threshold", "-40"},
      {"Ratio=1.1", "ratio", "1.1"}, {"Knee=Softer", "knee", "0"}, {"Attack=100", "attack", "100"},
      {"Release=50", "release", "50"}, {"Filter=Off", "filter", "40"}, {"Limiter=-12", "limiter", "-12"},
      {"Dry/Wet=99", "dry_wet", "99"}, {"MidScoop=12", "mid_scoop", "12"}, {"Sat.mode=On", "saturation_mode", "2"},
      {"Lim.mode=Pre", "limiter_mode", "0"}}},
    {"Render8x offline, Stereo", true, true,
     {{"Oversmpl=1x", "oversampling", "0"}, {"Render8x=On", "render_8x", "1"}, {"St.mode=Stereo", "stereo_mode", "6"},
      {"Thresh.=-40", "threshold", "-40"}, {"Ratio=inf", "ratio", "11"}, {"Knee=Harder", "knee", "1"},
      {"Filter=Off", "filter", "40"}}},
    {"4x Mid., named ends", false, true,
     {{"Oversmpl=4x", "oversampling", "2"}, {"St.mode=Mid.", "stereo_mode", "3"}, {"Thresh.=-40", "threshold", "-40"},
      {"Ratio=inf", "ratio", "11"}, {"Knee=Softer", "knee", "0"}, {"Filter=Off", "filter", "40"},
      {"Attack=100", "attack", "100"}, {"Release=50", "release", "50"}, {"Makeup=12", "makeup", "12"},
      {"Limiter=-12", "limiter", "-12"}, {"Sat.mode=On", "saturation_mode", "2"}, {"Input=+12", "input", "2"},
      {"Dither=Low", "dither", "1"}}},
};

class Lv2Renders : public Lv2Hosts {
protected:
    void SetUp() override {
        dir = ::testing::TempDir() + "pelta-lv2-renders-" + std::to_string(getpid());
        fs::create_directories(dir);
        input = dir + "/in.wav";
        writeInput(input, 44100, 44100 * 2);
    }
    void TearDown() override { fs::remove_all(dir); }

    // pelta-render through the VST2 build, unmoved for the latency, as the LV2
    // hosts deliver it; each render the first instance in its own process, so the
    // noise seeds agree.
    void renderVst2(const std::vector<std::string>& options, const std::string& output) {
        std::vector<std::string> command = {PELTA_RENDER, "--no-latency-compensation"};
        command.insert(command.end(), options.begin(), options.end());
        command.insert(command.end(), {input, output});
        const hosts::Outcome a = hosts::run(command);
        ASSERT_EQ(a.status, 0) << a.output;
    }
    void renderVst2(const RenderCase& c, const std::string& output) {
        std::vector<std::string> options;
        if (c.offline) options.push_back("--offline");
        for (const Setting& s : c.settings) options.insert(options.end(), {"--set", s.vst2});
        renderVst2(options, output);
    }
    void run(const std::vector<std::string>& command, const std::string& what) {
        const hosts::Outcome b = hosts::run(command);
        ASSERT_EQ(b.status, 0) << what << "\n" << b.output;
    }

    std::string dir, input;
};

// The same number of samples, and how many of them differ (the first named).
void expectSameSamples(const std::string& expectedPath, const std::string& actualPath, const std::string& what) {
    const std::vector<float> expected = readSamples(expectedPath);
    const std::vector<float> actual = readSamples(actualPath);
    ASSERT_EQ(expected.size(), 44100u * 2 * 2) << what;
    ASSERT_EQ(actual.size(), expected.size()) << what;
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (actual[i] != expected[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << what << ": first at sample " << first / 2 << " of channel " << first % 2;
}

TEST_F(Lv2Renders, Lv2applyRendersWhatTheVst2BuildRenders) {
    ASSERT_HOST("lv2apply", "lilv-utils");
    for (const RenderCase& c : kRenderCases) {
        std::vector<std::string> lv2 = {"lv2apply", "-i", input, "-o", dir + "/lv2.wav"};
        if (c.offline) lv2.insert(lv2.end(), {"-c", "freewheel", "1"});
        for (const Setting& s : c.settings) lv2.insert(lv2.end(), {"-c", s.symbol, s.value});
        lv2.push_back(lv2port::kPluginUri);
        renderVst2(c, dir + "/vst2.wav");
        run(lv2, c.name);
        expectSameSamples(dir + "/vst2.wav", dir + "/lv2.wav", c.name);
    }
}

// GStreamer's LV2 bridge (gstreamer1.0-plugins-bad) takes the stereo port groups
// as one stereo stream: an audio filter, named after the URI; its properties are
// the port symbols with dashes.
TEST_F(Lv2Renders, GStreamerListsAnAudioFilterThatRendersWhatTheVst2BuildRenders) {
    ASSERT_HOST("gst-inspect-1.0", "gstreamer1.0-tools");
    ASSERT_HOST("gst-launch-1.0", "gstreamer1.0-tools");
    // A registry of its own, so that the scan sees this bundle.
    setenv("GST_REGISTRY", (dir + "/gst-registry.bin").c_str(), 1);
    for (const auto& [plugin, package] : {std::pair<const char*, const char*>{"lv2", "gstreamer1.0-plugins-bad"},
                                          {"wavparse", "gstreamer1.0-plugins-good"},
                                          {"audioconvert", "gstreamer1.0-plugins-base"}}) {
        const hosts::Outcome found = hosts::run({"gst-inspect-1.0", plugin});
        ASSERT_EQ(found.status, 0) << "GStreamer's " << plugin << " is not installed (Debian package " << package
                                   << ")\n" << found.output;
    }
    const char* element = "urn-pelta-audio-pelta";
    const hosts::Outcome inspect = hosts::run({"gst-inspect-1.0", element});
    ASSERT_EQ(inspect.status, 0) << inspect.output;
    for (const char* line : {"Klass                    Filter/Effect/Audio/LV2", "+----GstAudioFilter",
                             "channels: 2", "stereo-mode", "\"DRUM BUSS\""})
        EXPECT_NE(inspect.output.find(line), std::string::npos) << "gst-inspect-1.0 lacks " << line << "\n" << inspect.output;

    for (const RenderCase& c : kRenderCases) {
        if (!c.namedFilterKneeRatio) continue;
        std::vector<std::string> gst = {"gst-launch-1.0", "-q", "filesrc", "location=" + input, "!", "wavparse", "!",
                                        "audioconvert", "!", element};
        if (c.offline) gst.push_back("freewheel=1");
        for (const Setting& s : c.settings) {
            std::string property = s.symbol;
            for (char& ch : property)
                if (ch == '_') ch = '-';
            gst.push_back(property + "=" + s.value);
        }
        gst.insert(gst.end(), {"!", "audioconvert", "!", "audio/x-raw,format=F32LE", "!", "wavenc", "!", "filesink",
                               "location=" + dir + "/gst.wav"});
        renderVst2(c, dir + "/vst2.wav");
        run(gst, c.name);
        expectSameSamples(dir + "/vst2.wav", dir + "/gst.wav", c.name);
    }
}

// ffmpeg's lv2 audio filter, its controls as symbol=value.
TEST_F(Lv2Renders, FfmpegRendersWhatTheVst2BuildRenders) {
    ASSERT_HOST("ffmpeg", "ffmpeg");
    for (const RenderCase& c : kRenderCases) {
        // Colons in an option value are escaped once for the option and once for the graph.
        std::string filter = "lv2=p=urn\\\\:pelta-audio\\\\:pelta:c=";
        if (c.offline) filter += "freewheel=1|";
        for (const Setting& s : c.settings) filter += std::string(s.symbol) + "=" + s.value + "|";
        filter.pop_back();
        renderVst2(c, dir + "/vst2.wav");
        run({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", input, "-af", filter, "-c:a",
             "pcm_f32le", dir + "/ffmpeg.wav"},
            c.name);
        expectSameSamples(dir + "/vst2.wav", dir + "/ffmpeg.wav", c.name);
    }
}

// lv2file with each factory preset: the preset's every value applied, so the render
// equals lv2apply's with the same port values; and where each continuous value names
// the program's own normalized value (a float port cannot always), pelta-render's
// render of the program.
TEST_F(Lv2Renders, Lv2fileAppliesEveryPreset) {
    ASSERT_HOST("lv2file", "lv2file");
    ASSERT_HOST("lv2apply", "lilv-utils");
    int32_t asVst2 = 0;
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        const char* name = kFactoryPrograms[p].name;
        run({"lv2file", "--ignore-clipping", "-i", input, "-o", dir + "/lv2file.wav", "-P", name, lv2port::kPluginUri},
            name);
        std::vector<std::string> lv2apply = {"lv2apply", "-i", input, "-o", dir + "/lv2apply.wav"};
        bool exact = true;
        for (int32_t i = 0; i < lv2port::kParameterPorts; ++i) {
            const double value = ttl::portValue(i, kFactoryPrograms[p].values[i]);
            lv2apply.insert(lv2apply.end(), {"-c", lv2port::kParameterSymbols[i], ttl::number(value)});
            // A list's index always maps back to the program's index.
            const ParameterDefinition& d = kParameterDefinitions[i];
            exact = exact && (d.valueNames || normalizedForPlain(d, value) == kFactoryPrograms[p].values[i]);
        }
        lv2apply.push_back(lv2port::kPluginUri);
        run(lv2apply, name);
        expectSameSamples(dir + "/lv2apply.wav", dir + "/lv2file.wav", name);
        if (!exact) continue;
        ++asVst2;
        renderVst2(std::vector<std::string>{"--program", name}, dir + "/vst2.wav");
        expectSameSamples(dir + "/vst2.wav", dir + "/lv2file.wav", std::string(name) + " against pelta-render");
    }
    EXPECT_GE(asVst2, 3) << "programs whose every value a port holds exactly";
}

}  // namespace
