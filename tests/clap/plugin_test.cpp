// The built Pelta.clap through its entry, as a host drives it: the factory, the
// parameters both ways, events at their frames, the state over short and broken
// streams, and calls with null pointers or out of order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "clap_host.h"
#include "identity.h"
#include "parameter_info.h"
#include "program_bank.h"

namespace {

using clap_test::Events;
using clap_test::Host;
using clap_test::Output;

// The id of the program change. It is set apart from the real parameters, whose ids equal their
// indexes.
constexpr clap::id kProgramId = 1000;

// Gives each test a fresh instance that is already activated at 44100 Hz for up to 4096 frames and
// processing. There is no TearDown: the Host member destroys the instance and then closes the
// module.
class ClapPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host.factory, nullptr);
        ASSERT_TRUE(host.create());
        params = host.extension<clap::plugin_params>(clap::EXT_PARAMS);
        state = host.extension<clap::plugin_state>(clap::EXT_STATE);
        ASSERT_NE(params, nullptr);
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(host.plugin->activate(host.plugin, 44100, 1, 4096));
        ASSERT_TRUE(host.plugin->start_processing(host.plugin));
    }
    // What the parameter holds after a host sent `plain`: values are kept as
    // floats between 0 and 1.
    static double held(int32_t index, double plain) {
        // Takes the same route through the normalized float as the plug-in's values, so rounding
        // is identical on both sides and the tests can compare doubles with ==.
        ParameterInfo probe(kParameterDefinitions[index]);
        probe.setNormalized(normalizedForPlain(kParameterDefinitions[index], plain));
        return probe.value();
    }
    double value(clap::id id) {
        // NaN equals nothing, so a get_value that reports success without writing fails the
        // caller's comparison.
        double v = std::numeric_limits<double>::quiet_NaN();
        EXPECT_TRUE(params->get_value(host.plugin, id, &v));
        return v;
    }
    std::string text(clap::id id, double v) {
        char buffer[256];
        // A marker in place of the text, so that a refusal cannot be mistaken for an empty
        // display.
        if (!params->value_to_text(host.plugin, id, v, buffer, sizeof buffer)) return "<false>";
        return buffer;
    }
    // A block of a test tone through the plug-in, its output returned.
    std::vector<float> run(uint32_t frames, Events* events = nullptr, Output* out = nullptr) {
        std::vector<float> left(frames), right(frames);
        for (uint32_t i = 0; i < frames; ++i) {
            // phase carries on from the previous call, so consecutive blocks form one unbroken
            // tone.
            left[i] = 0.6f * std::sin(0.05f * static_cast<float>(i + phase));
            right[i] = 0.4f * std::sin(0.031f * static_cast<float>(i + phase));
        }
        phase += frames;
        // Processed in place: the tone in both buffers is replaced by the output.
        host.process(left.data(), right.data(), frames, events, out);
        // The result is the whole left channel followed by the whole right one, 2 * frames
        // samples.
        left.insert(left.end(), right.begin(), right.end());
        return left;
    }

    Host host{PELTA_CLAP_PLUGIN};
    const clap::plugin_params* params = nullptr;
    const clap::plugin_state* state = nullptr;
    uint32_t phase = 0;
};

