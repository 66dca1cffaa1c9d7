#include "effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "block_splitter.h"
#include "parameter_setter.h"
#include "parameters.h"
#include "state_format.h"
#include "view.h"

namespace pelta3 {

using namespace vst3;

namespace {

// More queues than parameters means a broken host: the rest apply at the block start.
constexpr int32 kMaxQueues = 32;

// Divides 0..1 into kNumPrograms equal ranges. With 16 programs, 0.34 gives 5.44 and so program 5,
// while 1.0 gives 16, which the min brings back to 15. NaN is answered with -1 beforehand, because
// clamp would let it through and converting it to an integer is undefined.
int32_t programAt(double hostValue) {
    if (std::isnan(hostValue)) return -1;
    const double v = std::clamp(hostValue, 0.0, 1.0);
    return std::min(kNumPrograms - 1, static_cast<int32_t>(v * kNumPrograms));
}

// The effect has one audio bus in each direction, so index 0 is the only valid one. Event buses
// fail the test.
bool isMainAudioBus(MediaType type, BusDirection dir, int32 index) {
    return type == kAudio && (dir == vst3::kInput || dir == kOutput) && index == 0;
}

// Lets processAudio be written once for both sample widths. Only the two specializations below
// have a body.
template <typename Sample>
Sample** channelsOf(AudioBusBuffers& bus);
template <>
Sample32** channelsOf<Sample32>(AudioBusBuffers& bus) {
    return bus.channelBuffers32;
}
template <>
Sample64** channelsOf<Sample64>(AudioBusBuffers& bus) {
    return bus.channelBuffers64;
}

}  // namespace

Effect::Effect() : CoreEditorBridge(core) {
    for (std::atomic<float>& echo : echoes) echo.store(kNoEcho);
    gui = std::make_unique<PeltaGUI>(*static_cast<EditorEffect*>(this));
    core.setListener(this);
}

Effect::~Effect() {
    // The listener goes first, so that no change in the core reaches an editor being destroyed;
    // the editor then goes while the core it reads still exists. A handler is still held here if
    // the host never made the last matching terminate call.
    core.setListener(nullptr);
    gui.reset();
    if (handler) handler->release();
}

tresult Effect::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    if (!iid) return kInvalidArgument;
    void* found = nullptr;
    // Each interface is a separate base with its own address inside the object, so every branch
    // casts to exactly the type asked for. FUnknown and IPluginBase are reachable through several
    // bases; routing them through IComponent settles which one is meant and gives FUnknown the
    // same address on every query, which hosts may use to compare objects.
    if (FUnknown::iid.matches(iid) || IPluginBase::iid.matches(iid) || IComponent::iid.matches(iid)) {
        found = static_cast<IComponent*>(this);
    } else if (IAudioProcessor::iid.matches(iid)) {
        found = static_cast<IAudioProcessor*>(this);
    } else if (IEditController::iid.matches(iid)) {
        found = static_cast<IEditController*>(this);
    } else if (IEditController2::iid.matches(iid)) {
        found = static_cast<IEditController2*>(this);
    } else if (IUnitInfo::iid.matches(iid)) {
        found = static_cast<IUnitInfo*>(this);
    } else if (IProcessContextRequirements::iid.matches(iid)) {
        found = static_cast<IProcessContextRequirements*>(this);
    } else {
        return kNoInterface;
    }
    // The caller receives its own reference and must release it. A failed query returns earlier
    // and leaves the count alone.
    addRef();
    *obj = found;
    return kResultOk;
}

uint32 Effect::addRef() { return ++references; }

uint32 Effect::release() {
    // The result is kept in a local, since the member no longer exists after the delete.
    const uint32 left = --references;
    if (left == 0) delete this;
    return left;
}

tresult Effect::initialize(FUnknown*) {
    // Everything is built with the object; the count only pairs the terminates.
    ++initializations;
    return kResultOk;
}

