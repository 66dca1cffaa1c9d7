// The UI library's one export: the descriptor of PeltaLv2Ui, of type ui:X11UI.
#include <lv2/ui/ui.h>

#include <cstring>
#include <memory>

#include "export.h"
#include "lv2_ui.h"
#include "ports.h"

namespace {

// Walks the host's null-terminated feature array; a null array counts as empty. Null comes back
// both for an absent feature and for one without data.
const void* feature(const LV2_Feature* const* features, const char* uri) {
    for (; features && *features; ++features)
        if (std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
    return nullptr;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    void* parent = const_cast<void*>(feature(features, LV2_UI__parent));
    // These checks precede any construction, so a refusal leaves nothing to free. Touch and resize
    // are looked up afterwards and may be missing.
    if (!write || !widget || !parent || !pluginUri || std::strcmp(pluginUri, lv2port::kPluginUri) != 0) return nullptr;
    const auto* touch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));
    const auto* resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
    try {
        // The unique_ptr owns the UI until release() hands it to the host, so a failed open() or
        // an exception destroys it. The widget is stored only once the editor exists.
        auto ui = std::make_unique<PeltaLv2Ui>(write, controller, touch);
        if (!ui->open(parent)) return nullptr;
        *widget = reinterpret_cast<LV2UI_Widget>(ui->widget());
        if (resize) resize->ui_resize(resize->handle, ui->size().width(), ui->size().height());
        return ui.release();
    } catch (...) {
        return nullptr;
    }
}

void cleanup(LV2UI_Handle handle) { delete static_cast<PeltaLv2Ui*>(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    // Control ports arrive as one float (format 0); nothing else is subscribed.
    if (format != 0 || size != sizeof(float) || !buffer) return;
    float value;
    // Copying the bytes makes no assumption about the alignment of the host's buffer.
    std::memcpy(&value, buffer, sizeof value);
    static_cast<PeltaLv2Ui*>(handle)->portEvent(port, value);
}

int idle(LV2UI_Handle handle) {
    static_cast<PeltaLv2Ui*>(handle)->idle();
    // Zero asks the host to keep calling; any other value would say that the UI was closed.
    return 0;
}

// Has static storage, so the pointer given out by extensionData() stays valid while the library is
// loaded.
const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri) {
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

const LV2UI_Descriptor kDescriptor = {lv2port::kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

extern "C" OS_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
