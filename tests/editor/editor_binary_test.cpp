// The editor as a host reaches it: through the built module's entry point and the
// editor opcodes of its dispatcher, including the order mistakes hosts make.
#include <gtest/gtest.h>

#include "plugin_library.h"

namespace {

class EditorThroughTheModule : public LoadedPlugin {
protected:
    intptr_t dispatch(int32_t opcode, intptr_t value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, 0, value, ptr, 0);
    }
};

TEST_F(EditorThroughTheModule, ReportsItsEditorAndRectangleBeforeOpening) {
    EXPECT_EQ(effect->flags, 0x1019);
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 672);
    EXPECT_EQ(rect->bottom - rect->top, 504);
    EXPECT_EQ(dispatch(effSetEditKnobMode, kVstKnobModeLinear), 1);
    dispatch(effClose);
}

TEST_F(EditorThroughTheModule, SurvivesHostsThatMisorderTheEditorCalls) {
    dispatch(effEditClose);
    dispatch(effEditIdle);
    // A null parent gives an offscreen window, which needs no display.
    EXPECT_EQ(dispatch(effEditOpen), 1);
    EXPECT_EQ(dispatch(effEditOpen), 1);
    dispatch(effEditIdle);
    effect->setParameter(effect, 5, 0.25f);
    dispatch(effEditIdle);
    dispatch(effEditClose);
    dispatch(effEditClose);
    EXPECT_EQ(dispatch(effEditOpen), 1);
    // Closed by the host with its window still open.
    dispatch(effClose);
}

}  // namespace