TEST(ClapFactory, OffersOnePluginWithItsIdentity) {
    Host host(PELTA_CLAP_PLUGIN);
    ASSERT_NE(host.factory, nullptr);
    EXPECT_EQ(host.factory->get_plugin_count(host.factory), 1u);
    // With one plug-in, index 1 is the first one past the end.
    EXPECT_EQ(host.factory->get_plugin_descriptor(host.factory, 1), nullptr);
    const clap::plugin_descriptor* d = host.factory->get_plugin_descriptor(host.factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(clap::version_is_compatible(d->clap_version));
    EXPECT_STREQ(d->id, "pelta-audio.pelta");
    EXPECT_STREQ(d->name, "Pelta");
    EXPECT_STREQ(d->vendor, PELTA_VENDOR_STRING);
    EXPECT_STREQ(d->version, kVersion);
    std::vector<std::string> features;
    // The feature list ends with a null pointer, not with a count.
    for (const char* const* f = d->features; *f; ++f) features.push_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "compressor", "stereo"}));

    EXPECT_EQ(host.entry->get_factory("clap.preset-discovery-factory/2"), nullptr);
    EXPECT_EQ(host.entry->get_factory(nullptr), nullptr);
    EXPECT_EQ(host.factory->create_plugin(host.factory, &host.host, "pelta-audio.other"), nullptr);
    EXPECT_EQ(host.factory->create_plugin(host.factory, &host.host, nullptr), nullptr);
    EXPECT_EQ(host.factory->create_plugin(host.factory, nullptr, "pelta-audio.pelta"), nullptr);
    // The same host with nothing but its declared version changed, so a refusal can only come from
    // the version.
    clap::host old = host.host;
    old.clap_version = {0, 9, 0};
    EXPECT_EQ(host.factory->create_plugin(host.factory, &old, "pelta-audio.pelta"), nullptr);
    // Nested entry calls, as a host and a wrapper of the same file make them.
    EXPECT_TRUE(host.entry->init(PELTA_CLAP_PLUGIN));
    // Closes only the nested init. The Host's own init is still open, so the module must go on
    // working until ~Host calls deinit for it.
    host.entry->deinit();
}

TEST_F(ClapPlugin, PortsLatencyAndTailAreFixed) {
    const auto* ports = host.extension<clap::plugin_audio_ports>(clap::EXT_AUDIO_PORTS);
    ASSERT_NE(ports, nullptr);
    // Input and output have to answer alike, so both directions go through the same checks.
    for (const bool input : {true, false}) {
        EXPECT_EQ(ports->count(host.plugin, input), 1u);
        clap::audio_port_info info{};
        ASSERT_TRUE(ports->get(host.plugin, 0, input, &info));
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_EQ(info.flags & clap::AUDIO_PORT_IS_MAIN, clap::AUDIO_PORT_IS_MAIN);
        EXPECT_STREQ(info.port_type, "stereo");
        // Names port 0 of the other direction as the partner, which permits the shared buffers
        // that Host::process uses by default.
        EXPECT_EQ(info.in_place_pair, 0u);
        EXPECT_FALSE(ports->get(host.plugin, 1, input, &info));
        EXPECT_FALSE(ports->get(host.plugin, 0, input, nullptr));
    }
    EXPECT_EQ(host.extension<clap::plugin_latency>(clap::EXT_LATENCY)->get(host.plugin), 2u);
    EXPECT_EQ(host.extension<clap::plugin_tail>(clap::EXT_TAIL)->get(host.plugin), 0u);
    // The table type is irrelevant here, since only null is expected back.
    EXPECT_EQ(host.extension<clap::plugin_params>("clap.unknown"), nullptr);
    EXPECT_EQ(host.extension<clap::plugin_params>(clap::EXT_NOTE_PORTS), nullptr);
}

TEST_F(ClapPlugin, TheRealParametersKeepTheirNumbersAndTheProgramChangeItsId) {
    // The real parameters plus one more entry, the program change, which comes last.
    ASSERT_EQ(params->count(host.plugin), static_cast<uint32_t>(kNumRealParameters + 1));
    for (uint32_t i = 0; i < params->count(host.plugin); ++i) {
        clap::param_info info{};
        ASSERT_TRUE(params->get_info(host.plugin, i, &info)) << i;
        EXPECT_NE(info.flags & clap::PARAM_IS_AUTOMATABLE, 0u) << i;
        EXPECT_EQ(info.flags & clap::PARAM_IS_READONLY, 0u) << i;
        EXPECT_LE(info.min_value, info.default_value) << i;
        EXPECT_LE(info.default_value, info.max_value) << i;
        // The program change has no row of its own among the definitions checked below, so it is
        // verified here and skipped.
        if (i == static_cast<uint32_t>(kNumRealParameters)) {
            EXPECT_EQ(info.id, kProgramId);
            EXPECT_STREQ(info.name, "Program");
            EXPECT_EQ(info.max_value, kNumPrograms - 1);
            continue;
        }
        const ParameterDefinition& d = kParameterDefinitions[i];
        EXPECT_EQ(info.id, i);
        EXPECT_STREQ(info.name, d.name);
        EXPECT_EQ(info.min_value, d.min);
        EXPECT_EQ(info.max_value, d.max);
        // A parameter is stepped exactly when its definition has names for its values.
        EXPECT_EQ((info.flags & clap::PARAM_IS_STEPPED) != 0, d.valueNames != nullptr) << i;
        EXPECT_EQ(value(info.id), info.default_value) << i;
    }
    clap::param_info info{};
    // get_info goes by index, and this is the first one past the program change.
    EXPECT_FALSE(params->get_info(host.plugin, kNumRealParameters + 1, &info));
    EXPECT_FALSE(params->get_info(host.plugin, 0, nullptr));
    double v = 0;
    // get_value goes by id, not by index: the program change sits at index kNumRealParameters, but
    // only kProgramId reaches it.
    EXPECT_FALSE(params->get_value(host.plugin, kNumRealParameters, &v));
    EXPECT_FALSE(params->get_value(host.plugin, 0, nullptr));
}