tresult Effect::terminate() {
    // The loop lowers the count but stops at zero, so a terminate without an initialize does
    // nothing. Afterwards count holds the value from before the decrement: after two initializes,
    // the first terminate sees 2 and keeps the handler, the second sees 1 and releases it.
    int32_t count = initializations.load();
    while (count > 0 && !initializations.compare_exchange_weak(count, count - 1)) {
    }
    if (count == 1 && handler) {
        handler->release();
        handler = nullptr;
    }
    return kResultOk;
}

// No separate controller class: the host finds IEditController on this object.
tresult Effect::getControllerClassId(TUID) { return kNotImplemented; }

tresult Effect::setIoMode(IoMode) { return kNotImplemented; }

int32 Effect::getBusCount(MediaType type, BusDirection dir) {
    return type == kAudio && (dir == vst3::kInput || dir == kOutput) ? 1 : 0;
}

tresult Effect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo* bus) {
    if (!bus || !isMainAudioBus(type, dir, index)) return kInvalidArgument;
    *bus = BusInfo{};
    bus->mediaType = kAudio;
    bus->direction = dir;
    bus->channelCount = 2;
    toUtf16(bus->name, dir == vst3::kInput ? "Stereo In" : "Stereo Out", 128);
    bus->busType = kMain;
    bus->flags = BusInfo::kDefaultActive;
    return kResultOk;
}

tresult Effect::getRoutingInfo(RoutingInfo*, RoutingInfo*) { return kNotImplemented; }

tresult Effect::activateBus(MediaType type, BusDirection dir, int32 index, TBool) {
    return isMainAudioBus(type, dir, index) ? kResultOk : kInvalidArgument;
}

tresult Effect::setActive(TBool state) {
    // Only activation resets the core; deactivation changes nothing.
    if (state) core.reset();
    return kResultOk;
}

tresult Effect::setState(IBStream* state) {
    if (!state) return kInvalidArgument;
    EffectCore::Snapshot snapshot;
    if (!readState(state, snapshot) || !core.restore(snapshot)) return kResultFalse;
    valuesUnannounced = true;
    return kResultOk;
}

tresult Effect::getState(IBStream* state) {
    if (!state) return kInvalidArgument;
    return writeState(state, core.snapshot()) ? kResultOk : kResultFalse;
}

// Only stereo in and out; the host then falls back to what getBusArrangement says.
tresult Effect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                   int32 numOuts) {
    if (numIns != 1 || numOuts != 1 || !inputs || !outputs) return kResultFalse;
    return inputs[0] == kArrStereo && outputs[0] == kArrStereo ? kResultOk : kResultFalse;
}

tresult Effect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement* arr) {
    if (!arr || !isMainAudioBus(kAudio, dir, index)) return kInvalidArgument;
    *arr = kArrStereo;
    return kResultOk;
}

tresult Effect::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

// Fixed at every setting, so there is never a latency change to announce.
uint32 Effect::getLatencySamples() { return EffectCore::kLatencyFrames; }

tresult Effect::setupProcessing(ProcessSetup* setup) {
    // The sample size is checked before the rate is passed on, so a refused setup changes nothing.
    if (!setup || canProcessSampleSize(setup->symbolicSampleSize) != kResultTrue) return kInvalidArgument;
    // A rate the core cannot run at keeps the previous one.
    core.setSampleRate(setup->sampleRate);
    return kResultOk;
}

tresult Effect::setProcessing(TBool) { return kResultOk; }

