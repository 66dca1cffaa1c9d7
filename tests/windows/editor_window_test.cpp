// The DLL's editor in a real window (under wine, on a virtual X display): a host's
// top-level window, the editor opened in it and the host's message loop run;
// then what the screen shows is compared with the same editor drawn offscreen in
// this process from the same static libraries.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "caption_language.h"
#include "cframe.h"
#include "editor_host.h"
#include "layout.h"
#include "pelta_gui.h"
#include "platform/png_decoder.h"
#include "plugin.h"

namespace {

// The offscreen drawing of a fresh effect's editor, 0x00RRGGBB per pixel.
std::vector<uint32_t> offscreenEditor(int32_t width, int32_t height) {
    auto fx = std::make_unique<plugin>(testHostCallback);
    PeltaGUI* editor = fx->editor();
    std::vector<uint32_t> pixels;
    if (!editor->open(nullptr)) return pixels;
    editor->idle();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) pixels.push_back(editor->getFrame()->pixelAt(x, y) & 0xFFFFFF);
    editor->close();
    return pixels;
}

// The compositor draws what the Linux backend draws: the committed screenshot of
// the English editor is that backend's offscreen drawing. Only the version
// label differs, its text coming from another font renderer.
TEST(OffscreenEditor, DrawsTheLinuxBackendsPixels) {
    std::ifstream file(PELTA_LINUX_SCREENSHOT, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    toolkit::DecodedImage shot;
    ASSERT_TRUE(toolkit::decodePng(bytes.data(), bytes.size(), shot)) << PELTA_LINUX_SCREENSHOT;
    ASSERT_EQ(shot.width, layout::kWindow.right);
    ASSERT_EQ(shot.height, layout::kWindow.bottom);
    PeltaGUI::setLanguageChoice(caption::kEnglish);
    const std::vector<uint32_t> drawn = offscreenEditor(shot.width, shot.height);
    ASSERT_EQ(drawn.size(), shot.pixels.size());
    const CRect label(layout::kVersionLabel.left, layout::kVersionLabel.top, layout::kVersionLabel.right,
                      layout::kVersionLabel.bottom);
    size_t differing = 0;
    for (int32_t y = 0; y < shot.height; ++y)
        for (int32_t x = 0; x < shot.width; ++x) {
            const size_t i = static_cast<size_t>(y) * shot.width + x;
            if (!label.pointInside(CPoint(x, y)) && drawn[i] != (shot.pixels[i] & 0xFFFFFF) && ++differing <= 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << drawn[i] << ", Linux "
                              << (shot.pixels[i] & 0xFFFFFF);
        }
    EXPECT_EQ(differing, 0u);
}

class EditorWindow : public EditorHost {
protected:
    void SetUp() override {
        load();
        makeHostWindow();
    }
};

TEST_F(EditorWindow, ScreenShowsTheOffscreenDrawing) {
    ASSERT_EQ(width, 672);
    ASSERT_EQ(height, 504);
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, host), 1);
    ASSERT_NE(editorChild(), nullptr);
    runHost(800);

    const std::vector<uint32_t> expected = offscreenEditor(width, height);
    const std::vector<uint32_t> shown = screenPixels(width, height);
    ASSERT_EQ(expected.size(), static_cast<size_t>(width * height));
    ASSERT_EQ(shown.size(), expected.size());
    size_t differing = 0;
    for (size_t i = 0; i < shown.size(); ++i) differing += shown[i] != expected[i];
    EXPECT_EQ(differing, 0u) << "of " << shown.size() << " pixels";
    // Not a blank window: the panel has many colours.
    std::vector<uint32_t> colours(shown);
    std::sort(colours.begin(), colours.end());
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 1000);

    dispatch(effEditClose);
    EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
}

TEST_F(EditorWindow, WheelOverAKnobTurnsIt) {
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, host), 1);
    const HWND child = GetWindow(host, GW_CHILD);
    ASSERT_NE(child, nullptr);
    runHost(100);
    const float before = effect->getParameter(effect, 3);
    // The attack knob's centre; wheel messages carry screen positions.
    POINT where{100, 192};
    ClientToScreen(child, &where);
    PostMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(where.x, where.y));
    runHost(100);
    EXPECT_GT(effect->getParameter(effect, 3), before);
    ASSERT_FALSE(testHost().automated.empty());
    EXPECT_EQ(testHost().automated.back().first, 3);
    dispatch(effEditClose);
}

TEST_F(EditorWindow, ClickOnALeverSwitchesIt) {
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, host), 1);
    const HWND child = GetWindow(host, GW_CHILD);
    ASSERT_NE(child, nullptr);
    runHost(100);
    ASSERT_EQ(effect->getParameter(effect, 12), 0.0f);
    // The attack-mode lever's centre, in the child window's own pixels.
    const LPARAM where = MAKELPARAM(194, 193);
    PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageW(child, WM_LBUTTONUP, 0, where);
    runHost(100);
    EXPECT_EQ(effect->getParameter(effect, 12), 1.0f);
    dispatch(effEditClose);
}

// Some hosts destroy their window, and the editor's with it, before closing the
// editor; the editor then opens again in a new window.
TEST_F(EditorWindow, HostDestroyingItsWindowFirstIsSafe) {
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, host), 1);
    runHost(50);
    DestroyWindow(host);
    host = nullptr;
    runHost(50);
    dispatch(effEditClose);
    host = CreateWindowExW(0, L"PeltaTestHost", L"Pelta", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, host), 1);
    EXPECT_NE(GetWindow(host, GW_CHILD), nullptr);
    runHost(50);
    dispatch(effEditClose);
    EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
}

}  // namespace
