// The UI library's one export: the descriptor of PeltaLv2Ui, of type ui:X11UI.
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "export.h"
#include "lv2_ui.h"
#include "ports.h"

namespace {

// Walks the host's null-terminated feature array. A null array, a missing feature and a feature
// without data all come back as nullptr, so callers test just the pointer.
const void* feature(const LV2_Feature* const* features, const char* uri) {
    for (; features && *features; ++features)
        if (std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
    return nullptr;
}

// The host's ui:scaleFactor among the options (a float): 0 where it gives
// none, -1 where it gives one that is no scale.
double scaleFactor(const LV2_Options_Option* options, LV2_URID key, LV2_URID floatType) {
    // A key of 0 means the host mapped nothing, so the loop is skipped and the answer is 0. The
    // option array ends at the entry whose own key is 0.
    for (; key != 0 && options && options->key != 0; ++options) {
        if (options->key != key) continue;
        // The first option with the key decides; a wrong type or size gives -1 without looking
        // further.
        if (options->type != floatType || options->size != sizeof(float) || !options->value) return -1;
        float factor;
        // Copied bytewise, since the option's value is an untyped pointer with no promised
        // alignment.
        std::memcpy(&factor, options->value, sizeof factor);
        return std::isfinite(factor) && factor > 0 ? factor : -1;
    }
    return 0;
}

// The URIDs the options are read with; kept per UI, since each host maps its own.
struct Keys {
    // Both stay 0 when the host has no URID map; setOptions then answers "bad key" to whatever it
    // is given.
    LV2_URID scaleFactor = 0;
    LV2_URID floatType = 0;
};

struct Instance {
    std::unique_ptr<PeltaLv2Ui> ui;
    Keys keys;
};

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    // LV2_Feature data is const, while open() takes the native parent as a plain void*.
    void* parent = const_cast<void*>(feature(features, LV2_UI__parent));
    // Touch, resize, map and options may be absent; these may not, and the checks come before
    // anything is allocated.
    if (!write || !widget || !parent || !pluginUri || std::strcmp(pluginUri, lv2port::kPluginUri) != 0) return nullptr;
    const auto* touch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));
    const auto* resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
    const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options));
    try {
        auto instance = std::make_unique<Instance>();
        instance->ui = std::make_unique<PeltaLv2Ui>(write, controller, touch, resize);
        if (map && map->map) {
            instance->keys.scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
            instance->keys.floatType = map->map(map->handle, LV2_ATOM__Float);
            const double factor = scaleFactor(options, instance->keys.scaleFactor, instance->keys.floatType);
            // Both 0 (none given) and -1 (unusable) leave the UI at its own scale here, so a bad
            // option does not stop it from opening. The factor goes in before open().
            if (factor > 0) instance->ui->setScaleFactor(factor);
        }
        PeltaLv2Ui& ui = *instance->ui;
        // Returning here destroys the instance and its UI through the unique_ptr.
        if (!ui.open(parent)) return nullptr;
        *widget = reinterpret_cast<LV2UI_Widget>(ui.widget());
        if (resize) resize->ui_resize(resize->handle, ui.size().width(), ui.size().height());
        // Ownership passes to the host, which gives the handle back to cleanup().
        return instance.release();
    } catch (...) {
        // An exception must not cross the C interface, so the host sees a failed instantiation
        // instead.
        return nullptr;
    }
}

PeltaLv2Ui& uiOf(LV2UI_Handle handle) { return *static_cast<Instance*>(handle)->ui; }

void cleanup(LV2UI_Handle handle) { delete static_cast<Instance*>(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    // Control ports arrive as one float (format 0); nothing else is subscribed.
    if (format != 0 || size != sizeof(float) || !buffer) return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    uiOf(handle).portEvent(port, value);
}

int idle(LV2UI_Handle handle) {
    uiOf(handle).idle();
    // Zero tells the host that the UI is still open; nonzero would mean it was closed.
    return 0;
}

// The options a host may ask for: none is kept to be read back.
uint32_t getOptions(LV2_Handle, LV2_Options_Option*) { return LV2_OPTIONS_ERR_UNKNOWN; }

// A host's new ui:scaleFactor; other options are not ours.
uint32_t setOptions(LV2_Handle handle, const LV2_Options_Option* options) {
    auto* instance = static_cast<Instance*>(handle);
    const double factor = scaleFactor(options, instance->keys.scaleFactor, instance->keys.floatType);
    // With the keys mapped, a float of 1.5 is applied, -2 is a bad value, and a list without
    // ui:scaleFactor is a bad key.
    if (factor == 0) return LV2_OPTIONS_ERR_BAD_KEY;
    if (factor < 0) return LV2_OPTIONS_ERR_BAD_VALUE;
    instance->ui->setScaleFactor(factor);
    return LV2_OPTIONS_SUCCESS;
}

const LV2UI_Idle_Interface kIdleInterface = {idle};
const LV2_Options_Interface kOptionsInterface = {getOptions, setOptions};

// The returned tables are static, so the host may keep the pointers.
const void* extensionData(const char* uri) {
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdleInterface;
    if (std::strcmp(uri, LV2_OPTIONS__interface) == 0) return &kOptionsInterface;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {lv2port::kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

extern "C" OS_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    // Hosts count the index up from 0 until they get null, which ends the list after this one UI.
    return index == 0 ? &kDescriptor : nullptr;
}
