/*
 * Packs a snapshot into a fixed array of bytes, unpacks and checks it again, and moves that array
 * through a host's stream calls. writeState encodes everything before its first call, and
 * readState fills the whole array before decodeState looks at it. Writer and Reader step a bare
 * pointer through the bytes without checking bounds, so encodeState and decodeState must handle
 * the same fields in the same order, adding up to kStateBytes.
 */
#include "state_codec.h"

#include <cmath>
#include <cstring>

namespace state_codec {

namespace {

constexpr uint8_t kMagic[4] = {'P', 'L', 'T', '3'};

class Writer {
public:
    explicit Writer(uint8_t* out) : out(out) {}
    void u32(uint32_t v) {
        // Lowest byte first whatever the machine's own order: 1816, which is 0x718, goes out as 18
        // 07 00 00 in hex.
        for (int i = 0; i < 4; ++i) *out++ = static_cast<uint8_t>(v >> (8 * i));
    }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void raw(const void* data, size_t n) {
        std::memcpy(out, data, n);
        out += n;
    }

private:
    uint8_t* out;
};

class Reader {
public:
    explicit Reader(const uint8_t* in) : in(in) {}
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(*in++) << (8 * i);
        return v;
    }
    float f32() {
        const uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    void raw(void* data, size_t n) {
        std::memcpy(data, in, n);
        in += n;
    }

private:
    const uint8_t* in;
};

bool inRange(float v) { return v >= 0 && v <= 1; }  // NaN fails too

}  // namespace

void encodeState(const EffectCore::Snapshot& snapshot, uint8_t (&bytes)[kStateBytes]) {
    Writer w(bytes);
    w.raw(kMagic, 4);
    w.u32(kStateVersion);
    w.u32(static_cast<uint32_t>(kStateBodyBytes));
    w.u32(static_cast<uint32_t>(snapshot.bank.currentProgram));
    for (float v : snapshot.values) w.f32(v);
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        char name[kProgramNameChars] = {};
        // strnlen stops at the terminator and the array starts zeroed, so leftovers behind a short
        // name are not saved. A name of exactly kProgramNameChars is stored without a terminator.
        std::memcpy(name, snapshot.bank.programNames[p], strnlen(snapshot.bank.programNames[p], kProgramNameChars));
        w.raw(name, kProgramNameChars);
        for (float v : snapshot.bank.programValues[p]) w.f32(v);
    }
}

bool decodeState(const uint8_t (&bytes)[kStateBytes], EffectCore::Snapshot& snapshot) {
    if (std::memcmp(bytes, kMagic, 4) != 0) return false;
    Reader r(bytes + 4);
    // The || reads left to right, so the version is taken before the length, as they lie in the
    // bytes.
    if (r.u32() != kStateVersion || r.u32() != kStateBodyBytes) return false;
    const auto current = static_cast<int32_t>(r.u32());
    // A stored number above the int32_t range turns negative in the cast and is refused here as
    // well.
    if (current < 0 || current >= kNumPrograms) return false;
    snapshot.bank.currentProgram = current;
    for (float& v : snapshot.values) {
        v = r.f32();
        // Returning here leaves the snapshot partly overwritten, so decode into a spare one and
        // use it only after true.
        if (!inRange(v)) return false;
    }
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        r.raw(snapshot.bank.programNames[p], kProgramNameChars);
        // The stored name may fill all its bytes, so the terminator goes into the one element
        // beyond them.
        snapshot.bank.programNames[p][kProgramNameChars] = '\0';
        for (float& v : snapshot.bank.programValues[p]) {
            v = r.f32();
            if (!inRange(v)) return false;
        }
    }
    return true;
}

bool writeState(StreamCall write, void* stream, const EffectCore::Snapshot& snapshot) {
    if (!write) return false;
    uint8_t bytes[kStateBytes];
    encodeState(snapshot, bytes);
    size_t done = 0;
    while (done < kStateBytes) {
        const int64_t written = write(stream, bytes + done, kStateBytes - done);
        // A count of 0 would repeat this loop forever, and one larger than asked would carry done
        // past the array's end.
        if (written <= 0 || static_cast<uint64_t>(written) > kStateBytes - done) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

bool readState(StreamCall read, void* stream, EffectCore::Snapshot& snapshot) {
    if (!read) return false;
    uint8_t bytes[kStateBytes];
    size_t done = 0;
    // Streams may deliver fewer bytes than asked.
    while (done < kStateBytes) {
        const int64_t got = read(stream, bytes + done, kStateBytes - done);
        if (got <= 0 || static_cast<uint64_t>(got) > kStateBytes - done) return false;
        done += static_cast<size_t>(got);
    }
    return decodeState(bytes, snapshot);
}

}  // namespace state_codec
