#pragma once
// The editor as a VST3 view: the effect's editor window inside the host's
// window, an X11 window ID on Linux and an HWND on Windows, at its fixed size
// for the screen's scale, which the host may set (IPlugViewContentScaleSupport).
// On Linux the editor's idle, which also pumps its own X connection, runs from
// a timer of the host's run loop.
#include <atomic>

#include "vst3_abi.h"

namespace pelta3 {

class Effect;

class View final : public vst3::IPlugView, public vst3::IPlugViewContentScaleSupport
#ifndef _WIN32
    , public vst3::linux_ui::ITimerHandler
#endif
{
public:
    // Holds a reference on the effect; starts with one reference of its own.
    explicit View(Effect& effect);

    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 VST3_API addRef() override;
    vst3::uint32 VST3_API release() override;

    vst3::tresult VST3_API isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult VST3_API attached(void* parent, vst3::FIDString type) override;
    vst3::tresult VST3_API removed() override;
    vst3::tresult VST3_API onWheel(float distance) override;
    vst3::tresult VST3_API onKeyDown(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers) override;
    vst3::tresult VST3_API onKeyUp(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers) override;
    vst3::tresult VST3_API getSize(vst3::ViewRect* size) override;
    vst3::tresult VST3_API onSize(vst3::ViewRect* newSize) override;
    vst3::tresult VST3_API onFocus(vst3::TBool state) override;
    vst3::tresult VST3_API setFrame(vst3::IPlugFrame* frame) override;
    vst3::tresult VST3_API canResize() override;
    vst3::tresult VST3_API checkSizeConstraint(vst3::ViewRect* rect) override;

    // The window is drawn at the scale and the host asked to resize it; a host
    // that refuses keeps the window at the scale it had.
    vst3::tresult VST3_API setContentScaleFactor(float factor) override;

#ifndef _WIN32
    void VST3_API onTimer() override;
#else
    // The Win32 timer's callback, with the view as its ID.
    void onTimer();
#endif

private:
    ~View();
    vst3::ViewRect fixedSize() const;

    std::atomic<vst3::uint32> references{1};
    Effect& effect;
    vst3::IPlugFrame* frame = nullptr;
    bool isAttached = false;
#ifndef _WIN32
    vst3::linux_ui::IRunLoop* runLoop = nullptr;
#else
    void* parentWindow = nullptr;
#endif
};

}  // namespace pelta3
