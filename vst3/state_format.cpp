#include "state_format.h"

namespace pelta3 {

namespace {

// The codec asks for at most one state's bytes, far below int32's range. A call
// that fails moves nothing, whatever count it reports.
int64_t writeCall(void* stream, void* buffer, size_t bytes) {
    vst3::int32 written = 0;
    const auto result = static_cast<vst3::IBStream*>(stream)->write(buffer, static_cast<vst3::int32>(bytes), &written);
    return result == vst3::kResultOk ? written : -1;
}

int64_t readCall(void* stream, void* buffer, size_t bytes) {
    vst3::int32 got = 0;
    const auto result = static_cast<vst3::IBStream*>(stream)->read(buffer, static_cast<vst3::int32>(bytes), &got);
    return result == vst3::kResultOk ? got : -1;
}

}  // namespace

bool writeState(vst3::IBStream* stream, const EffectCore::Snapshot& snapshot) {
    return stream && state_codec::writeState(writeCall, stream, snapshot);
}

bool readState(vst3::IBStream* stream, EffectCore::Snapshot& snapshot) {
    return stream && state_codec::readState(readCall, stream, snapshot);
}

}  // namespace pelta3
