#pragma once
// Two doubles worked on side by side: one lane per channel, for the stereo modes
// in which both channel strips run the same stages with the same settings. Each
// operation is the scalar IEEE operation applied to each lane, so a lane computes
// bit for bit what the scalar code computes for its channel. SSE2 (the x86-64
// baseline, and required for the 32-bit build) where available, plain doubles
// elsewhere; defining PELTA_PLAIN_LANES builds the plain version anywhere, so
// that it can be checked against the same golden output.

// The per-sub-sample steps of the lane records are small but many; a run of
// frames calls them from one long function, where the compiler's size limits
// would otherwise leave them as calls that pass the filters' state through memory.
// Each pass of a paired run is a function of its own with everything it calls
// inlined (PELTA_PASS): the units it holds in locals never leave it, so the
// compiler can keep their state in registers.
#if defined(__GNUC__)
#define PELTA_STEP inline __attribute__((always_inline))
#define PELTA_PASS __attribute__((noinline, flatten))
#else
#define PELTA_STEP inline
#define PELTA_PASS
#endif

#include <cstdint>

#include "relaxed.h"

#if !defined(PELTA_PLAIN_LANES) && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#include <emmintrin.h>
#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif
#define PELTA_LANES_SSE2 1
#endif

// The lane types live in a namespace of their instruction set, so that a
// translation unit built for a wider one (with the same lanes, in wider
// encodings) instantiates every unit under names of its own: the linker can
// never take its copy of a function for the baseline's.
#if defined(PELTA_LANES_AVX512)
#define PELTA_LANES_NS lanes_avx512
#elif defined(PELTA_LANES_AVX2)
#define PELTA_LANES_NS lanes_avx2
#elif PELTA_LANES_SSE2
#define PELTA_LANES_NS lanes_sse2
#else
#define PELTA_LANES_NS lanes_plain
#endif

namespace PELTA_LANES_NS {

#if PELTA_LANES_SSE2

// Default-constructed lanes hold no value yet.
struct Lanes {
    __m128d v;
    Lanes() = default;
    explicit Lanes(__m128d x) : v(x) {}
    // A double stands for the same value in every lane, so that one expression
    // serves a double and lanes alike.
    Lanes(double x) : v(_mm_set1_pd(x)) {}
    Lanes(double first, double second) : v(_mm_set_pd(second, first)) {}
    static Lanes both(double x) { return Lanes(_mm_set1_pd(x)); }
    double first() const { return _mm_cvtsd_f64(v); }
    double second() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
};

// A lane mask: all ones where a comparison held.
struct LaneMask {
    __m128d v;
    int bits() const { return _mm_movemask_pd(v); }  // bit 0 first lane, bit 1 second
};

inline Lanes operator+(Lanes a, Lanes b) { return Lanes(_mm_add_pd(a.v, b.v)); }
inline Lanes operator-(Lanes a, Lanes b) { return Lanes(_mm_sub_pd(a.v, b.v)); }
inline Lanes operator*(Lanes a, Lanes b) { return Lanes(_mm_mul_pd(a.v, b.v)); }
inline Lanes operator/(Lanes a, Lanes b) { return Lanes(_mm_div_pd(a.v, b.v)); }
// The sign flipped, as scalar negation does.
inline Lanes operator-(Lanes a) { return Lanes(_mm_xor_pd(a.v, _mm_set1_pd(-0.0))); }
inline LaneMask operator<(Lanes a, Lanes b) { return {_mm_cmplt_pd(a.v, b.v)}; }
inline LaneMask operator>(Lanes a, Lanes b) { return {_mm_cmpgt_pd(a.v, b.v)}; }
inline LaneMask operator<=(Lanes a, Lanes b) { return {_mm_cmple_pd(a.v, b.v)}; }
inline LaneMask operator==(Lanes a, Lanes b) { return {_mm_cmpeq_pd(a.v, b.v)}; }
inline LaneMask operator!=(Lanes a, Lanes b) { return {_mm_cmpneq_pd(a.v, b.v)}; }
inline LaneMask operator|(LaneMask a, LaneMask b) { return {_mm_or_pd(a.v, b.v)}; }
inline LaneMask operator&(LaneMask a, LaneMask b) { return {_mm_and_pd(a.v, b.v)}; }
// Lanes where a holds and b does not.
inline LaneMask andNot(LaneMask a, LaneMask b) { return {_mm_andnot_pd(b.v, a.v)}; }
// Where the mask is set ifSet, elsewhere ifClear: a bitwise choice, no arithmetic.
// A mask lane is all ones or all zeros, so the blend's sign test picks the same.
inline Lanes select(LaneMask m, Lanes ifSet, Lanes ifClear) {
#if defined(__SSE4_1__)
    return Lanes(_mm_blendv_pd(ifClear.v, ifSet.v, m.v));
#else
    return Lanes(_mm_or_pd(_mm_and_pd(m.v, ifSet.v), _mm_andnot_pd(m.v, ifClear.v)));
#endif
}
// The first lane in both lanes; the two lanes exchanged; the first lanes of a and b.
inline Lanes firstInBoth(Lanes x) { return Lanes(_mm_unpacklo_pd(x.v, x.v)); }
inline Lanes exchanged(Lanes x) { return Lanes(_mm_shuffle_pd(x.v, x.v, 1)); }
inline Lanes firstOfEach(Lanes a, Lanes b) { return Lanes(_mm_unpacklo_pd(a.v, b.v)); }

#else

struct Lanes {
    double a, b;
    Lanes() = default;
    Lanes(double x) : a(x), b(x) {}
    Lanes(double first, double second) : a(first), b(second) {}
    static Lanes both(double x) { return Lanes(x, x); }
    double first() const { return a; }
    double second() const { return b; }
};

struct LaneMask {
    bool a, b;
    int bits() const { return (a ? 1 : 0) | (b ? 2 : 0); }
};

inline Lanes operator+(Lanes x, Lanes y) { return {x.a + y.a, x.b + y.b}; }
inline Lanes operator-(Lanes x, Lanes y) { return {x.a - y.a, x.b - y.b}; }
inline Lanes operator*(Lanes x, Lanes y) { return {x.a * y.a, x.b * y.b}; }
inline Lanes operator/(Lanes x, Lanes y) { return {x.a / y.a, x.b / y.b}; }
inline Lanes operator-(Lanes x) { return {-x.a, -x.b}; }
inline LaneMask operator<(Lanes x, Lanes y) { return {x.a < y.a, x.b < y.b}; }
inline LaneMask operator>(Lanes x, Lanes y) { return {x.a > y.a, x.b > y.b}; }
inline LaneMask operator<=(Lanes x, Lanes y) { return {x.a <= y.a, x.b <= y.b}; }
inline LaneMask operator==(Lanes x, Lanes y) { return {x.a == y.a, x.b == y.b}; }
inline LaneMask operator!=(Lanes x, Lanes y) { return {x.a != y.a, x.b != y.b}; }
inline LaneMask operator|(LaneMask x, LaneMask y) { return {x.a || y.a, x.b || y.b}; }
inline LaneMask operator&(LaneMask x, LaneMask y) { return {x.a && y.a, x.b && y.b}; }
inline LaneMask andNot(LaneMask x, LaneMask y) { return {x.a && !y.a, x.b && !y.b}; }
inline Lanes select(LaneMask m, Lanes ifSet, Lanes ifClear) {
    return {m.a ? ifSet.a : ifClear.a, m.b ? ifSet.b : ifClear.b};
}
inline Lanes firstInBoth(Lanes x) { return {x.a, x.a}; }
inline Lanes exchanged(Lanes x) { return {x.b, x.a}; }
inline Lanes firstOfEach(Lanes x, Lanes y) { return {x.a, y.a}; }

#endif

// The scalar `s < 0 ? -s : s`, which keeps the sign of -0.0.
inline Lanes magnitude(Lanes s) { return select(s < Lanes::both(0), -s, s); }
inline int laneBits(LaneMask m) { return m.bits(); }

}  // namespace PELTA_LANES_NS
using namespace PELTA_LANES_NS;

