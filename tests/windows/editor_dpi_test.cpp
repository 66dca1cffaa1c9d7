// The DLL's editor on a screen of 192 DPI (wine's LogPixels, in a wine prefix of
// its own): opened by a DPI-aware host, it is twice the size, drawn with the
// artwork at 2x, and at each other scale the zoom picks as on Linux; a drag of the same distance on the screen turns a knob as far
// as at 1x; the user's zoom is read from and written to the settings file.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor_host.h"
#include "layout.h"
#include "platform/png_decoder.h"

namespace {

// A host that asks to be told the true DPI, as DPI-aware hosts are.
void becomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto set = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2.
    if (!set || !set(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4)))) SetProcessDPIAware();
}

std::vector<int32_t> sizesAsked;

// The scripted host, taking every window size the editor asks for.
intptr_t VST2_CALL resizingHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt) {
    if (opcode == audioMasterSizeWindow) {
        sizesAsked.push_back(index);
        sizesAsked.push_back(static_cast<int32_t>(value));
        return 1;
    }
    return testHostCallback(effect, opcode, index, value, ptr, opt);
}

class EditorAtDpi192 : public EditorHost {
protected:
    void SetUp() override {
        becomeDpiAware();
        char folder[MAX_PATH] = {};
        ASSERT_NE(GetTempPathA(sizeof folder, folder), 0u);
        appData = std::string(folder) + "pelta-dpi-test-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(appData.c_str(), nullptr);
        // The DLL shares this C runtime's environment.
        ASSERT_EQ(_putenv_s("APPDATA", appData.c_str()), 0);
        settings = appData + "\\Pelta\\settings";
        sizesAsked.clear();
    }

    void TearDown() override {
        EditorHost::TearDown();
        DeleteFileA(settings.c_str());
        RemoveDirectoryA((appData + "\\Pelta").c_str());
        RemoveDirectoryA(appData.c_str());
    }

    void keepZoom(const char* line) {
        CreateDirectoryA((appData + "\\Pelta").c_str(), nullptr);
        std::ofstream(settings) << line << '\n';
    }

    std::string settingsText() const {
        std::ifstream in(settings);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The editor open in a host window of its size, drawn.
    void openEditor() {
        makeHostWindow();
        ASSERT_EQ(dispatch(effEditOpen, 0, 0, host), 1);
        child = GetWindow(host, GW_CHILD);
        ASSERT_NE(child, nullptr);
        runHost(300);
    }

    // Press on the Thresh. knob, move up by rise points of the screen (rise x
    // scale of its pixels, in which the messages come), release; answers how
    // far Thresh. moved.
    float dragThreshold(int32_t scale, int32_t points) {
        const int32_t rise = points * scale;
        dispatch(effSetEditKnobMode, 0, 2);  // linear
        const float before = effect->getParameter(effect, 1);
        const int32_t x = 273 * scale;
        const int32_t y = 303 * scale;
        PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        runHost(50);
        for (int32_t step = 1; step <= 4; ++step) {
            PostMessageW(child, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y - rise * step / 4));
            runHost(30);
        }
        PostMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(x, y - rise));
        runHost(50);
        return effect->getParameter(effect, 1) - before;
    }

    // The screen shows the Linux build's offscreen drawing of the English editor
    // at this scale, made when building; only the version label differs, its
    // text coming from another font renderer.
    void expectDrawnAsOnLinux(int32_t percent) {
        const std::string path = std::string(PELTA_LINUX_SCREENSHOTS) + "/editor-english-" +
                                 std::to_string(percent) + ".png";
        std::ifstream file(path, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                               std::istreambuf_iterator<char>());
        toolkit::DecodedImage shot;
        ASSERT_TRUE(toolkit::decodePng(bytes.data(), bytes.size(), shot)) << path;
        ASSERT_EQ(shot.width, width);
        ASSERT_EQ(shot.height, height);
        const std::vector<uint32_t> shown = screenPixels(width, height);
        ASSERT_EQ(shown.size(), shot.pixels.size());
        const layout::Rect& label = layout::kVersionLabel;
        const double scale = percent / 100.0;
        const auto inLabel = [&](int32_t x, int32_t y) {
            return x >= std::floor(label.left * scale) && x < std::ceil(label.right * scale) &&
                   y >= std::floor(label.top * scale) && y < std::ceil(label.bottom * scale);
        };
        size_t differing = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const size_t i = static_cast<size_t>(y) * width + x;
                if (!inLabel(x, y) && shown[i] != (shot.pixels[i] & 0xFFFFFF) && ++differing <= 5)
                    ADD_FAILURE() << "at " << percent << "%, pixel " << x << ", " << y << ": " << std::hex
                                  << shown[i] << ", Linux " << (shot.pixels[i] & 0xFFFFFF);
            }
        EXPECT_EQ(differing, 0u) << "of " << shown.size() << " pixels at " << percent << "%";
    }

    std::string appData;
    std::string settings;
    HWND child = nullptr;
};

