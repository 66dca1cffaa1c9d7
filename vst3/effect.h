#pragma once
// The VST3 effect: one object that is the component, the audio processor and the
// edit controller (a single-component effect), over the format-free core. It owns
// the editor, which any number of views show one at a time.
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

#include "editor_bridge.h"
#include "effect_core.h"
#include "identity.h"
#include "pelta_gui.h"
#include "vst3_abi.h"

namespace pelta3 {

// The class ID hosts and sessions know Pelta by; it never changes.
constexpr vst3::Uid kEffectClassId = vst3::Uid::fromWords(kVst3ClassIdWords[0], kVst3ClassIdWords[1],
                                                           kVst3ClassIdWords[2], kVst3ClassIdWords[3]);

class Effect final : public vst3::IComponent,
                     public vst3::IAudioProcessor,
                     public vst3::IEditController,
                     public vst3::IEditController2,
                     public vst3::IUnitInfo,
                     public vst3::IProcessContextRequirements,
                     private EffectCore::Listener,
                     private CoreEditorBridge {
public:
    // Starts with one reference. Throws std::bad_alloc.
    Effect();

    // FUnknown, for every interface above. IConnectionPoint is never offered:
    // the host would connect the object to itself.
    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 VST3_API addRef() override;
    vst3::uint32 VST3_API release() override;

    // IPluginBase, reached through both the component and the controller: hosts
    // call each twice on this one object.
    vst3::tresult VST3_API initialize(vst3::FUnknown* context) override;
    vst3::tresult VST3_API terminate() override;

    // IComponent
    vst3::tresult VST3_API getControllerClassId(vst3::TUID classId) override;
    vst3::tresult VST3_API setIoMode(vst3::IoMode mode) override;
    vst3::int32 VST3_API getBusCount(vst3::MediaType type, vst3::BusDirection dir) override;
    vst3::tresult VST3_API getBusInfo(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                      vst3::BusInfo* bus) override;
    vst3::tresult VST3_API getRoutingInfo(vst3::RoutingInfo* inInfo, vst3::RoutingInfo* outInfo) override;
    vst3::tresult VST3_API activateBus(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                       vst3::TBool state) override;
    vst3::tresult VST3_API setActive(vst3::TBool state) override;
    vst3::tresult VST3_API setState(vst3::IBStream* state) override;
    vst3::tresult VST3_API getState(vst3::IBStream* state) override;

    // IAudioProcessor
    vst3::tresult VST3_API setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                              vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) override;
    vst3::tresult VST3_API getBusArrangement(vst3::BusDirection dir, vst3::int32 index,
                                             vst3::SpeakerArrangement* arr) override;
    vst3::tresult VST3_API canProcessSampleSize(vst3::int32 symbolicSampleSize) override;
    vst3::uint32 VST3_API getLatencySamples() override;
    vst3::tresult VST3_API setupProcessing(vst3::ProcessSetup* setup) override;
    vst3::tresult VST3_API setProcessing(vst3::TBool state) override;
    vst3::tresult VST3_API process(vst3::ProcessData* data) override;
    vst3::uint32 VST3_API getTailSamples() override;