tresult Effect::process(ProcessData* data) {
    if (!data) return kInvalidArgument;
    // The lock is held once for the whole block: its changes and its audio.
    EffectCore::Block block(core);
    // Hosts switch to offline rendering inside process(), without a new setup.
    block.setOffline(data->processMode == kOffline);
    const int32 frames = std::max<int32>(data->numSamples, 0);

    struct Cursor {
        IParamValueQueue* queue;
        ParamID id;
        int32 next;
        int32 count;
    };
    Cursor cursors[kMaxQueues];
    int32 queues = 0;
    if (IParameterChanges* changes = data->inputParameterChanges) {
        const int32 count = changes->getParameterCount();
        for (int32 i = 0; i < count; ++i) {
            IParamValueQueue* queue = changes->getParameterData(i);
            const int32 points = queue ? queue->getPointCount() : 0;
            if (points <= 0) continue;
            if (queues < kMaxQueues) {
                cursors[queues++] = {queue, queue->getParameterId(), 0, points};
                continue;
            }
            int32 offset = 0;
            ParamValue value = 0;
            if (queue->getPoint(points - 1, &offset, &value) == kResultOk)
                applyHostValue(block, queue->getParameterId(), value);
        }
    }

    // Each change applies at its sample offset: the block is split there.
    const bool doubles = data->symbolicSampleSize == kSample64;
    const bool audio = doubles || data->symbolicSampleSize == kSample32;
    const auto applyDue = [&](int32 position) {
        int32 next = kNoFurtherChange;
        for (int32 q = 0; q < queues; ++q) {
            Cursor& cursor = cursors[q];
            while (cursor.next < cursor.count) {
                int32 offset = 0;
                ParamValue value = 0;
                if (cursor.queue->getPoint(cursor.next, &offset, &value) != kResultOk) {
                    cursor.next = cursor.count;
                    break;
                }
                if (offset > position) {
                    next = std::min(next, offset);
                    break;
                }
                applyHostValue(block, cursor.id, value);
                ++cursor.next;
            }
        }
        return next;
    };
    runSplitAtChanges(frames, applyDue, [&](int32 from, int32 to) {
        if (!audio) return;
        if (doubles)
            processAudio<Sample64>(block, *data, from, to);
        else
            processAudio<Sample32>(block, *data, from, to);
    });
    return audio ? kResultOk : kInvalidArgument;
}

template <typename Sample>
void Effect::processAudio(EffectCore::Block& block, ProcessData& data, int32 from, int32 to) {
    if (data.numOutputs < 1 || !data.outputs || data.outputs[0].numChannels < 2) return;
    Sample** out = channelsOf<Sample>(data.outputs[0]);
    if (!out || !out[0] || !out[1]) return;
    Sample* const outputs[2] = {out[0] + from, out[1] + from};
    const Sample* inputs[2] = {outputs[0], outputs[1]};
    Sample** in = data.numInputs >= 1 && data.inputs && data.inputs[0].numChannels >= 2
                      ? channelsOf<Sample>(data.inputs[0])
                      : nullptr;
    if (in && in[0] && in[1]) {
        inputs[0] = in[0] + from;
        inputs[1] = in[1] + from;
    } else {
        // No input bus: the effect hears silence.
        std::fill(outputs[0], outputs[0] + (to - from), Sample(0));
        std::fill(outputs[1], outputs[1] + (to - from), Sample(0));
    }
    block.process(inputs, outputs, to - from);
    data.outputs[0].silenceFlags = 0;
}

uint32 Effect::getTailSamples() { return kNoTail; }

void Effect::applyHostValue(EffectCore::Block& block, ParamID id, double value) {
    if (std::isnan(value)) return;
    if (id == kProgramParamId) {
        const int32_t program = programAt(value);
        if (program != core.currentProgram()) {
            block.setProgram(program);
            // Announced from the user-interface thread, never from here.
            valuesUnannounced = true;
        }
        return;
    }
    const int32_t index = indexOf(id);
    if (index < 0 || isEcho(index, value)) return;
    // Ardour sends every saved value in the first block.
    setParameterIfChanged(core, block, index, toCore(index, value));
}

