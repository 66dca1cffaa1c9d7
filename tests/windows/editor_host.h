#pragma once
// A host's side of the DLL's editor under wine: the DLL loaded and its effect
// made, a top-level window for the editor, the host's message loop with the
// editor's idle, and what the screen shows.
#include <chrono>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "plugin_module.h"

// The screen's pixels in a rectangle from its top-left corner, 0x00RRGGBB.
inline std::vector<uint32_t> screenPixels(int32_t width, int32_t height) {
    std::vector<uint32_t> pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY)) {
            GdiFlush();
            const auto* p = static_cast<const uint32_t*>(bits);
            for (int32_t i = 0; i < width * height; ++i) pixels.push_back(p[i] & 0xFFFFFF);
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

class EditorHost : public ::testing::Test {
protected:
    // Loads the DLL and makes its effect, whose editor size is then known.
    void load(HostCallback callback = testHostCallback) {
        module = loadPlugin();
        ASSERT_NE(module, nullptr) << "LoadLibrary failed with error " << GetLastError();
        const PluginEntryProc entry = pluginEntry(module, "VSTPluginMain");
        ASSERT_NE(entry, nullptr);
        testHost() = TestHost{};
        effect = entry(callback);
        ASSERT_NE(effect, nullptr);
        ERect* rect = nullptr;
        ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    }

    // The host's window for the editor, at the screen's top-left corner.
    void makeHostWindow() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PeltaTestHost";
        RegisterClassExW(&wc);
        host = CreateWindowExW(WS_EX_TOPMOST, L"PeltaTestHost", L"Pelta", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                               nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(host, nullptr);
    }

    // The editor's child window once it is open, checked to have the editor's size.
    HWND editorChild() {
        const HWND child = GetWindow(host, GW_CHILD);
        RECT client{};
        if (child) GetClientRect(child, &client);
        EXPECT_EQ(client.right, width);
        EXPECT_EQ(client.bottom, height);
        return child;
    }

    void unload() {
        if (effect) dispatch(effClose);
        effect = nullptr;
        if (host) DestroyWindow(host);
        host = nullptr;
        if (module) FreeLibrary(module);
        module = nullptr;
    }

    void TearDown() override { unload(); }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0);
    }

    // The host's loop: messages and the editor's idle, for a while.
    void runHost(int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            dispatch(effEditIdle);
            Sleep(10);
        }
    }

    HMODULE module = nullptr;
    AEffect* effect = nullptr;
    HWND host = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};