// The bytes in use in all of the process's heaps (the C runtime's among them),
// for the memory an open editor holds.
double heapMegabytes() {
    HANDLE heaps[256];
    const DWORD count = std::min<DWORD>(GetProcessHeaps(256, heaps), 256);
    size_t used = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) used += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return used / 1048576.0;
}

TEST_F(EditorAtDpi192, OpensAtTwiceTheSizeDrawnWithTheArtworkAt2x) {
    const auto started = std::chrono::steady_clock::now();
    load();
    const auto loaded = std::chrono::steady_clock::now();
    ASSERT_EQ(width, 1344);
    ASSERT_EQ(height, 1008);
    makeHostWindow();
    const double closed = heapMegabytes();
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, host), 1);
    dispatch(effEditIdle);
    const auto drawn = std::chrono::steady_clock::now();
    using Ms = std::chrono::duration<double, std::milli>;
    std::printf("DLL loaded and effect made in %.0f ms; editor opened and drawn at 2x in %.0f ms\n",
                Ms(loaded - started).count(), Ms(drawn - loaded).count());
    ASSERT_NE(editorChild(), nullptr);
    runHost(300);
    expectDrawnAsOnLinux(200);
    std::printf("the open editor holds %.1f MB of heap\n", heapMegabytes() - closed);
}

// At every scale the DLL holds, chosen by the kept zoom, the editor is drawn
// as the Linux build draws it, pixel for pixel.
TEST_F(EditorAtDpi192, EveryHeldScaleIsDrawnAsOnLinux) {
    for (const int32_t percent : {125, 150, 175, 200, 250, 300}) {
        const std::string line = "zoom=" + std::to_string(percent / 100.0);
        keepZoom(line.c_str());
        load();
        ASSERT_EQ(width, std::lround(672 * percent / 100.0)) << line;
        ASSERT_EQ(height, std::lround(504 * percent / 100.0)) << line;
        const auto started = std::chrono::steady_clock::now();
        makeHostWindow();
        ASSERT_EQ(dispatch(effEditOpen, 0, 0, host), 1);
        dispatch(effEditIdle);
        std::printf("editor opened and drawn at %d%% in %.0f ms\n", static_cast<int>(percent),
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        runHost(300);
        expectDrawnAsOnLinux(percent);
        unload();
    }
}

// The zoom kept at 100% beats the screen's 2x; at Auto the screen rules, and a
// drag of 40 points of the screen turns the knob by the same amount at both.
TEST_F(EditorAtDpi192, SameDragTurnsAKnobAsFarAtTheKeptZoomAndAt2x) {
    keepZoom("zoom=1");
    load();
    ASSERT_EQ(width, 672);
    openEditor();
    const float at1x = dragThreshold(1, 40);
    unload();

    keepZoom("zoom=auto");
    load();
    ASSERT_EQ(width, 1344);
    openEditor();
    const float at2x = dragThreshold(2, 40);
    EXPECT_GT(at1x, 0.05f);
    EXPECT_FLOAT_EQ(at2x, at1x);
}

// A click on the zoom line steps from Auto to 100%: the host is asked for the
// 1x size, the window is rebuilt at it, and the file keeps the choice (the
// lines it does not know too); the next click steps to 125%.
TEST_F(EditorAtDpi192, ZoomLineKeepsTheUsersChoiceInTheSettingsFile) {
    keepZoom("colour=blue");
    load(resizingHost);
    ASSERT_EQ(width, 1344);
    openEditor();
    const auto click = [this](const layout::Rect& r, int32_t scale, UINT down, UINT up, WPARAM keys) {
        const LPARAM where = MAKELPARAM((r.left + r.right) / 2 * scale, (r.top + r.bottom) / 2 * scale);
        PostMessageW(child, down, keys, where);
        PostMessageW(child, up, 0, where);
        runHost(150);
    };
    click(layout::kOptionsArrow.rect, 2, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
    click(layout::kZoomLine.rect, 2, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
    ASSERT_EQ(sizesAsked, (std::vector<int32_t>{672, 504}));
    EXPECT_EQ(settingsText(), "colour=blue\nzoom=1\n");
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 672);
    EXPECT_EQ(client.bottom, 504);

    click(layout::kZoomLine.rect, 1, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
    EXPECT_EQ(sizesAsked, (std::vector<int32_t>{672, 504, 840, 630}));
    EXPECT_EQ(settingsText(), "colour=blue\nzoom=1.25\n");
}

}  // namespace