tresult Effect::setComponentState(IBStream* state) {
    if (!state) return kInvalidArgument;
    EffectCore::Snapshot incoming;
    if (!readState(state, incoming)) return kResultFalse;
    // Hosts hand the controller the state the component has just taken (or has
    // just written): that needs no second application.
    uint8_t now[kStateBytes];
    uint8_t given[kStateBytes];
    encodeState(core.snapshot(), now);
    encodeState(incoming, given);
    if (std::memcmp(now, given, kStateBytes) == 0) return kResultOk;
    if (!core.restore(incoming)) return kResultFalse;
    valuesUnannounced = true;
    return kResultOk;
}

// The component's state holds everything; the controller adds nothing to it and
// takes an empty stream.
tresult Effect::setControllerState(IBStream* state) { return state ? kResultOk : kInvalidArgument; }

tresult Effect::getControllerState(IBStream* state) { return state ? kResultOk : kInvalidArgument; }

int32 Effect::getParameterCount() { return kParameterCount; }

tresult Effect::getParameterInfo(int32 paramIndex, vst3::ParameterInfo* info) {
    if (!info) return kInvalidArgument;
    return describe(paramIndex, *info) ? kResultOk : kInvalidArgument;
}

tresult Effect::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
    // Turning NaN away here means programAt cannot return -1 below, so the name lookup gets a
    // valid program number.
    if (!string || std::isnan(valueNormalized)) return kInvalidArgument;
    if (id == kProgramParamId) {
        char name[kProgramNameChars + 1];
        core.programNameIndexed(programAt(valueNormalized), name);
        toUtf16(string, name, 128);
        return kResultOk;
    }
    const int32_t index = indexOf(id);
    if (index < 0) return kInvalidArgument;
    char text[kParameterTextChars + 1];
    displayAt(index, valueNormalized, text);
    toUtf16(string, text, 128);
    return kResultOk;
}

// The way back from getParamStringByValue. A program must match by its exact name, case included,
// and among equal names the lowest number wins. With 16 programs, number 5 becomes 5/15, about
// 0.333, which programAt turns into 5.33 and so into 5 again.
tresult Effect::getParamValueByString(ParamID id, TChar* string, ParamValue* valueNormalized) {
    if (!string || !valueNormalized) return kInvalidArgument;
    char text[129];
    fromUtf16(text, string, 129);
    if (id == kProgramParamId) {
        for (int32_t p = 0; p < kNumPrograms; ++p) {
            char name[kProgramNameChars + 1];
            core.programNameIndexed(p, name);
            if (std::strcmp(name, text) == 0) {
                *valueNormalized = static_cast<double>(p) / (kNumPrograms - 1);
                return kResultOk;
            }
        }
        return kResultFalse;
    }
    const int32_t index = indexOf(id);
    if (index < 0) return kInvalidArgument;
    return valueOfText(index, text, *valueNormalized) ? kResultOk : kResultFalse;
}

// The conversions run on the audio thread in some hosts: no lock, no allocation.
ParamValue Effect::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    // The max turns the -1 that programAt gives for NaN into program 0, since this call has no way
    // to report an error.
    if (id == kProgramParamId) return std::max(programAt(valueNormalized), 0);
    const int32_t index = indexOf(id);
    return index < 0 ? valueNormalized : toPlain(index, valueNormalized);
}

ParamValue Effect::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    if (id == kProgramParamId) {
        if (std::isnan(plainValue)) return 0;
        // Rounds to the nearest program and then limits the range. With 16 programs, 4.6 becomes 5
        // and gives 5/15, while 20 becomes 15 and gives 1.0.
        return std::clamp(std::floor(plainValue + 0.5), 0.0, double(kNumPrograms - 1)) / (kNumPrograms - 1);
    }
    const int32_t index = indexOf(id);
    return index < 0 ? plainValue : fromPlain(index, plainValue);
}

ParamValue Effect::getParamNormalized(ParamID id) {
    if (id == kProgramParamId) return static_cast<double>(core.currentProgram()) / (kNumPrograms - 1);
    const int32_t index = indexOf(id);
    return index < 0 ? 0 : toHost(core.parameter(index));
}

