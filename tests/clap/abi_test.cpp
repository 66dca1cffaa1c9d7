// Our CLAP declarations against the published facts: the ID strings hosts ask
// for, the numbers they send, the measured layouts of this target (the header
// checks them at compile time; here each failure names its structure), and a
// call through a table as a host makes it.
#include <gtest/gtest.h>

#include <cstring>

#include "clap_abi.h"

namespace {

#if defined(__x86_64__) || defined(_WIN64)
// Column of this build in the three-way expectation tables below: 0 for x86_64, 1 for 32-bit
// Windows, 2 otherwise. _WIN64 has to be asked before _WIN32, because 64-bit Windows defines both
// and would otherwise be measured against the i686 column.
constexpr int target = 0;
#elif defined(_WIN32)
constexpr int target = 1;
#else
constexpr int target = 2;
#endif

TEST(ClapAbi, IdStringsAreThePublishedOnes) {
    const struct {
        const char* declared;
        const char* expected;
    } cases[] = {
        {clap::PLUGIN_FACTORY_ID, "clap.plugin-factory"},
        {clap::EXT_AUDIO_PORTS, "clap.audio-ports"},
        {clap::EXT_PARAMS, "clap.params"},
        {clap::EXT_STATE, "clap.state"},
        {clap::EXT_LATENCY, "clap.latency"},
        {clap::EXT_TAIL, "clap.tail"},
        {clap::EXT_RENDER, "clap.render"},
        {clap::EXT_GUI, "clap.gui"},
        {clap::EXT_TIMER_SUPPORT, "clap.timer-support"},
        {clap::EXT_POSIX_FD_SUPPORT, "clap.posix-fd-support"},
        {clap::EXT_THREAD_CHECK, "clap.thread-check"},
        {clap::EXT_LOG, "clap.log"},
        {clap::EXT_NOTE_PORTS, "clap.note-ports"},
        {clap::EXT_STATE_CONTEXT, "clap.state-context/2"},
        {clap::EXT_PRESET_LOAD, "clap.preset-load/2"},
        {clap::EXT_PRESET_LOAD_COMPAT, "clap.preset-load.draft/2"},
        {clap::WINDOW_API_X11, "x11"},
        {clap::WINDOW_API_WIN32, "win32"},
        {clap::PORT_STEREO, "stereo"},
    };
    // Compares the characters. EXPECT_EQ on two const char* would compare addresses, which says
    // nothing about the text a host sees.
    for (const auto& c : cases) EXPECT_STREQ(c.declared, c.expected);
}

TEST(ClapAbi, NumbersAreThePublishedOnes) {
    EXPECT_EQ(clap::INVALID_ID, 0xFFFFFFFFu);
    // This is 2 to the power of 31, one more than a 32-bit int holds, so the literal takes a wider
    // signed type.
    EXPECT_EQ(clap::BEATTIME_FACTOR, 2147483648);
    EXPECT_EQ(clap::EVENT_PARAM_VALUE, 5);
    EXPECT_EQ(clap::EVENT_PARAM_MOD, 6);
    EXPECT_EQ(clap::EVENT_PARAM_GESTURE_BEGIN, 7);
    EXPECT_EQ(clap::EVENT_PARAM_GESTURE_END, 8);
    EXPECT_EQ(clap::EVENT_TRANSPORT, 9);
    EXPECT_EQ(clap::EVENT_MIDI2, 12);
    // The three bits are 0x01, 0x08 and 0x20, which together give 0x29.
    EXPECT_EQ(clap::PARAM_IS_STEPPED | clap::PARAM_IS_READONLY | clap::PARAM_IS_AUTOMATABLE, 0x29u);
    EXPECT_EQ(clap::PARAM_REQUIRES_PROCESS, 0x8000u);
    EXPECT_EQ(clap::PARAM_IS_ENUM, 0x10000u);
    EXPECT_EQ(clap::PARAM_RESCAN_ALL, 8u);
    EXPECT_EQ(clap::PROCESS_CONTINUE, 1);
    EXPECT_EQ(clap::PROCESS_SLEEP, 4);
    EXPECT_EQ(clap::RENDER_OFFLINE, 1);
    EXPECT_EQ(clap::POSIX_FD_ERROR, 4u);
    EXPECT_EQ(clap::LOG_PLUGIN_MISBEHAVING, 6);
    EXPECT_EQ(clap::STATE_CONTEXT_FOR_PROJECT, 3u);
    EXPECT_EQ(clap::TRANSPORT_IS_PLAYING, 0x10u);
    EXPECT_TRUE(clap::version_is_compatible(clap::VERSION_DECLARED));
    EXPECT_TRUE(clap::version_is_compatible({1, 1, 6}));
    // Major version 0 is refused however high the minor number is, while 1.1.6 above passes.
    EXPECT_FALSE(clap::version_is_compatible({0, 19, 0}));
}

TEST(ClapAbi, SizesAreTheMeasuredOnes) {
    // x86_64 (Linux and Windows), i686 Windows, i686 Linux.
    const struct {
        const char* name;
        size_t size;
        size_t expected[3];
    } cases[] = {
        {"version", sizeof(clap::version), {12, 12, 12}},
        {"plugin_entry", sizeof(clap::plugin_entry), {40, 24, 24}},
        {"plugin_factory", sizeof(clap::plugin_factory), {24, 12, 12}},
        {"plugin_descriptor", sizeof(clap::plugin_descriptor), {88, 48, 48}},
        {"plugin", sizeof(clap::plugin), {96, 48, 48}},
        {"host", sizeof(clap::host), {88, 48, 48}},
        {"process", sizeof(clap::process), {64, 40, 40}},
        {"audio_buffer", sizeof(clap::audio_buffer), {32, 24, 24}},
        {"event_header", sizeof(clap::event_header), {16, 16, 16}},
        {"event_param_value", sizeof(clap::event_param_value), {56, 48, 44}},
        {"event_param_gesture", sizeof(clap::event_param_gesture), {20, 20, 20}},
        {"event_transport", sizeof(clap::event_transport), {104, 104, 100}},
        {"input_events", sizeof(clap::input_events), {24, 12, 12}},
        {"output_events", sizeof(clap::output_events), {16, 8, 8}},
        {"istream", sizeof(clap::istream), {16, 8, 8}},
        {"audio_port_info", sizeof(clap::audio_port_info), {288, 276, 276}},
        {"param_info", sizeof(clap::param_info), {1320, 1320, 1316}},
        {"plugin_params", sizeof(clap::plugin_params), {48, 24, 24}},
        {"plugin_gui", sizeof(clap::plugin_gui), {120, 60, 60}},
        {"host_gui", sizeof(clap::host_gui), {40, 20, 20}},
        {"window", sizeof(clap::window), {16, 8, 8}},
        {"gui_resize_hints", sizeof(clap::gui_resize_hints), {12, 12, 12}},
        {"host_posix_fd_support", sizeof(clap::host_posix_fd_support), {24, 12, 12}},
    };
    // The sizes alone would not tell which row failed, so the name is added to the message.
    for (const auto& c : cases) EXPECT_EQ(c.size, c.expected[target]) << c.name;
    // The offset differs per target because of the pointer and the alignment of double. The fields
    // before the value end at byte 42 on x86_64 and at 34 on i686. Alignment to 8 moves the value
    // to 48 and 40, while i686 Linux aligns a double member to 4 and puts it at 36.
    const size_t valueOffset[3] = {48, 40, 36};
    EXPECT_EQ(offsetof(clap::event_param_value, value), valueOffset[target]);
}

// A host reads a stream through the table with the declared convention; a short
// reader hands out one byte a call.
int64_t CLAP_ABI readOneByte(const clap::istream* stream, void* buffer, uint64_t size) {
    // The context is the address of the caller's own pointer, so advancing it here moves the
    // variable in the test, and the position survives from one call to the next.
    auto* cursor = static_cast<const char**>(stream->ctx);
    // Returning 0 means end of stream. The terminating zero is therefore never handed out, and the
    // reader has to supply its own.
    if (size == 0 || **cursor == '\0') return 0;
    std::memcpy(buffer, (*cursor)++, 1);
    return 1;
}

TEST(ClapAbi, TablesAreCalledThroughTheDeclaredConvention) {
    const char* text = "pelta";
    // The initializer compiles only while readOneByte has exactly the type of the table's read
    // member.
    const clap::istream stream{&text, readOneByte};
    // Zero-filled, and the loop asks for at most 7 of the 8 bytes, so the text stays terminated.
    // Five calls bring one byte each, asking for 7, 6, 5, 4 and 3; the sixth returns 0 and ends
    // the loop.
    char read[8] = {};
    size_t got = 0;
    while (int64_t n = stream.read(&stream, read + got, sizeof read - 1 - got)) got += static_cast<size_t>(n);
    // By now text points at its own terminator, so the expected word has to be written out again.
    EXPECT_STREQ(read, "pelta");
}

}  // namespace
