#pragma once
// One CLAP instance over the format-free core, with its editor. The host sees
// the clap::plugin inside; every function of it and of the extensions finds the
// instance through plugin_data and answers calls in any order, null pointers
// included, without harm.
#include <atomic>
#include <cstdint>
#include <memory>

#include "clap_abi.h"
#include "editor_bridge.h"
#include "effect_core.h"
#include "identity.h"
#include "pelta_gui.h"

namespace pelta_clap {

// The real parameters keep their core numbers as IDs; the program change has an
// ID of its own, as in VST3. Sessions store these IDs: they never change.
constexpr clap::id kProgramParamId = kClapProgramParameterId;
constexpr uint32_t kParamCount = kNumRealParameters + 1;

extern const clap::plugin_descriptor kDescriptor;

class Plugin final : private EffectCore::Listener, private CoreEditorBridge {
public:
    // Calls nothing of the host before init. Throws std::bad_alloc.
    explicit Plugin(const clap::host* host);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const clap::plugin* object() const { return &clapObject; }
    // The instance behind a host's pointer; null for null.
    static Plugin* of(const clap::plugin* object);

    bool init();
    bool activate(double sampleRate);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap::process_status process(const clap::process& process);
    const void* extension(const char* id) const;

    // params
    bool paramInfo(uint32_t index, clap::param_info& info) const;
    bool paramValue(clap::id id, double& value) const;
    bool valueToText(clap::id id, double value, char* text, uint32_t capacity) const;
    bool textToValue(clap::id id, const char* text, double& value) const;
    void flush(const clap::input_events* in, const clap::output_events* out);

    // state
    bool save(const clap::ostream& stream);
    bool load(const clap::istream& stream);

    // render
    bool setRenderMode(clap::plugin_render_mode mode);

    // gui
    static bool apiSupported(const char* api, bool floating);
    bool createGui(const char* api, bool floating);
    void destroyGui();
    bool setParent(const clap::window& window);
    // The host's scale (2 is 200 %): false where the window cannot be drawn at
    // it, or the host would not take the new size of an open window.
    bool setGuiScale(double scale);
    // The window's size in the screen's pixels, open or not.
    void guiSize(uint32_t& width, uint32_t& height) const;
    bool guiOpen() const { return guiCreated && gui->isOpen(); }
    void onTimer(clap::id timer);
    void onFd(int fd);
    // The editor's idle pass, from a timer of our own (Windows).
    void idle();

    // For tests.
    EffectCore& effectCore() { return core; }
    PeltaGUI& editor() { return *gui; }

private:
    // A change the host did not make, queued for the next process or flush. One
    // writer (the editor, on the main thread), one reader (process or flush).
    struct Outgoing {
        uint16_t type;
        clap::id param;
        double value;
    };
    static constexpr uint32_t kOutgoingCapacity = 1024;

    template <typename Sample>
    void processAudio(EffectCore::Block& block, const clap::process& process, int32_t from, int32_t to);
    // Applies one input event; ignores any but a known parameter's value.
    void applyEvent(EffectCore::Block& block, const clap::event_header* event);
    void applyPlain(EffectCore::Block& block, clap::id id, double plain);
    void queueOutgoing(uint16_t type, int32_t index);
    // Pushes the queued changes, then every value if a program change asked for it.
    void sendOutgoing(const clap::output_events* out);
    void requestFlush() const;
    bool onMainThread() const;
    void log(clap::log_severity severity, const char* message) const;

    void parameterChanged(int32_t index, float value) override;
    void beginGesture(int32_t index) override;
    void changeParameter(int32_t index, float value) override;
    void endGesture(int32_t index) override;

    clap::plugin clapObject;
    const clap::host* host;
    // The host's extensions, asked for in init; each may be null.
    const clap::host_params* hostParams = nullptr;
    const clap::host_log* hostLog = nullptr;
    const clap::host_thread_check* hostThreadCheck = nullptr;
    const clap::host_timer_support* hostTimers = nullptr;
    const clap::host_posix_fd_support* hostFds = nullptr;
    const clap::host_gui* hostGui = nullptr;
    bool initialized = false;
    bool active = false;
    std::atomic<bool> offline{false};

    EffectCore core;
    std::unique_ptr<PeltaGUI> gui;
    bool guiCreated = false;
    bool timerRegistered = false;
    clap::id timerId = 0;
    int registeredFd = -1;
    void* parentWindow = nullptr;

    Outgoing outgoing[kOutgoingCapacity] = {};
    std::atomic<uint32_t> outgoingStart{0}, outgoingEnd{0};
    // Set where a program change moved every value, read where they are sent.
    std::atomic<bool> announceAll{false};
};

}  // namespace pelta_clap
