// The Windows window backend: a child window of the host's HWND showing the
// frame's image with StretchDIBits. Mouse and wheel messages arrive through
// the host's message loop; they are queued and handed to the frame at its idle
// pass, as the Linux backend hands on the events it reads.
#include "windows_api.h"
#include <windowsx.h>

#include <memory>
#include <mutex>
#include <vector>

#include "cframe.h"
#include "offscreen/offscreen_image.h"
#include "platform/platform_window.h"

namespace toolkit {

namespace {

// Finds the module by the address of this very function: inside a DLL that is the DLL, where
// GetModuleHandle(nullptr) would give the host's executable. The reference count stays unchanged,
// so asking does not keep the DLL loaded.
HINSTANCE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

// GetKeyState sets the high bit for a held key, hence the tests for negative values. It follows
// the messages this thread has taken from its queue, so the modifiers fit the mouse message being
// handled.
int32_t modifierBits() {
    int32_t bits = 0;
    if (GetKeyState(VK_SHIFT) < 0) bits |= kShift;
    if (GetKeyState(VK_CONTROL) < 0) bits |= kControl;
    if (GetKeyState(VK_MENU) < 0) bits |= kAlt;
    if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) bits |= kApple;
    return bits;
}

// The buttons a mouse message says are held, with the modifiers.
int32_t messageBits(WPARAM keys) {
    int32_t bits = modifierBits();
    if (keys & MK_LBUTTON) bits |= kLButton;
    if (keys & MK_MBUTTON) bits |= kMButton;
    if (keys & MK_RBUTTON) bits |= kRButton;
    return bits;
}

// An input message reduced to what the frame needs. The position is in client pixels; distance
// counts wheel notches and is 0 for the other kinds.
struct Event {
    enum Kind { Down, Up, Move, Wheel } kind;
    CPoint where;
    int32_t buttons;
    float distance;
};

// The window procedure fills queue while the host dispatches messages, and pumpEvents empties it
// into the frame. The image last given to present is kept by address for later WM_PAINT messages,
// so it must live as long as the window can be painted or until another image is presented.
class Win32Window final : public PlatformWindow {
public:
    Win32Window(HWND parent, int32_t width, int32_t height) {
        if (!registerClass()) return;
        // Passing this lets windowProc tie the window to the object. Messages sent during creation
        // arrive while handle is still null.
        handle = CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width, height,
                                 parent, nullptr, thisModule(), this);
    }

    ~Win32Window() override {
        if (handle) {
            // Detached first, so that the messages DestroyWindow sends go to DefWindowProcW and
            // not to an object being destroyed.
            SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
            DestroyWindow(handle);
        }
        // Comes after DestroyWindow, because Windows does not unregister a class that still has
        // windows.
        unregisterClass();
    }

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    bool ok() const { return handle != nullptr; }

    void present(const OffscreenImage& image, const CRect& area) override {
        // Kept even when nothing can be painted now, for the next WM_PAINT.
        shown = &image;
        if (!handle || area.isEmpty()) return;
        HDC dc = GetDC(handle);
        if (!dc) return;
        paint(dc, area);
        ReleaseDC(handle, dc);
    }

    void pumpEvents(CFrame& frame) override {
        std::vector<Event> events;
        {
            // The whole queue is taken in one swap and the lock released before the frame is
            // called, so a handler that leads back to post() does not wait on its own lock. Events
            // posted meanwhile are left for the next call.
            std::lock_guard<std::mutex> hold(queueGuard);
            events.swap(queue);
        }
        for (const Event& e : events) {
            switch (e.kind) {
            case Event::Down:
                frame.onMouseDown(e.where, e.buttons);
                break;
            case Event::Up:
                frame.onMouseUp(e.where, e.buttons);
                break;
            case Event::Move:
                frame.onMouseMoved(e.where, e.buttons);
                break;
            case Event::Wheel:
                frame.onWheel(e.where, e.distance, e.buttons);
                break;
            }
        }
    }

    int32_t currentButtons() const override {
        int32_t bits = modifierBits();
        // With the buttons swapped, the physical left button reports as VK_RBUTTON.
        const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
        // GetAsyncKeyState reports physical buttons, while mouse messages arrive with the swap
        // already applied; choosing the key here makes both mean the same button.
        if (GetAsyncKeyState(swapped ? VK_RBUTTON : VK_LBUTTON) < 0) bits |= kLButton;
        if (GetAsyncKeyState(VK_MBUTTON) < 0) bits |= kMButton;
        if (GetAsyncKeyState(swapped ? VK_LBUTTON : VK_RBUTTON) < 0) bits |= kRButton;
        return bits;
    }

    CPoint currentPointer() const override {
        POINT p{};
        // The result is relative to the window's client area, and negative or beyond its size when
        // the pointer is outside. A failed step gives the default point.
        if (!handle || !GetCursorPos(&p) || !ScreenToClient(handle, &p)) return CPoint();
        return CPoint(p.x, p.y);
    }

    uintptr_t nativeHandle() const override { return reinterpret_cast<uintptr_t>(handle); }

