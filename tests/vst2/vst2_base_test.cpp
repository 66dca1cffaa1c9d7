// The effect base classes on their own, with a probe effect that records calls.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aeffeditor.h"
#include "audioeffectx.h"
#include "test_host.h"

namespace {

// The log lives outside the probes because their destructors write to it and the tests read it
// after the effect is gone.
std::vector<std::string>& calls() {
    static std::vector<std::string> log;
    return log;
}

class ProbeEditor : public AEffEditor {
public:
    // The rectangle is given as top, left, bottom, right, so it is 672 wide and 504 high.
    explicit ProbeEditor(AudioEffect* effect) : AEffEditor(effect) { rect = {0, 0, 504, 672}; }
    ~ProbeEditor() override { calls().push_back("editor deleted"); }
    bool getRect(ERect** out) override {
        *out = &rect;
        return true;
    }
    void idle() override { calls().push_back("idle"); }
    ERect rect;
};

class ProbeEffect : public AudioEffectX {
public:
    // Four programs make 0 to 3 the valid program numbers, the range that the dispatcher test
    // probes from both sides.
    explicit ProbeEffect(HostCallback host) : AudioEffectX(host, 4, 3) {}
    ~ProbeEffect() override { calls().push_back("deleted"); }
    void open() override { calls().push_back("open"); }
    void close() override { calls().push_back("close"); }
    void resume() override { calls().push_back("resume"); }
    void suspend() override { calls().push_back("suspend"); }
    // Records the call without storing the value, so the log is the evidence that a parameter was
    // set.
    void setParameter(int32_t index, float value) override {
        calls().push_back("set " + std::to_string(index) + " " + std::to_string(value));
    }
    void processReplacing(float**, float**, int32_t) override {}
    using AudioEffectX::getCurrentProcessLevel;
};

class Base : public ::testing::Test {
protected:
    void SetUp() override {
        calls().clear();
        testHost() = TestHost{};
    }
};

// Calls through the function pointer in the AEffect, as a host would, with the float argument
// fixed at 0.
intptr_t dispatch(AEffect* e, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
    return e->dispatcher(e, opcode, index, value, ptr, 0);
}

TEST_F(Base, DispatcherRoutesLifecycleAndDeletesOnClose) {
    // Not deleted by the test: effClose below destroys the effect, so neither probe nor e may be
    // used after it.
    auto* probe = new ProbeEffect(testHostCallback);
    AEffect* e = probe->getAeffect();
    EXPECT_EQ(e->magic, 0x56737450);
    EXPECT_EQ(e->object, probe);
    EXPECT_EQ(e->numPrograms, 4);
    EXPECT_EQ(e->numParams, 3);
    dispatch(e, effOpen);
    dispatch(e, effMainsChanged, 0, 1);
    dispatch(e, effMainsChanged, 0, 0);
    dispatch(e, effSetBlockSize, 0, 256);
    EXPECT_EQ(probe->getBlockSize(), 256);
    dispatch(e, effSetProgram, 0, 3);
    EXPECT_EQ(dispatch(e, effGetProgram), 3);
    // Both 4 and -1 lie outside 0 to 3 and are ignored, so the program stays at 3.
    dispatch(e, effSetProgram, 0, 4);
    dispatch(e, effSetProgram, 0, -1);
    EXPECT_EQ(dispatch(e, effGetProgram), 3);
    EXPECT_EQ(dispatch(e, effGetVstVersion), 2400);
    EXPECT_EQ(dispatch(e, effIdentify), vst2FourCharCode("NvEf"));
    char query[] = "receiveVstMidiEvent";
    EXPECT_EQ(dispatch(e, effCanDo, 0, 0, query), 0);
    EXPECT_EQ(dispatch(e, effClose), 1);
    // The close call comes before the deletion, so an effect can still release things while it is
    // whole. Block size and program changes leave no entry.
    EXPECT_EQ(calls(), (std::vector<std::string>{"open", "resume", "suspend", "close", "deleted"}));
}

TEST_F(Base, AutomationSetsTheValueThenTellsTheHost) {
    ProbeEffect probe(testHostCallback);
    probe.setParameterAutomated(2, 0.5f);
    EXPECT_EQ(calls(), (std::vector<std::string>{"set 2 " + std::to_string(0.5f)}));
    ASSERT_EQ(testHost().automated.size(), 1u);
    // The host receives the same index and value that the effect was given, exactly once.
    EXPECT_EQ(testHost().automated[0], std::make_pair(2, 0.5f));
}

TEST_F(Base, MissingHostAnswersZero) {
    // With no callback to ask, automation must still set the value and the process level must read
    // as 0 instead of calling through a null pointer.
    ProbeEffect probe(nullptr);
    probe.setParameterAutomated(1, 0.25f);
    EXPECT_EQ(probe.getCurrentProcessLevel(), 0);
    testHost().processLevel = kVstProcessLevelOffline;
    ProbeEffect hosted(testHostCallback);
    EXPECT_EQ(hosted.getCurrentProcessLevel(), kVstProcessLevelOffline);
}

TEST_F(Base, EditorRegistrationSetsTheFlagAndGetsTheEditorOpcodes) {
    auto* probe = new ProbeEffect(testHostCallback);
    AEffect* e = probe->getAeffect();
    EXPECT_EQ(e->flags & effFlagsHasEditor, 0);
    auto* editor = new ProbeEditor(probe);
    probe->setEditor(editor);
    EXPECT_EQ(e->flags & effFlagsHasEditor, effFlagsHasEditor);
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(e, effEditGetRect, 0, 0, &rect), 1);
    // An ASSERT, because the next check reads through rect. The pointer must lead to the editor's
    // own rectangle, not to a copy.
    ASSERT_EQ(rect, &editor->rect);
    EXPECT_EQ(rect->right, 672);
    // With nowhere to put the pointer the opcode answers 0.
    EXPECT_EQ(dispatch(e, effEditGetRect, 0, 0, nullptr), 0);
    // Its address merely serves as a non-null window handle; the probe editor does not look at it.
    int window = 0;
    EXPECT_EQ(dispatch(e, effEditOpen, 0, 0, &window), 1);
    EXPECT_TRUE(editor->isOpen());
    dispatch(e, effEditIdle);
    dispatch(e, effEditClose);
    EXPECT_FALSE(editor->isOpen());
    dispatch(e, effClose);
    // The effect owns the registered editor. The probe's destructor logs first and the editor is
    // deleted after it, during base class destruction. There is no "open" entry because effOpen
    // was not sent.
    EXPECT_EQ(calls(), (std::vector<std::string>{"idle", "close", "deleted", "editor deleted"}));
}

}  // namespace
