#pragma once
// An effect built in-process with its editor, a fake millisecond tick, and helpers
// to find the editor's views, click them and compare what the window shows with
// the assets.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "cbitmap.h"
#include "cframe.h"
#include "ctextlabel.h"
#include "pelta_gui.h"
#include "plugin.h"
#include "test_host.h"

inline uint32_t fakeTick = 0;
inline uint32_t readFakeTick() { return fakeTick; }

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        testHost() = TestHost{};
        fakeTick = 1000;
        CEditor::setTickSource(readFakeTick);
        PeltaGUI::setLanguageChoice(1.0f);
        PeltaGUI::setUserZoom(0);
        effect = std::make_unique<plugin>(testHostCallback);
        gui = effect->editor();
        // Whatever the screen and the user's settings say.
        gui->setHostScale(1);
    }
    void TearDown() override {
        effect.reset();
        CEditor::setTickSource(nullptr);
    }

    void openWindow() { ASSERT_TRUE(gui->open(nullptr)); }
    CFrame* frame() const { return gui->getFrame(); }
    StereoEngine& engine() { return const_cast<StereoEngine&>(effect->engineState()); }

    // The first view in the frame with this tag and type, or null.
    template <typename View>
    View* find(int32_t tag, const char* type) const {
        for (int32_t i = 0; i < frame()->getNbViews(); ++i) {
            CView* view = frame()->getView(i);
            if (!view->isTypeOf(type)) continue;
            auto* control = static_cast<CControl*>(view);
            if (control->getTag() == tag) return static_cast<View*>(view);
        }
        return nullptr;
    }

    // The version label, which has no tag of its own.
    CTextLabel* findLabel() const {
        for (int32_t i = 0; i < frame()->getNbViews(); ++i)
            if (frame()->getView(i)->isTypeOf("CTextLabel")) return static_cast<CTextLabel*>(frame()->getView(i));
        return nullptr;
    }

    void click(const CPoint& where, int32_t buttons = kLButton) {
        frame()->onMouseDown(where, buttons);
        frame()->onMouseUp(where, 0);
    }
    void clickCentre(const CView* view, int32_t buttons = kLButton) {
        const CRect& r = view->getViewSize();
        click(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), buttons);
    }
    void idleAt(uint32_t tick) {
        fakeTick = tick;
        gui->idle();
    }

    std::unique_ptr<plugin> effect;
    PeltaGUI* gui = nullptr;
};

// Premultiplied "source over destination", one 0xAARRGGBB pixel.
inline uint32_t over(uint32_t source, uint32_t destination) {
    const uint32_t keep = 255 - (source >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (source >> shift) & 0xff;
        const uint32_t d = (destination >> shift) & 0xff;
        out |= std::min<uint32_t>(255, s + (d * keep + 127) / 255) << shift;
    }
    return out;
}

inline bool near(uint32_t a, uint32_t b, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}