// One channel's sample is a double, its mask a bool: the same vocabulary, each
// word the plain scalar operation, so that a unit written once on its sample
// type runs for one channel exactly as it always did.
inline double select(bool m, double ifSet, double ifClear) { return m ? ifSet : ifClear; }
inline int32_t select(bool m, int32_t ifSet, int32_t ifClear) { return m ? ifSet : ifClear; }
inline bool andNot(bool a, bool b) { return a && !b; }
inline double magnitude(double s) { return s < 0 ? -s : s; }
inline int laneBits(bool m) { return m ? 1 : 0; }

// A value kept per lane that is not a sample: a noise generator's state, a level
// read by scalar code.
template <typename T>
struct LanePair {
    T v[2];
};

// What each sample type keeps in its units: masks, hold counters, meters the
// editor reads, latched clip indicators (for lanes, bits to hand out per lane on
// store) and values kept per lane.
template <typename S>
struct SampleKind;
template <>
struct SampleKind<double> {
    static constexpr int lanes = 1;
    using Mask = bool;
    using Count = int32_t;
    using Meter = Relaxed<double>;
    using Flag = Relaxed<bool>;
    template <typename T>
    using PerLane = T;
};
template <>
struct SampleKind<Lanes> {
    static constexpr int lanes = 2;
    using Mask = LaneMask;
    using Count = Lanes;
    using Meter = Lanes;
    using Flag = int;
    template <typename T>
    using PerLane = LanePair<T>;
};
template <typename S>
using MaskOf = typename SampleKind<S>::Mask;
template <typename S>
using CountOf = typename SampleKind<S>::Count;
template <typename S>
using MeterOf = typename SampleKind<S>::Meter;
template <typename S>
using FlagOf = typename SampleKind<S>::Flag;
template <typename S, typename T>
using PerLaneOf = typename SampleKind<S>::template PerLane<T>;
// Every lane's bit set.
template <typename S>
constexpr int kAllLanes = (1 << SampleKind<S>::lanes) - 1;

// Latches a clip indicator in the lanes of `bits`.
inline void latch(Relaxed<bool>& flag, int bits) {
    if (bits != 0) flag.store(true);
}
inline void latch(int& flag, int bits) { flag |= bits; }