TEST_F(ClapPlugin, DisplayTextsGoBothWays) {
    const struct {
        clap::id id;
        double value;
        const char* shown;
    } cases[] = {
        {kFilter, 40, "Off"},      {kFilter, 150, "150"},     {kThreshold, -12.5, "-12.5"},
        {kKnee, 1, "Harder"},      {kRatio, 11, "inf"},       {kStereoMode, 5, "M/S"},
        {kOversampling, 3, "8x"},  {kInput, 3, "-12"},        {kDither, 1, "Low"},
        {kProgramId, 0, "Default"}, {kProgramId, 5, "DRUM BUSS"},
    };
    // Each value is shown, parsed and shown again. The texts are compared rather than the numbers,
    // since a display may round and the parsed value need not match the original exactly.
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.id, c.value), c.shown) << c.id;
        double back = -1;
        ASSERT_TRUE(params->text_to_value(host.plugin, c.id, c.shown, &back)) << c.shown;
        EXPECT_EQ(text(c.id, back), c.shown) << c.shown;
    }
    double back = 0;
    // Neither words nor anything that is not a finite number is accepted; 1e999 overflows a
    // double. The ratio's "inf" above parses only because it is that parameter's own display text.
    for (const char* bad : {"", "abc", "nan", "1e999", "-inf"})
        EXPECT_FALSE(params->text_to_value(host.plugin, kThreshold, bad, &back)) << bad;
    EXPECT_FALSE(params->text_to_value(host.plugin, kStereoMode, "Quad", &back));
    EXPECT_FALSE(params->text_to_value(host.plugin, 77, "1", &back));
    EXPECT_FALSE(params->text_to_value(host.plugin, kThreshold, nullptr, &back));
    // A number beyond the range is the range's end.
    ASSERT_TRUE(params->text_to_value(host.plugin, kThreshold, "-99", &back));
    // Clamped from -99, whereas the texts above are refused outright.
    EXPECT_EQ(back, -40);
    // Room for the terminator alone. The call still succeeds, and the initial 'x' shows that the
    // zero was really written.
    char one[1] = {'x'};
    ASSERT_TRUE(params->value_to_text(host.plugin, kThreshold, -3, one, 1));
    EXPECT_EQ(one[0], '\0');
    EXPECT_FALSE(params->value_to_text(host.plugin, kThreshold, -3, nullptr, 8));
    EXPECT_FALSE(params->value_to_text(host.plugin, 77, 0, one, 1));
    EXPECT_EQ(text(kThreshold, std::nan("")), "<false>");
}