// The controller's value is the effect's: one object holds both.
tresult Effect::setParamNormalized(ParamID id, ParamValue value) {
    if (std::isnan(value)) return kInvalidArgument;
    if (id == kProgramParamId) {
        // Hosts send the program both ways, in process() and here, in either order:
        // the second changes nothing and the host hears of the change once.
        const int32_t program = programAt(value);
        if (program != core.currentProgram()) {
            double before[kNumRealParameters];
            for (int32_t i = 0; i < kNumRealParameters; ++i) before[i] = toHost(core.parameter(i));
            core.setProgram(program);
            valuesUnannounced = true;
            editChangedValues(before);
        } else if (valuesUnannounced) {
            // The change came through process() first: which values it moved is
            // no longer known, so the host hears of all of them.
            editChangedValues(nullptr);
        }
        return kResultOk;
    }
    const int32_t index = indexOf(id);
    if (index < 0) return kInvalidArgument;
    if (!isEcho(index, value)) core.setParameter(index, toCore(index, value));
    return kResultOk;
}

// Ardour 7.3 keeps an edit as a single-precision plain value and sends it back,
// rounded, both in the next block and through setParamNormalized: that echo must
// not move the parameter off the program's exact value. A host value that names
// the edited value's single-precision plain value, while the parameter still has
// that value, is one; any other ends the wait.
bool Effect::isEcho(int32_t index, double value) {
    float echo = echoes[index].load();
    if (std::isnan(echo)) return false;
    const auto single = [index](double hostValue) { return static_cast<float>(toPlain(index, hostValue)); };
    if (single(toHost(core.parameter(index))) == echo && single(value) == echo) return true;
    echoes[index].compare_exchange_strong(echo, kNoEcho);
    return false;
}

// Inside the host's own setParamNormalized, a restart request is no way out:
// Ardour 7.3 holds its plug-in's process lock around the program change, and
// restartComponent(kParamValuesChanged) waits for that same lock (a deadlock).
// Edits it takes at once, with no lock, and hands on as its restart handling
// does: it sets its controls and the values it saves; a lane in Write mode
// records the new values, one in Touch or Latch goes on playing its own. Each
// edit sits between beginEdit and endEdit, as the interface asks (Ardour 7.3
// did the same without them, in every automation mode).
void Effect::editChangedValues(const double* before) {
    if (!handler || !valuesUnannounced.exchange(false)) return;
    for (int32_t i = 0; i < kNumRealParameters; ++i) {
        const double now = toHost(core.parameter(i));
        if (before && now == before[i]) continue;
        const ParamID id = static_cast<ParamID>(i);
        // Before the edit: the echo may reach process() before performEdit returns.
        echoes[i].store(static_cast<float>(toPlain(i, now)));
        handler->beginEdit(id);
        handler->performEdit(id, now);
        handler->endEdit(id);
    }
}

void Effect::announceChangedValues() {
    if (handler && valuesUnannounced.exchange(false)) handler->restartComponent(kParamValuesChanged);
}

tresult Effect::setComponentHandler(IComponentHandler* newHandler) {
    // The same pointer again must not change the reference count. Otherwise the new handler gains
    // its reference before the old one loses its own. Null is accepted and drops the current
    // handler, after which editor changes still reach the core but are no longer reported.
    if (newHandler == handler) return kResultOk;
    if (newHandler) newHandler->addRef();
    if (handler) handler->release();
    handler = newHandler;
    return kResultOk;
}

IPlugView* Effect::createView(FIDString name) {
    // A null name is taken as a request for the editor. Any exception from building the view ends
    // here as a null result, since none may cross into the host.
    if (name && std::strcmp(name, kEditorViewType) != 0) return nullptr;
    try {
        return new View(*this);
    } catch (...) {
        return nullptr;
    }
}

