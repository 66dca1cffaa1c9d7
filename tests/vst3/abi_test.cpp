// Our VST3 declarations against the published identifiers and measured sizes:
// every interface ID as its four words, laid out by the platform's byte rule,
// and the size of every structure.
#include <gtest/gtest.h>

#include <cstring>

#include "vst3_abi.h"

namespace {

using namespace vst3;

// One row of the ID table. declared is a reference, so the checks read the interface's own static
// iid and not a copy of it; a row must name an object that outlives the table.
struct IidCase {
    const char* name;
    const Uid& declared;
    uint32 words[4];
};

// The four words, most significant byte first: the layout on Linux.
void bigEndianBytes(const uint32 (&words)[4], uint8 (&out)[16]) {
    // The shift runs 24, 16, 8, 0, so the word 0x22888DDB becomes 22 88 8D DB, and the cast to
    // uint8 drops the bits above the wanted byte. The index w * 4 + b covers 0 to 15, so out is
    // filled completely and callers can pass it uninitialised.
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b) out[w * 4 + b] = static_cast<uint8>(words[w] >> (24 - 8 * b));
}

TEST(Vst3Abi, InterfaceIdsAreThePublishedOnes) {
    // Nothing collects the interfaces by itself: a newly declared one is checked only after it
    // gets a row here, with its words written out by hand and not derived from the declaration.
    const IidCase cases[] = {
        {"FUnknown", FUnknown::iid, {0x00000000, 0x00000000, 0xC0000000, 0x00000046}},
        {"IPluginBase", IPluginBase::iid, {0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625}},
        {"IPluginFactory", IPluginFactory::iid, {0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F}},
        {"IPluginFactory2", IPluginFactory2::iid, {0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB}},
        {"IPluginFactory3", IPluginFactory3::iid, {0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931}},
        {"IBStream", IBStream::iid, {0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B}},
        {"IComponent", IComponent::iid, {0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802}},
        {"IAudioProcessor", IAudioProcessor::iid, {0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D}},
        {"IEditController", IEditController::iid, {0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E}},
        {"IEditController2", IEditController2::iid, {0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038}},
        {"IComponentHandler", IComponentHandler::iid, {0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6}},
        {"IUnitInfo", IUnitInfo::iid, {0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1}},
        {"IConnectionPoint", IConnectionPoint::iid, {0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1}},
        {"IHostApplication", IHostApplication::iid, {0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5}},
        {"IParameterChanges", IParameterChanges::iid, {0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D}},
        {"IParamValueQueue", IParamValueQueue::iid, {0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA}},
        {"IEventList", IEventList::iid, {0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44}},
        {"IProcessContextRequirements", IProcessContextRequirements::iid,
         {0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0}},
        {"IPlugView", IPlugView::iid, {0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29}},
        {"IPlugFrame", IPlugFrame::iid, {0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3}},
        {"IPlugViewContentScaleSupport", IPlugViewContentScaleSupport::iid,
         {0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F}},
        {"IRunLoop", linux_ui::IRunLoop::iid, {0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389}},
        {"IEventHandler", linux_ui::IEventHandler::iid, {0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983}},
        {"ITimerHandler", linux_ui::ITimerHandler::iid, {0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9}},
    };
    for (const IidCase& c : cases) {
        uint8 expected[16];
        bigEndianBytes(c.words, expected);
        // The stored bytes are compared directly first, then through matches(), the comparison
        // that a queryInterface such as HostFrame's depends on. EXPECT keeps the loop going after
        // a mismatch, so one run names every wrong ID.
        EXPECT_EQ(std::memcmp(c.declared.bytes, expected, 16), 0) << c.name;
        EXPECT_TRUE(c.declared.matches(expected)) << c.name;
    }
}

// Works on local arrays only: the IComponent words go through bigEndianBytes, are reordered by
// hand and must give the Windows bytes. It pins down which byte goes where when the COM layout is
// chosen.
TEST(Vst3Abi, ComLayoutSwapsTheFirstWordAndTheHalvesOfTheSecond) {
    // The worked example for Windows, from the same words: Data1, Data2 and Data3
    // little-endian, Data4 as it stands.
    const uint32 words[4] = {0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};
    // 0xE831FF31 is reversed as a whole to 31 FF 31 E8. 0xF2D54301 is two 16-bit halves, F2D5 and
    // 4301, each reversed in its own place to D5 F2 and 01 43. The last two words keep their
    // order.
    const uint8 windows[16] = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                               0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    uint8 linux[16];
    bigEndianBytes(words, linux);
    // Source positions are 3 2 1 0, then 5 4, then 7 6, then 8 to 15 unchanged. The same
    // reordering applied twice gives back the original, so it converts in both directions.
    const uint8 swapped[16] = {linux[3], linux[2], linux[1], linux[0], linux[5], linux[4], linux[7], linux[6],
                               linux[8], linux[9], linux[10], linux[11], linux[12], linux[13], linux[14], linux[15]};
    EXPECT_EQ(std::memcmp(swapped, windows, 16), 0);
}

// These structures cross the binary boundary between host and plug-in, so both sides must agree on
// every offset. sizeof includes padding, so a changed packing or member type tends to show here as
// well as an added member.
TEST(Vst3Abi, StructureSizesAreTheMeasuredOnes) {
    struct SizeCase {
        const char* name;
        size_t size;
        // The expected size on a 64-bit target, where a pointer takes 8 bytes. ViewRect, for
        // instance, is four 32-bit edges, 16 bytes.
        size_t x64;
    } const cases[] = {
        {"PFactoryInfo", sizeof(PFactoryInfo), 452},
        {"PClassInfo", sizeof(PClassInfo), 116},
        {"PClassInfo2", sizeof(PClassInfo2), 440},
        {"PClassInfoW", sizeof(PClassInfoW), 696},
        {"ViewRect", sizeof(ViewRect), 16},
        {"BusInfo", sizeof(BusInfo), 276},
        {"RoutingInfo", sizeof(RoutingInfo), 12},
        {"ProcessSetup", sizeof(ProcessSetup), 24},
        {"AudioBusBuffers", sizeof(AudioBusBuffers), 24},
        {"ProcessData", sizeof(ProcessData), 80},
        {"ProcessContext", sizeof(ProcessContext), 112},
        {"ParameterInfo", sizeof(vst3::ParameterInfo), 792},
        {"UnitInfo", sizeof(UnitInfo), 268},
        {"ProgramListInfo", sizeof(ProgramListInfo), 264},
        {"Event", sizeof(Event), 48},
    };
    for (const SizeCase& c : cases) EXPECT_EQ(c.size, c.x64) << c.name;
}

// Success is zero, and kResultOk and kResultTrue are the same value, so a result must be compared
// with a constant and never be read as a boolean: kResultFalse is 1. Only kNoInterface is
// negative.
TEST(Vst3Abi, ResultCodesAreTheSmallIntegersOutsideWindows) {
    EXPECT_EQ(kResultOk, 0);
    EXPECT_EQ(kResultTrue, 0);
    EXPECT_EQ(kResultFalse, 1);
    EXPECT_EQ(kNoInterface, -1);
    EXPECT_EQ(kInvalidArgument, 2);
    EXPECT_EQ(kNotImplemented, 3);
    EXPECT_EQ(kInternalError, 4);
    EXPECT_EQ(kNotInitialized, 5);
    EXPECT_EQ(kOutOfMemory, 6);
}

}  // namespace