    // IEditController
    vst3::tresult VST3_API setComponentState(vst3::IBStream* state) override;
    vst3::tresult VST3_API setControllerState(vst3::IBStream* state) override;
    vst3::tresult VST3_API getControllerState(vst3::IBStream* state) override;
    vst3::int32 VST3_API getParameterCount() override;
    vst3::tresult VST3_API getParameterInfo(vst3::int32 paramIndex, vst3::ParameterInfo* info) override;
    vst3::tresult VST3_API getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                                 vst3::String128 string) override;
    vst3::tresult VST3_API getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                                 vst3::ParamValue* valueNormalized) override;
    vst3::ParamValue VST3_API normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
    vst3::ParamValue VST3_API plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) override;
    vst3::ParamValue VST3_API getParamNormalized(vst3::ParamID id) override;
    vst3::tresult VST3_API setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult VST3_API setComponentHandler(vst3::IComponentHandler* handler) override;
    vst3::IPlugView* VST3_API createView(vst3::FIDString name) override;

    // IEditController2: the host's knob mode reaches the editor; no help or about box.
    vst3::tresult VST3_API setKnobMode(vst3::KnobMode mode) override;
    vst3::tresult VST3_API openHelp(vst3::TBool onlyCheck) override;
    vst3::tresult VST3_API openAboutBox(vst3::TBool onlyCheck) override;

    // IUnitInfo: the root unit with the list of the 16 programs.
    vst3::int32 VST3_API getUnitCount() override;
    vst3::tresult VST3_API getUnitInfo(vst3::int32 unitIndex, vst3::UnitInfo* info) override;
    vst3::int32 VST3_API getProgramListCount() override;
    vst3::tresult VST3_API getProgramListInfo(vst3::int32 listIndex, vst3::ProgramListInfo* info) override;
    vst3::tresult VST3_API getProgramName(vst3::ProgramListID listId, vst3::int32 programIndex,
                                          vst3::String128 name) override;
    vst3::tresult VST3_API getProgramInfo(vst3::ProgramListID listId, vst3::int32 programIndex,
                                          vst3::CString attributeId, vst3::String128 attributeValue) override;
    vst3::tresult VST3_API hasProgramPitchNames(vst3::ProgramListID listId, vst3::int32 programIndex) override;
    vst3::tresult VST3_API getProgramPitchName(vst3::ProgramListID listId, vst3::int32 programIndex,
                                               vst3::int16 midiPitch, vst3::String128 name) override;
    vst3::UnitID VST3_API getSelectedUnit() override;
    vst3::tresult VST3_API selectUnit(vst3::UnitID unitId) override;
    vst3::tresult VST3_API getUnitByBus(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 busIndex,
                                        vst3::int32 channel, vst3::UnitID* unitId) override;
    vst3::tresult VST3_API setUnitProgramData(vst3::int32 listOrUnitId, vst3::int32 programIndex,
                                              vst3::IBStream* data) override;

    // IProcessContextRequirements: nothing of the transport is needed.
    vst3::uint32 VST3_API getProcessContextRequirements() override;

    // For the view: the editor, and whether a view holds it open.
    PeltaGUI& editor() { return *gui; }
    // On the user-interface thread: tells the host, once, that values changed which
    // it did not set itself and has not yet been told of as edits (a program chosen
    // in process(), a state restored), so that it reads every parameter back. The
    // view's timer calls it, from the host's run loop: never inside a host's own
    // call (Ardour 7.3 deadlocks on a restart request made inside its
    // setParamNormalized of a program).
    void announceChangedValues();
    bool claimEditor();
    void releaseEditor();

    // For tests.
    EffectCore& effectCore() { return core; }

private:
    ~Effect();

    // A change from the host at its host value: the program change chooses a
    // program, a real parameter goes to the core unless the value is the one it
    // already has. NaN and unknown IDs are ignored.
    void applyHostValue(EffectCore::Block& block, vst3::ParamID id, double value);
    void applyParameterChanges(vst3::IParameterChanges* changes, vst3::int32 frames);
    template <typename Sample>
    void processAudio(EffectCore::Block& block, vst3::ProcessData& data, vst3::int32 from, vst3::int32 to);

    // On the user-interface thread, inside the host's setParamNormalized of the
    // program: tells the host of each value the program changed (those that differ
    // from `before`, or all without it) as an edit.
    void editChangedValues(const double* before);
    // Whether a host value of a real parameter only echoes the last edit of it.
    bool isEcho(int32_t index, double value);
    void parameterChanged(int32_t index, float value) override;
    void beginGesture(int32_t index) override;
    void changeParameter(int32_t index, float value) override;
    void endGesture(int32_t index) override;

    std::atomic<vst3::uint32> references{1};
    std::atomic<int32_t> initializations{0};
    EffectCore core;
    std::unique_ptr<PeltaGUI> gui;
    std::atomic<bool> editorClaimed{false};
    // Set and used on the user-interface thread.
    vst3::IComponentHandler* handler = nullptr;
    // Values changed that the host has not been told of; set on any thread
    // (process() included), announced on the user-interface thread.
    std::atomic<bool> valuesUnannounced{false};
    // Each value told as an edit, as the single-precision plain value a host may
    // echo, until a host value that is no echo of it arrives; NaN for none.
    static constexpr float kNoEcho = std::numeric_limits<float>::quiet_NaN();
    static_assert(std::atomic<float>::is_always_lock_free, "process() reads the echoes");
    std::atomic<float> echoes[kNumRealParameters];
};

}  // namespace pelta3
