#pragma once
// Small fixtures for the toolkit tests: film strips whose frames are flat
// colours, a listener that records what it is told, and an effect whose host
// callback records the gesture notifications.
#include <cstdint>
#include <utility>
#include <vector>

#include "audioeffect.h"
#include "toolkit.h"

namespace toolkit_test {

// Opaque, distinct for each frame number.
constexpr uint32_t frameColour(int32_t frame) {
    return 0xFF000000u | (static_cast<uint32_t>(frame * 37 % 256) << 16) |
           (static_cast<uint32_t>(frame * 91 % 256) << 8) | static_cast<uint32_t>(255 - frame * 13 % 256);
}

// A vertical film strip of frames of width x frameHeight, frame i in frameColour(i).
inline CBitmap* makeStrip(int32_t width, int32_t frameHeight, int32_t frames) {
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * frameHeight * frames);
    for (int32_t y = 0; y < frameHeight * frames; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = frameColour(y / frameHeight);
    return new CBitmap(width, frameHeight * frames, std::move(pixels), false);
}

inline CBitmap* makeFlat(int32_t width, int32_t height, uint32_t colour) {
    return new CBitmap(width, height,
                       std::vector<uint32_t>(static_cast<std::size_t>(width) * height, colour), false);
}

struct RecordingListener : CControlListener {
    std::vector<float> values;
    int32_t modifierAnswer = 0;
    int32_t modifierClicks = 0;
    // Called inside valueChanged, for tests that look at the screen at that moment.
    void (*onChange)(CControl*) = nullptr;

    void valueChanged(CControl* control) override {
        values.push_back(control->getValue());
        if (onChange) onChange(control);
    }
    int32_t controlModifierClicked(CControl*, int32_t) override {
        ++modifierClicks;
        return modifierAnswer;
    }
};

// What the host callback of TestEffect saw: (opcode, index) of each gesture call.
inline std::vector<std::pair<int32_t, int32_t>>& hostGestures() {
    static std::vector<std::pair<int32_t, int32_t>> calls;
    return calls;
}

inline intptr_t VST2_CALL recordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float) {
    if (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
        hostGestures().emplace_back(opcode, index);
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

struct TestEffect : AudioEffect {
    TestEffect() : AudioEffect(recordingHost, 1, 1) {}
    void processReplacing(float**, float**, int32_t) override {}
};

// An editor with an offscreen frame of width x height (parent window null), whose
// gestures reach the effect's host.
struct TestEditor : CEditor {
    AudioEffect* effect;
    int32_t idleCalls = 0;
    bool sawInIdleFlag = false;

    explicit TestEditor(AudioEffect* effect, int32_t width = 200, int32_t height = 100) : effect(effect) {
        rect = CRect(0, 0, width, height);
        frame = new CFrame(CRect(0, 0, width, height), nullptr, this);
    }
    ~TestEditor() override { frame->forget(); }

    void idle() override {
        ++idleCalls;
        sawInIdleFlag = sawInIdleFlag || isInIdleStuff();
        CEditor::idle();
    }
    bool beginEdit(int32_t index) override { return effect->beginEdit(index); }
    bool endEdit(int32_t index) override { return effect->endEdit(index); }
    CFrame* getTestFrame() const { return frame; }
};

}  // namespace toolkit_test
