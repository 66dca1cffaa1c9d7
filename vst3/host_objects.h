#pragma once
// The host's side of the VST3 interface, for the programs that drive a plug-in:
// a memory stream for states, the parameter queues of a block and their list,
// and a block of stereo through process().
// pelta-render, the tests and the fuzzer use them; the plug-in itself does not.
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "vst3_abi.h"

namespace vst3 {

// Host objects outlive the plug-in's use of them: their references count nothing.
template <typename Interface>
class HostObject : public Interface {
public:
    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        *obj = nullptr;
        if (!iid || !(FUnknown::iid.matches(iid) || Interface::iid.matches(iid))) return kNoInterface;
        *obj = this;
        return kResultOk;
    }
    uint32 VST3_API addRef() override { return 1; }
    uint32 VST3_API release() override { return 1; }
};

// A stream over bytes in memory. Reads return at most longestRead bytes at a
// time, as hosts' streams may; writes go at the position, growing the bytes.
class MemoryStream final : public HostObject<IBStream> {
public:
    std::vector<uint8_t> bytes;
    int64 position = 0;
    int32 longestRead = std::numeric_limits<int32>::max();

    tresult VST3_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        if (numBytesRead) *numBytesRead = 0;
        if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
        const int64 left = position >= 0 ? std::max<int64>(0, static_cast<int64>(bytes.size()) - position) : 0;
        const int32 n = static_cast<int32>(std::min<int64>({numBytes, left, longestRead}));
        if (n > 0) std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
        position += n;
        if (numBytesRead) *numBytesRead = n;
        return kResultOk;
    }
    tresult VST3_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
        if (numBytesWritten) *numBytesWritten = 0;
        if (numBytes < 0 || position < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
        const auto at = static_cast<size_t>(position);
        if (bytes.size() < at + static_cast<size_t>(numBytes)) bytes.resize(at + static_cast<size_t>(numBytes));
        if (numBytes > 0) std::memcpy(bytes.data() + at, buffer, static_cast<size_t>(numBytes));
        position += numBytes;
        if (numBytesWritten) *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult VST3_API seek(int64 pos, int32 mode, int64* result) override {
        const int64 from = mode == kIBSeekCur ? position : mode == kIBSeekEnd ? static_cast<int64>(bytes.size()) : 0;
        if ((mode != kIBSeekSet && mode != kIBSeekCur && mode != kIBSeekEnd) || from + pos < 0)
            return kInvalidArgument;
        position = from + pos;
        if (result) *result = position;
        return kResultOk;
    }
    tresult VST3_API tell(int64* pos) override {
        if (!pos) return kInvalidArgument;
        *pos = position;
        return kResultOk;
    }
};

// One parameter's points in a block, at their sample offsets.
class ParameterQueue final : public HostObject<IParamValueQueue> {
public:
    explicit ParameterQueue(ParamID id, std::vector<std::pair<int32, ParamValue>> points = {})
        : id(id), points(std::move(points)) {}
    ParamID VST3_API getParameterId() override { return id; }
    int32 VST3_API getPointCount() override { return static_cast<int32>(points.size()); }
    tresult VST3_API getPoint(int32 index, int32* sampleOffset, ParamValue* value) override {
        if (index < 0 || index >= getPointCount() || !sampleOffset || !value) return kInvalidArgument;
        *sampleOffset = points[static_cast<size_t>(index)].first;
        *value = points[static_cast<size_t>(index)].second;
        return kResultOk;
    }
    tresult VST3_API addPoint(int32 sampleOffset, ParamValue value, int32* index) override {
        points.emplace_back(sampleOffset, value);
        if (index) *index = getPointCount() - 1;
        return kResultOk;
    }

private:
    ParamID id;
    std::vector<std::pair<int32, ParamValue>> points;
};

// The queues of a block. The plug-in may add queues (for its output changes)
// only up to the room reserved before processing, so that the audio thread
// never allocates.
class ParameterChanges final : public HostObject<IParameterChanges> {
public:
    int32 VST3_API getParameterCount() override { return static_cast<int32>(queues.size()); }
    IParamValueQueue* VST3_API getParameterData(int32 index) override {
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)] : nullptr;
    }
    IParamValueQueue* VST3_API addParameterData(const ParamID* id, int32* index) override {
        if (!id) return nullptr;
        for (size_t i = 0; i < queues.size(); ++i) {
            if (queues[i].getParameterId() == *id) {
                if (index) *index = static_cast<int32>(i);
                return &queues[i];
            }
        }
        if (queues.size() == queues.capacity()) return nullptr;
        queues.emplace_back(*id);
        if (index) *index = getParameterCount() - 1;
        return &queues.back();
    }
    void reserve(size_t count) { queues.reserve(count); }
    void clear() { queues.clear(); }
    // A queue as the host hands it over, outside processing: appended as it is,
    // even for an ID already queued.
    void append(ParameterQueue queue) { queues.push_back(std::move(queue)); }

private:
    std::vector<ParameterQueue> queues;
};

// One block of 32-bit stereo through process(), one bus each way, in place where
// outputs are the inputs.
inline tresult processStereo(IAudioProcessor& processor, float* const* inputs, float* const* outputs, int32 frames,
                             int32 processMode = kRealtime, IParameterChanges* changes = nullptr) {
    float* in[2] = {inputs[0], inputs[1]};
    float* out[2] = {outputs[0], outputs[1]};
    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = outBus.numChannels = 2;
    inBus.channelBuffers32 = in;
    outBus.channelBuffers32 = out;
    ProcessData data{};
    data.processMode = processMode;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = changes;
    return processor.process(&data);
}

}  // namespace vst3