    void resize(int32_t width, int32_t height) override {
        // SWP_NOMOVE makes the two zeros count for nothing, so position, stacking order and
        // activation stay as they are.
        if (handle) SetWindowPos(handle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

private:
    static constexpr const wchar_t* className = L"PeltaToolkitFrame";

    // The class belongs to this module: registered while a window of it is open,
    // so that nothing is left behind when the host unloads the DLL.
    static bool registerClass() {
        // Count and class change under one lock, so that a window closing on another thread cannot
        // unregister the class between the test and the increment.
        std::lock_guard<std::mutex> hold(classGuard);
        if (classUsers == 0) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = windowProc;
            wc.hInstance = thisModule();
            wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            wc.lpszClassName = className;
            if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
        }
        ++classUsers;
        return true;
    }

    static void unregisterClass() {
        std::lock_guard<std::mutex> hold(classGuard);
        if (classUsers > 0 && --classUsers == 0) UnregisterClassW(className, thisModule());
    }

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // WM_NCCREATE brings the pointer given to CreateWindowExW; a message before it finds none
        // and gets the default handling. It still goes on to DefWindowProcW, since an answer of 0
        // would cancel the creation.
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (window) {
            LRESULT result = 0;
            if (window->handleMessage(message, wParam, lParam, result)) return result;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // True means the message is dealt with and result is the answer; false passes it on to
    // DefWindowProcW.
    bool handleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        // The signed macros matter during a drag beyond the left or top edge: LOWORD would turn -5
        // into 65531.
        const CPoint where(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        switch (message) {
        case WM_ERASEBKGND:
            // Claims the background as erased, so that no blank flash comes before the image is
            // painted over it.
            result = 1;
            return true;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint marks the area as painted even when there is no image to show yet;
            // without it Windows would keep sending WM_PAINT.
            HDC dc = BeginPaint(handle, &ps);
            const CRect area(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
            if (dc) paint(dc, area);
            EndPaint(handle, &ps);
            return true;
        }
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // With the capture, moves and the release still arrive here when a drag leaves the
            // window.
            SetCapture(handle);
            post({Event::Down, where, messageBits(wParam), 0});
            return true;
        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
        case WM_RBUTTONUP:
            // wParam lists the buttons still held, so the capture ends with the last release:
            // letting go of the right button with the left one down keeps it.
            if ((wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) == 0) ReleaseCapture();
            post({Event::Up, where, messageBits(wParam), 0});
            return true;
        case WM_MOUSEMOVE:
            post({Event::Move, where, messageBits(wParam), 0});
            return true;
        case WM_MOUSEWHEEL: {
            // Unlike the other mouse messages, the wheel's carries screen coordinates.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(handle, &p);
            // One notch is WHEEL_DELTA, 120: a value of -240 gives -2 steps, and 60 from a finer
            // wheel gives 0.5.
            const float steps = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
            post({Event::Wheel, CPoint(p.x, p.y), messageBits(GET_KEYSTATE_WPARAM(wParam)), steps});
            return true;
        }
        case WM_DESTROY:
            // The host destroyed its window, and ours with it.
            SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
            // With handle null, present, resize and the destructor leave the destroyed window
            // alone.
            handle = nullptr;
            return false;
        default:
            return false;
        }
    }

    void post(const Event& event) {
        // Only neighbouring moves are merged; a click between two moves keeps both, so it stays at
        // its place in the sequence.
        std::lock_guard<std::mutex> hold(queueGuard);
        // Of a run of moves, only the latest position matters.
        if (event.kind == Event::Move && !queue.empty() && queue.back().kind == Event::Move)
            queue.back() = event;
        else
            queue.push_back(event);
    }

    void paint(HDC dc, const CRect& requested) {
        if (!shown) return;
        // The window and the image may differ in size, and rows outside the image must not be
        // read.
        const CRect area = requested.intersection(CRect(0, 0, shown->width(), shown->height()));
        if (area.isEmpty()) return;
        // The rows of the area as a top-down image of their own, so that the source
        // rectangle starts at its first row whichever way up GDI counts.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = shown->width();
        info.bmiHeader.biHeight = -area.height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // The vertical offset goes into the pointer, the horizontal one into the source x: with
        // top 40 and width 300, rows starts at pixel 12000 and the source rectangle at (area.left,
        // 0).
        const uint32_t* rows = shown->pixels() + static_cast<std::size_t>(area.top) * shown->width();
        StretchDIBits(dc, area.left, area.top, area.width(), area.height(), area.left, 0, area.width(),
                      area.height(), rows, &info, DIB_RGB_COLORS, SRCCOPY);
    }

    HWND handle = nullptr;
    const OffscreenImage* shown = nullptr;
    std::mutex queueGuard;
    std::vector<Event> queue;

    static std::mutex classGuard;
    static int classUsers;
};

std::mutex Win32Window::classGuard;
int Win32Window::classUsers = 0;

}  // namespace

// Our compositor draws the artwork at its own size only.
ScreenScale screenScale() { return {}; }

std::unique_ptr<PlatformWindow> openPlatformWindow(void* parent, int32_t width, int32_t height) {
    if (!parent || width <= 0 || height <= 0) return nullptr;
    auto window = std::make_unique<Win32Window>(static_cast<HWND>(parent), width, height);
    // Dropping the object here runs its destructor, which also gives back its use of the window
    // class.
    if (!window->ok()) return nullptr;
    return window;
}

}  // namespace toolkit