// The interface's knob modes are the toolkit's, value for value.
tresult Effect::setKnobMode(KnobMode mode) {
    if (mode != vst3::kCircularMode && mode != vst3::kRelativCircularMode && mode != vst3::kLinearMode)
        return kInvalidArgument;
    return gui->setKnobMode(mode) ? kResultOk : kResultFalse;
}

tresult Effect::openHelp(TBool) { return kResultFalse; }

tresult Effect::openAboutBox(TBool) { return kResultFalse; }

int32 Effect::getUnitCount() { return 1; }

tresult Effect::getUnitInfo(int32 unitIndex, UnitInfo* info) {
    if (!info || unitIndex != 0) return kInvalidArgument;
    *info = UnitInfo{};
    info->id = kRootUnitId;
    info->parentUnitId = kNoParentUnitId;
    toUtf16(info->name, "Root", 128);
    // Links the root unit to the one program list; getProgramListInfo gives out the same ID and
    // getProgramName accepts no other.
    info->programListId = kProgramListId;
    return kResultOk;
}

int32 Effect::getProgramListCount() { return 1; }

tresult Effect::getProgramListInfo(int32 listIndex, ProgramListInfo* info) {
    if (!info || listIndex != 0) return kInvalidArgument;
    *info = ProgramListInfo{};
    info->id = kProgramListId;
    toUtf16(info->name, "Programs", 128);
    info->programCount = kNumPrograms;
    return kResultOk;
}

tresult Effect::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
    char text[kProgramNameChars + 1];
    // The name lookup comes last in the condition, so text is read only after the lookup has
    // reported success.
    if (!name || listId != kProgramListId || !core.programNameIndexed(programIndex, text)) return kInvalidArgument;
    toUtf16(name, text, 128);
    return kResultOk;
}

tresult Effect::getProgramInfo(ProgramListID, int32, CString, String128) { return kResultFalse; }

tresult Effect::hasProgramPitchNames(ProgramListID, int32) { return kResultFalse; }

tresult Effect::getProgramPitchName(ProgramListID, int32, int16, String128) { return kResultFalse; }

UnitID Effect::getSelectedUnit() { return kRootUnitId; }

tresult Effect::selectUnit(UnitID unitId) { return unitId == kRootUnitId ? kResultOk : kInvalidArgument; }

// Every bus and channel belongs to the root unit, so the bus arguments are not checked.
tresult Effect::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID* unitId) {
    if (!unitId) return kInvalidArgument;
    *unitId = kRootUnitId;
    return kResultOk;
}

tresult Effect::setUnitProgramData(int32, int32, IBStream*) { return kNotImplemented; }

uint32 Effect::getProcessContextRequirements() { return 0; }

bool Effect::claimEditor() {
    bool expected = false;
    // Test and set happen in one atomic step, so of two views claiming at the same moment only one
    // gets true. Further claims fail until releaseEditor is called.
    return editorClaimed.compare_exchange_strong(expected, true);
}

void Effect::releaseEditor() { editorClaimed = false; }

void Effect::parameterChanged(int32_t index, float value) { gui->setParameter(index, value); }

// The editor's gestures reach the host as edits of the parameter's ID, with the
// value as the host counts it.
void Effect::beginGesture(int32_t index) {
    // A real parameter's ID is its index, so a cast is enough. The range check keeps any other
    // index from reaching the host as an ID.
    if (handler && index >= 0 && index < kNumRealParameters) handler->beginEdit(static_cast<ParamID>(index));
}

void Effect::changeParameter(int32_t index, float value) {
    // The core takes the value first, even without a handler. The host is then told the value read
    // back from the core, on the host's scale, so it records what is in force and not what the
    // editor asked for.
    core.setParameter(index, value);
    if (handler && index >= 0 && index < kNumRealParameters)
        handler->performEdit(static_cast<ParamID>(index), toHost(core.parameter(index)));
}

void Effect::endGesture(int32_t index) {
    if (handler && index >= 0 && index < kNumRealParameters) handler->endEdit(static_cast<ParamID>(index));
}

}  // namespace pelta3