// A copy of the module of its own: loaded afresh, its first instance draws the
// same noise seeds as any other copy's first instance.
std::string freshCopy(const std::string& name) {
    // The loader returns the module already in memory when the same file is opened twice, so
    // independent statics need a separate file. The process id keeps test runs in parallel apart.
    const std::filesystem::path copy =
        std::filesystem::temp_directory_path() / ("pelta-" + name + "-" + std::to_string(::getpid()) + ".clap");
    std::filesystem::copy_file(PELTA_CLAP_PLUGIN, copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

// A 256-frame tone through a fresh instance in blocks of the sizes given, each
// block with its events.
std::vector<float> renderFresh(const std::string& module, std::vector<std::pair<uint32_t, Events>> blocks) {
    // The block sizes may add up to 256 at most, since each block starts where the last one ended
    // in buffers of that length.
    Host host(module.c_str());
    // The loaded module stays mapped after its file name is gone, so no copy is left in the
    // temporary directory, even when a check fails later.
    std::remove(module.c_str());
    // Failure gives an empty result, which the caller has to rule out before comparing two
    // renders.
    if (!host.create() || !host.plugin->activate(host.plugin, 44100, 1, 4096)) return {};
    std::vector<float> left(256), right(256);
    for (uint32_t i = 0; i < 256; ++i) {
        left[i] = 0.6f * std::sin(0.05f * static_cast<float>(i));
        right[i] = 0.4f * std::sin(0.031f * static_cast<float>(i));
    }
    uint32_t at = 0;
    // By reference, because process() calls view(), which writes the event list inside the Events
    // object.
    for (auto& [frames, events] : blocks) {
        host.process(left.data() + at, right.data() + at, frames, &events);
        at += frames;
    }
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

TEST(ClapEvents, ApplyAtTheirFrames) {
    // Changes at frame 100 of a 256-frame block sound as a block split there.
    Events split;
    split.add(100, kThreshold, -30);
    split.add(100, kStereoMode, 5);
    Events atStart;
    atStart.add(0, kThreshold, -30);
    atStart.add(0, kStereoMode, 5);
    const std::vector<float> one = renderFresh(freshCopy("one"), {{256, split}});
    // The blocks of 100 and 156 frames cover the same 256, so time 0 of the second is frame 100 of
    // the tone.
    const std::vector<float> two = renderFresh(freshCopy("two"), {{100, Events{}}, {156, atStart}});
    // 256 frames for each of two channels. This also keeps two failed, empty renders from counting
    // as equal.
    ASSERT_EQ(one.size(), 512u);
    // Bit-exact equality is possible only because each render comes from a first instance with the
    // same noise seeds.
    EXPECT_TRUE(one == two);
    const std::vector<float> unchanged = renderFresh(freshCopy("three"), {{256, Events{}}});
    // The first 100 samples of the left channel match a render without events, so the change does
    // not act early; the next check shows that it does act.
    EXPECT_TRUE(std::equal(one.begin(), one.begin() + 100, unchanged.begin()));
    EXPECT_FALSE(one == unchanged);
}

TEST_F(ClapPlugin, EventsAHostGetsWrongAreIgnoredOrClamped) {
    Events events;
    events.add(0, kThreshold, std::nan(""));
    events.add(0, kMakeup, std::numeric_limits<double>::infinity());
    events.add(0, kAttack, -1e9);
    events.add(0, 4711, 0.5);
    events.add(0, kSpare1, 0.5);
    events.add(5000, kRelease, 500);  // past the block's end: after its last frame
    clap::event_param_value foreign{};
    // Space 7 is not the core space, and an event type has its meaning only within its own space,
    // so this must not be taken for a parameter value.
    foreign.header = {sizeof foreign, 0, 7, clap::EVENT_PARAM_VALUE, 0};
    foreign.param_id = kKnee;
    foreign.value = 0.5;
    events.values.push_back(foreign);
    clap::event_param_value shortEvent = foreign;
    // Declares only the 16 bytes of the header. The value does follow in memory, but the plug-in
    // has to go by the declared size and leave it unread.
    shortEvent.header = {16, 0, clap::CORE_EVENT_SPACE_ID, clap::EVENT_PARAM_VALUE, 0};
    events.values.push_back(shortEvent);
    // Taken beforehand, since both malformed events aim at this parameter and must leave it as it
    // was.
    const double knee = value(kKnee);
    run(64, &events);
    // NaN has no place in the range, so the event is dropped and the old value stays. The infinity
    // and the -1e9 do have a nearest end, and give 12 and 1.
    EXPECT_EQ(value(kThreshold), -10);
    EXPECT_EQ(value(kMakeup), 12);
    EXPECT_EQ(value(kAttack), 1);
    // An event at frame 5000 of a 64-frame block is late but not lost: its value holds once the
    // block is done.
    EXPECT_EQ(value(kRelease), held(kRelease, 500));
    EXPECT_EQ(value(kKnee), knee);
    // No frames at all, and flush outside processing, take the same events.
    Events late;
    late.add(0, kDryWet, 50);
    // A block without frames makes no sound but still has to take its events.
    run(0, &late);
    EXPECT_EQ(value(kDryWet), held(kDryWet, 50));
    Events flushed;
    flushed.add(0, kDryWet, 20);
    host.plugin->stop_processing(host.plugin);
    // No output list is given, so flush must cope with null there, and in the last call with null
    // for both lists.
    params->flush(host.plugin, flushed.view(), nullptr);
    EXPECT_EQ(value(kDryWet), held(kDryWet, 20));
    params->flush(host.plugin, nullptr, nullptr);
}

TEST_F(ClapPlugin, AProgramChangeAnnouncesEveryValue) {
    Events events;
    events.add(0, kProgramId, 5);
    Output out;
    run(32, &events, &out);
    EXPECT_EQ(value(kProgramId), 5);
    // One event for each real parameter and none for the program itself, which the host has just
    // set.
    ASSERT_EQ(out.events.size(), static_cast<size_t>(kNumRealParameters));
    for (int32_t i = 0; i < kNumRealParameters; ++i) {
        EXPECT_EQ(out.header(static_cast<size_t>(i)).type, clap::EVENT_PARAM_VALUE);
        EXPECT_EQ(out.value(static_cast<size_t>(i)).param_id, static_cast<clap::id>(i));
        // What is announced has to equal what get_value answers, to the last bit.
        EXPECT_EQ(out.value(static_cast<size_t>(i)).value, value(static_cast<clap::id>(i)));
    }
    ParameterInfo threshold(kParameterDefinitions[kThreshold]);
    // Factory programs store normalized values, so the expected one goes through ParameterInfo to
    // become a plain value.
    threshold.setNormalized(kFactoryPrograms[5].values[kThreshold]);
    EXPECT_EQ(value(kThreshold), threshold.value());
    // The same program again changes nothing and says nothing.
    Output again;
    // The list still holds the change to program 5, which is already the current one.
    run(32, &events, &again);
    EXPECT_TRUE(again.events.empty());
}

// Streams that take or give at most `chunk` bytes a call, and fail after `limit`.
struct Stream {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    // One byte a call by default, so a save or load that does not loop over short transfers fails.
    size_t chunk = 1;
    size_t limit = SIZE_MAX;
    // Both tables point back at this object, so a Stream is filled in place and never copied or
    // moved.
    clap::ostream out{this, write};
    clap::istream in{this, read};

    static int64_t CLAP_ABI write(const clap::ostream* s, const void* buffer, uint64_t size) {
        Stream& self = *static_cast<Stream*>(s->ctx);
        // Once limit bytes are stored every write fails with -1; the write before it is cut to end
        // exactly there.
        if (self.bytes.size() >= self.limit) return -1;
        const size_t n = std::min<size_t>({static_cast<size_t>(size), self.chunk, self.limit - self.bytes.size()});
        self.bytes.insert(self.bytes.end(), static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + n);
        return static_cast<int64_t>(n);
    }
    static int64_t CLAP_ABI read(const clap::istream* s, void* buffer, uint64_t size) {
        Stream& self = *static_cast<Stream*>(s->ctx);
        if (self.at >= self.limit) return -1;
        // At the end of the data this comes to 0, the end-of-stream answer, which a reader must
        // tell apart from the -1 of a failing stream.
        const size_t n = std::min<size_t>({static_cast<size_t>(size), self.chunk, self.bytes.size() - self.at});
        // memcpy must not be given a null pointer even for no bytes, and an empty vector's data()
        // may be null.
        if (n > 0) std::memcpy(buffer, self.bytes.data() + self.at, n);
        self.at += n;
        return static_cast<int64_t>(n);
    }
};

TEST_F(ClapPlugin, StateMovesOverShortStreamsAndRefusesWhatIsBroken) {
    Events events;
    // Both values differ from the defaults, so a load that does nothing cannot pass.
    events.add(0, kThreshold, -22);
    events.add(0, kOversampling, 3);
    run(16, &events);
    Stream saved;
    ASSERT_TRUE(state->save(host.plugin, &saved.out));
    ASSERT_GT(saved.bytes.size(), 12u);

    Stream failing;
    failing.limit = 100;
    EXPECT_FALSE(state->save(host.plugin, &failing.out));

    // A second instance starts from the defaults. The tables are fetched again because the one
    // they came from is gone, and it is not activated, so loading has to work without that.
    ASSERT_TRUE(host.create());
    params = host.extension<clap::plugin_params>(clap::EXT_PARAMS);
    state = host.extension<clap::plugin_state>(clap::EXT_STATE);
    const auto loads = [&](std::vector<uint8_t> bytes, size_t limit = SIZE_MAX) {
        // Every attempt gets its own stream, read from the start one byte at a time.
        Stream s;
        s.bytes = std::move(bytes);
        s.limit = limit;
        return state->load(host.plugin, &s.in);
    };
    std::vector<uint8_t> truncated(saved.bytes.begin(), saved.bytes.end() - 1);
    std::vector<uint8_t> corrupt = saved.bytes;
    corrupt[0] = 'X';
    std::vector<uint8_t> newer = saved.bytes;
    newer[4] = 2;
    std::vector<uint8_t> outOfRange = saved.bytes;
    // Four bytes of 0x7f read as a float of about 3.4e38, far outside the range of 0 to 1. The
    // whole state must be refused for it, not the one value clamped.
    std::memset(outOfRange.data() + 16, 0x7f, 4);  // the first live value: NaN
    for (const auto& bad : {truncated, corrupt, newer, outOfRange, std::vector<uint8_t>{}})
        EXPECT_FALSE(loads(bad));
    // The bytes are intact this time, but the stream reports an error after 40 of them.
    EXPECT_FALSE(loads(saved.bytes, 40));
    // Loading is all or nothing: after every refusal the default still stands, and the host was
    // never asked to rescan.
    EXPECT_EQ(value(kThreshold), -10);
    EXPECT_EQ(host.record.rescans, 0);

    ASSERT_TRUE(loads(saved.bytes));
    EXPECT_EQ(value(kThreshold), held(kThreshold, -22));
    EXPECT_EQ(value(kOversampling), 3);
    EXPECT_EQ(host.record.rescans, 1);
    // Exactly the flag for values: a loaded state changes neither names nor ranges.
    EXPECT_EQ(host.record.lastRescanFlags, clap::PARAM_RESCAN_VALUES);
    EXPECT_FALSE(state->load(host.plugin, nullptr));
    EXPECT_FALSE(state->save(host.plugin, nullptr));
}

TEST_F(ClapPlugin, RenderModesAreTheTwoKnownOnes) {
    const auto* render = host.extension<clap::plugin_render>(clap::EXT_RENDER);
    ASSERT_NE(render, nullptr);
    EXPECT_FALSE(render->has_hard_realtime_requirement(host.plugin));
    EXPECT_TRUE(render->set(host.plugin, clap::RENDER_OFFLINE));
    EXPECT_TRUE(render->set(host.plugin, clap::RENDER_REALTIME));
    EXPECT_FALSE(render->set(host.plugin, 2));
}

TEST_F(ClapPlugin, TheEditorIsEmbeddedAtTheHostsScale) {
    const auto* gui = host.extension<clap::plugin_gui>(clap::EXT_GUI);
    ASSERT_NE(gui, nullptr);
    EXPECT_TRUE(gui->is_api_supported(host.plugin, "x11", false));
    EXPECT_FALSE(gui->is_api_supported(host.plugin, "x11", true));
    EXPECT_FALSE(gui->is_api_supported(host.plugin, "wayland", false));
    EXPECT_FALSE(gui->is_api_supported(host.plugin, nullptr, false));
    const auto size = [&] {
        uint32_t width = 0, height = 0;
        EXPECT_TRUE(gui->get_size(host.plugin, &width, &height));
        return std::make_pair(width, height);
    };
    EXPECT_EQ(size(), std::make_pair(672u, 504u));
    EXPECT_FALSE(gui->can_resize(host.plugin));
    // The editor cannot be resized freely, so set_size accepts just the size it already has, as
    // the next call shows.
    EXPECT_FALSE(gui->set_size(host.plugin, 800, 600));
    EXPECT_TRUE(gui->set_size(host.plugin, 672, 504));
    // Before the window opens, a scale only changes the size it will have.
    EXPECT_FALSE(gui->set_scale(host.plugin, 0));
    EXPECT_FALSE(gui->set_scale(host.plugin, std::nan("")));
    EXPECT_TRUE(gui->set_scale(host.plugin, 2));
    // Twice the base of 672 by 504. The scale is answered through get_size alone, since no window
    // exists yet.
    EXPECT_EQ(size(), std::make_pair(1344u, 1008u));
    EXPECT_TRUE(gui->set_size(host.plugin, 1344, 1008));
    EXPECT_TRUE(gui->set_scale(host.plugin, 1));
    EXPECT_EQ(size(), std::make_pair(672u, 504u));
    // Without create, and with a window of another kind, nothing opens.
    clap::window window{};
    window.api = "x11";
    // An invented window id. It must never reach the X server, because set_parent is refused while
    // nothing has been created.
    window.x11 = 1;
    EXPECT_FALSE(gui->set_parent(host.plugin, &window));
    ASSERT_TRUE(gui->create(host.plugin, "x11", false));
    EXPECT_FALSE(gui->create(host.plugin, "x11", false));
    window.api = "win32";
    EXPECT_FALSE(gui->set_parent(host.plugin, &window));
    EXPECT_FALSE(gui->set_parent(host.plugin, nullptr));
    // Both attempts to set a parent failed, so there is no window to show.
    EXPECT_FALSE(gui->show(host.plugin));
    gui->destroy(host.plugin);
    // A second destroy has nothing left to do and must be harmless.
    gui->destroy(host.plugin);
    // The timer belongs to an open window, and none was opened.
    EXPECT_EQ(host.record.timersRegistered, 0);
}

TEST(ClapRobustness, NullPointersAndCallsOutOfOrderDoNoHarm) {
    Host host(PELTA_CLAP_PLUGIN);
    ASSERT_TRUE(host.create());
    const clap::plugin* p = host.plugin;
    // Before activation: processing and flushing are harmless; start is refused.
    EXPECT_FALSE(p->start_processing(p));
    // Calls that undo something never done: each has to return quietly.
    host.plugin->deactivate(p);
    host.plugin->stop_processing(p);
    host.plugin->reset(p);
    float left[8] = {}, right[8] = {};
    host.process(left, right, 8);
    // Null process data is answered with the ordinary status, not with an error.
    EXPECT_EQ(p->process(p, nullptr), clap::PROCESS_CONTINUE);
    EXPECT_FALSE(p->activate(p, 0, 1, 512));
    EXPECT_FALSE(p->activate(p, std::nan(""), 1, 512));
    EXPECT_TRUE(p->activate(p, 48000, 1, 512));
    // A second activation without a deactivate in between is accepted, here with a new rate.
    EXPECT_TRUE(p->activate(p, 96000, 1, 512));
    EXPECT_EQ(p->get_extension(p, nullptr), nullptr);
    p->on_main_thread(p);

    // Every function of every table with a null plug-in.
    EXPECT_FALSE(p->init(nullptr));
    EXPECT_FALSE(p->activate(nullptr, 48000, 1, 512));
    EXPECT_FALSE(p->start_processing(nullptr));
    p->deactivate(nullptr);
    p->stop_processing(nullptr);
    p->reset(nullptr);
    EXPECT_EQ(p->process(nullptr, nullptr), clap::PROCESS_CONTINUE);
    EXPECT_EQ(p->get_extension(nullptr, clap::EXT_PARAMS), nullptr);
    p->on_main_thread(nullptr);
    const auto* params = host.extension<clap::plugin_params>(clap::EXT_PARAMS);
    double v = 0;
    char text[8];
    EXPECT_EQ(params->count(nullptr), 0u);
    EXPECT_FALSE(params->get_info(nullptr, 0, nullptr));
    EXPECT_FALSE(params->get_value(nullptr, 0, &v));
    EXPECT_FALSE(params->value_to_text(nullptr, 0, 0, text, sizeof text));
    EXPECT_FALSE(params->text_to_value(nullptr, 0, "1", &v));
    params->flush(nullptr, nullptr, nullptr);
    const auto* ports = host.extension<clap::plugin_audio_ports>(clap::EXT_AUDIO_PORTS);
    EXPECT_EQ(ports->count(nullptr, true), 0u);
    EXPECT_FALSE(ports->get(nullptr, 0, true, nullptr));
    const auto* state = host.extension<clap::plugin_state>(clap::EXT_STATE);
    EXPECT_FALSE(state->save(nullptr, nullptr));
    EXPECT_FALSE(state->load(nullptr, nullptr));
    const auto* gui = host.extension<clap::plugin_gui>(clap::EXT_GUI);
    uint32_t w = 0, h = 0;
    // Both start at values the plug-in should not answer, so the checks below show that they were
    // really written.
    const char* api = nullptr;
    bool floating = true;
    EXPECT_FALSE(gui->is_api_supported(nullptr, "x11", false));
    EXPECT_FALSE(gui->get_preferred_api(nullptr, &api, &floating));
    EXPECT_FALSE(gui->get_preferred_api(p, nullptr, nullptr));
    ASSERT_TRUE(gui->get_preferred_api(p, &api, &floating));
    EXPECT_STREQ(api, "x11");
    EXPECT_FALSE(floating);
    EXPECT_FALSE(gui->create(nullptr, "x11", false));
    gui->destroy(nullptr);
    EXPECT_FALSE(gui->get_size(nullptr, &w, &h));
    EXPECT_FALSE(gui->get_size(p, nullptr, &h));
    EXPECT_FALSE(gui->get_resize_hints(nullptr, nullptr));
    EXPECT_FALSE(gui->adjust_size(p, nullptr, nullptr));
    EXPECT_FALSE(gui->set_parent(nullptr, nullptr));
    EXPECT_FALSE(gui->show(nullptr));
    EXPECT_FALSE(gui->hide(nullptr));
    host.extension<clap::plugin_timer_support>(clap::EXT_TIMER_SUPPORT)->on_timer(nullptr, 0);
    host.extension<clap::plugin_timer_support>(clap::EXT_TIMER_SUPPORT)->on_timer(p, 0);
    host.extension<clap::plugin_posix_fd_support>(clap::EXT_POSIX_FD_SUPPORT)->on_fd(nullptr, 0, 1);
    // A timer tick and a ready descriptor without an editor: neither has anything to run and both
    // must return.
    host.extension<clap::plugin_posix_fd_support>(clap::EXT_POSIX_FD_SUPPORT)->on_fd(p, 0, 1);
    EXPECT_FALSE(host.extension<clap::plugin_render>(clap::EXT_RENDER)->set(nullptr, clap::RENDER_OFFLINE));
    // Deactivate while processing, as Qtractor does at exit, then destroy.
    EXPECT_TRUE(p->start_processing(p));
    p->deactivate(p);
    // Leaves p dangling, so this has to stay the last step; ~Host finds no instance afterwards.
    host.destroy();
}

TEST(ClapRobustness, AHostWithoutExtensionsStillGetsAWorkingEffect) {
    Host host(PELTA_CLAP_PLUGIN);
    // Has to precede create(), so that the plug-in sees a host without extensions from its init
    // onwards.
    host.record.offerExtensions = false;
    ASSERT_TRUE(host.create());
    ASSERT_TRUE(host.plugin->activate(host.plugin, 44100, 1, 512));
    float left[64], right[64];
    for (int i = 0; i < 64; ++i) left[i] = right[i] = 0.25f;
    host.process(left, right, 64);
    const auto* state = host.extension<clap::plugin_state>(clap::EXT_STATE);
    Stream saved;
    EXPECT_TRUE(state->save(host.plugin, &saved.out));
    // The save went byte by byte; the load takes larger pieces. Writing does not move the read
    // position, so the same stream can be read back from its first byte.
    saved.chunk = 1000;
    EXPECT_TRUE(state->load(host.plugin, &saved.in));
}

}  // namespace
