/*
 * Runs the editor in an LV2 host, with the host's ports as its only link to the effect. portEvent
 * brings the host's values in, to the local parameter copies and the editor; changeParameter goes
 * the other way, updating the copy, then the port, then the editor. Both hold the lock meanwhile.
 * Meter readings and the clip flag wait in members until the editor asks for them.
 */
#include "lv2_ui.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "cframe.h"
#include "ports.h"

namespace {

// Builds all the copies in one expression, in table order, so ParameterInfo needs no default
// constructor.
template <size_t... I>
std::array<ParameterInfo, sizeof...(I)> makeParameters(std::index_sequence<I...>) {
    return {{ParameterInfo(kParameterDefinitions[I])...}};
}

}  // namespace

// gui is the last member, so the lock and the parameters exist before it receives *this and are
// destroyed after it.
PeltaLv2Ui::PeltaLv2Ui(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch,
                       const LV2UI_Resize* resize)
    : write(write), controller(controller), touch(touch), resize(resize),
      parameters(makeParameters(std::make_index_sequence<kNumParameters>())), gui(*this) {
    gui.setResizeRequest([this](int32_t width, int32_t height) {
        const CRect size = PeltaGUI::toToolkit(CRect(0, 0, width, height));
        // True only when the host offers resizing and accepts the size; ui_resize returns 0 for
        // success.
        return this->resize && this->resize->ui_resize(this->resize->handle, size.width(), size.height()) == 0;
    });
}

void PeltaLv2Ui::setScaleFactor(double factor) {
    // The scale is set even before the window is open; only the announcement needs a frame and a
    // host that resizes.
    if (gui.setHostScale(factor) && gui.getFrame() && resize)
        resize->ui_resize(resize->handle, size().width(), size().height());
}

// Closes the window while the object it calls back into is still whole.
PeltaLv2Ui::~PeltaLv2Ui() { gui.close(); }

bool PeltaLv2Ui::open(void* parent) { return gui.open(parent); }

uintptr_t PeltaLv2Ui::widget() const { return gui.getFrame() ? gui.getFrame()->getNativeHandle() : 0; }

void PeltaLv2Ui::portEvent(uint32_t port, float value) {
    if (port >= lv2port::kFirstParameter && port < lv2port::kFirstParameter + lv2port::kParameterPorts) {
        const int32_t index = static_cast<int32_t>(port - lv2port::kFirstParameter);
        // Ports carry plain values, while the copies and the editor work with normalized ones.
        const float n = normalizedForPlain(kParameterDefinitions[index], value);
        if (std::isnan(n)) return;
        std::lock_guard<os::RecursiveLock> hold(lock);
        parameters[index].setNormalized(n);
        gui.setParameter(index, n);
    } else if (port == lv2port::kMeterLevel) {
        meterLevel = value;
    } else if (port == lv2port::kLimiterActivity) {
        limiterActivity = value;
    } else if (port == lv2port::kClip) {
        // Only sets the flag: a later 0 from the port must not erase a clip the editor has yet to
        // fetch.
        if (value > 0.5f) clipSeen = true;
    }
}

float PeltaLv2Ui::parameterValue(int32_t index) {
    if (index < 0 || index >= kNumParameters) return 0;
    return static_cast<float>(parameters[index].normalized());
}

void PeltaLv2Ui::parameterDisplay(int32_t index, char* text) {
    if (index >= 0 && index < kNumParameters) parameters[index].displayText(text);
}

void PeltaLv2Ui::beginGesture(int32_t index) { sendTouch(index, true); }

void PeltaLv2Ui::endGesture(int32_t index) { sendTouch(index, false); }

void PeltaLv2Ui::changeParameter(int32_t index, float value) {
    if (index < 0 || index >= lv2port::kParameterPorts) return;
    std::lock_guard<os::RecursiveLock> hold(lock);
    ParameterInfo& parameter = parameters[index];
    // Set first, because the plain value sent below is read back from this copy.
    parameter.setNormalized(value);
    // A list's port takes the index.
    const float plain =
        static_cast<float>(parameter.definition().valueNames ? parameter.valueIndex() : parameter.value());
    // Protocol 0 means a single float, so the size must be that of one float.
    write(controller, lv2port::parameterPort(index), sizeof plain, 0, &plain);
    // As the effect tells its editor of every change: hosts need not echo ours.
    gui.setParameter(index, value);
}

EditorEffect::MeterReading PeltaLv2Ui::meterReading() { return {meterLevel, limiterActivity}; }

// Fetching clears the flag, so one clip is reported once until the port shows another.
bool PeltaLv2Ui::takeClipFlags() { return std::exchange(clipSeen, false); }

void PeltaLv2Ui::setMeterShowsGain(bool showsGain) {
    const float value = showsGain ? 1.0f : 0.0f;
    write(controller, lv2port::kMeterShowsGain, sizeof value, 0, &value);
}

void PeltaLv2Ui::sendTouch(int32_t index, bool grabbed) {
    // The spare parameters have no port, and their index would land on the ports that follow the
    // real ones.
    if (touch && index >= 0 && index < lv2port::kParameterPorts)
        touch->touch(touch->handle, lv2port::parameterPort(index), grabbed);
}
