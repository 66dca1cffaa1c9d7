#pragma once
// The LV2 UI: the same editor, embedded in the host's window (ui:parent). It runs
// apart from the plug-in instance: it follows the control ports through
// port_event, keeps its own copy of the descriptors for the values and texts it
// shows, and sends the user's changes through the host's write function, with
// touch around each gesture where the host offers it.
#include <lv2/ui/ui.h>

#include <array>
#include <cstdint>

#include "editor_effect.h"
#include "parameter_info.h"
#include "pelta_gui.h"
#include "recursive_lock.h"

class PeltaLv2Ui final : public EditorEffect {
public:
    // touch and resize may be null.
    PeltaLv2Ui(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch,
               const LV2UI_Resize* resize);
    ~PeltaLv2Ui();

    // Builds the editor in parent (an X11 Window id); false when it cannot.
    bool open(void* parent);
    // The editor's own child window, the UI's widget.
    uintptr_t widget() const;
    // The window's size as GTK hosts count it (less GDK_SCALE).
    CRect size() const { return PeltaGUI::toToolkit(gui.getRect()); }
    // The host's ui:scaleFactor (0: none), before or after open; an open
    // window is drawn again at it and its new size announced through ui:resize.
    void setScaleFactor(double factor);
    void idle() { gui.idle(); }
    // A port's new value from the host.
    void portEvent(uint32_t port, float value);

    PeltaGUI& editor() { return gui; }

    float parameterValue(int32_t index) override;
    void parameterDisplay(int32_t index, char* text) override;
    void beginGesture(int32_t index) override;
    void changeParameter(int32_t index, float value) override;
    void endGesture(int32_t index) override;
    MeterReading meterReading() override;
    bool takeClipFlags() override;
    void setMeterShowsGain(bool showsGain) override;
    os::RecursiveLock& effectLock() override { return lock; }

private:
    void sendTouch(int32_t index, bool grabbed);

    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    const LV2UI_Touch* const touch;
    const LV2UI_Resize* const resize;
    os::RecursiveLock lock;
    std::array<ParameterInfo, kNumParameters> parameters;
    double meterLevel = 0;
    double limiterActivity = 0;
    bool clipSeen = false;
    PeltaGUI gui;
};
