#pragma once
// Every DSP unit lists its fields once, in a static `fields(v, units...)` that
// hands the visitor the same field of one or several records at a time:
//   v.coefficient(f...)      a design value or setting
//   v.history(f...)          running state that a reset puts at the unit's rest level
//   v.historyAt(r, f...)     running state whose rest value is always r
//   v.kept(f...)             running state that a reset keeps (noise, meters, latches)
//   v.unit(u...)             a unit inside the unit, at the same rest level
//   v.unitAt(r, u...)        a unit inside the unit, resting at r
// Reset, the loading of two channels' records into lanes and the storing back,
// the copying of designs and the saving of an idle strip are all these visitors,
// so none of them lists a field by hand.
#include <cstddef>
#include <cstdint>

#include "lanes.h"
#include "relaxed.h"

namespace unit_fields {

// A lane from each record.
inline void loadLane(Lanes& l, double a, double b) { l = Lanes(a, b); }
inline void loadLane(Lanes& l, int32_t a, int32_t b) { l = Lanes(a, b); }
inline void loadLane(Lanes& l, const Relaxed<double>& a, const Relaxed<double>& b) { l = Lanes(a.load(), b.load()); }
// A latch in lanes starts clear: it gathers what the run latches.
inline void loadLane(int& l, const Relaxed<bool>&, const Relaxed<bool>&) { l = 0; }
template <typename T>
void loadLane(LanePair<T>& l, const T& a, const T& b) {
    l.v[0] = a;
    l.v[1] = b;
}
// Settings that are the same in both records.
inline void loadLane(uint32_t& l, uint32_t a, uint32_t) { l = a; }
inline void loadLane(const double*& l, const double* a, const double*) { l = a; }
template <typename L, typename A, size_t N>
void loadLane(L (&l)[N], const A (&a)[N], const A (&b)[N]) {
    for (size_t k = 0; k < N; ++k) loadLane(l[k], a[k], b[k]);
}

// Each lane back into its record.
inline void storeLane(const Lanes& l, double& a, double& b) {
    a = l.first();
    b = l.second();
}
inline void storeLane(const Lanes& l, int32_t& a, int32_t& b) {
    a = static_cast<int32_t>(l.first());
    b = static_cast<int32_t>(l.second());
}
inline void storeLane(const Lanes& l, Relaxed<double>& a, Relaxed<double>& b) {
    a.store(l.first());
    b.store(l.second());
}
inline void storeLane(int l, Relaxed<bool>& a, Relaxed<bool>& b) {
    latch(a, l & 1);
    latch(b, l & 2);
}
template <typename T>
void storeLane(const LanePair<T>& l, T& a, T& b) {
    a = l.v[0];
    b = l.v[1];
}
template <typename L, typename A, size_t N>
void storeLane(const L (&l)[N], A (&a)[N], A (&b)[N]) {
    for (size_t k = 0; k < N; ++k) storeLane(l[k], a[k], b[k]);
}

inline void assign(double& to, double from) { to = from; }
inline void assign(int32_t& to, int32_t from) { to = from; }
inline void assign(uint32_t& to, uint32_t from) { to = from; }
template <typename T>
void assign(Relaxed<T>& to, const Relaxed<T>& from) {
    to.store(from.load());
}
template <typename T, size_t N>
void assign(T (&to)[N], const T (&from)[N]) {
    for (size_t k = 0; k < N; ++k) assign(to[k], from[k]);
}

inline void putAt(double& x, double level) { x = level; }
inline void putAt(int32_t& x, double level) { x = static_cast<int32_t>(level); }
template <size_t N>
void putAt(double (&x)[N], double level) {
    for (double& v : x) v = level;
}

struct LoadLanes {
    template <typename L, typename A>
    void coefficient(L& l, const A& a, const A& b) { loadLane(l, a, b); }
    template <typename L, typename A>
    void history(L& l, const A& a, const A& b) { loadLane(l, a, b); }
    template <typename L, typename A>
    void historyAt(double, L& l, const A& a, const A& b) { loadLane(l, a, b); }
    template <typename L, typename A>
    void kept(L& l, const A& a, const A& b) { loadLane(l, a, b); }
    template <typename L, typename A>
    void unit(L& l, const A& a, const A& b) { L::fields(*this, l, a, b); }
    template <typename L, typename A>
    void unitAt(double, L& l, const A& a, const A& b) { L::fields(*this, l, a, b); }
};

struct StoreLanes {
    template <typename L, typename A>
    void coefficient(const L&, A&, A&) {}
    template <typename L, typename A>
    void history(const L& l, A& a, A& b) { storeLane(l, a, b); }
    template <typename L, typename A>
    void historyAt(double, const L& l, A& a, A& b) { storeLane(l, a, b); }
    template <typename L, typename A>
    void kept(const L& l, A& a, A& b) { storeLane(l, a, b); }
    template <typename L, typename A>
    void unit(const L& l, A& a, A& b) { L::fields(*this, l, a, b); }
    template <typename L, typename A>
    void unitAt(double, const L& l, A& a, A& b) { L::fields(*this, l, a, b); }
};

struct Rest {
    double level;
    template <typename A>
    void coefficient(A&) {}
    template <typename A>
    void history(A& x) { putAt(x, level); }
    template <typename A>
    void historyAt(double at, A& x) { putAt(x, at); }
    template <typename A>
    void kept(A&) {}
    template <typename U>
    void unit(U& u) { U::fields(*this, u); }
    template <typename U>
    void unitAt(double at, U& u) {
        Rest inner{at};
        U::fields(inner, u);
    }
};

// The running state of one record into another of the same unit.
struct CopyState {
    template <typename A>
    void coefficient(A&, const A&) {}
    template <typename A>
    void history(A& to, const A& from) { assign(to, from); }
    template <typename A>
    void historyAt(double, A& to, const A& from) { assign(to, from); }
    template <typename A>
    void kept(A& to, const A& from) { assign(to, from); }
    template <typename U>
    void unit(U& to, const U& from) { U::fields(*this, to, from); }
    template <typename U>
    void unitAt(double, U& to, const U& from) { U::fields(*this, to, from); }
};

// The design of one record into another, its running state left as it is.
struct CopyDesign {
    template <typename A>
    void coefficient(A& to, const A& from) { assign(to, from); }
    template <typename A>
    void history(A&, const A&) {}
    template <typename A>
    void historyAt(double, A&, const A&) {}
    template <typename A>
    void kept(A&, const A&) {}
    template <typename U>
    void unit(U& to, const U& from) { U::fields(*this, to, from); }
    template <typename U>
    void unitAt(double, U& to, const U& from) { U::fields(*this, to, from); }
};

}  // namespace unit_fields

// Two channels' records of a unit into its lanes, and the running state back.
template <typename L, typename R>
void loadLanes(L& lanes, const R& first, const R& second) {
    unit_fields::LoadLanes v;
    L::fields(v, lanes, first, second);
}
template <typename L, typename R>
void storeLanes(const L& lanes, R& first, R& second) {
    unit_fields::StoreLanes v;
    L::fields(v, lanes, first, second);
}
// A unit's running state at rest: histories at `level`, fixed rests at theirs.
template <typename R>
void restUnit(R& unit, double level) {
    unit_fields::Rest v{level};
    R::fields(v, unit);
}
template <typename R>
void copyUnitState(R& to, const R& from) {
    unit_fields::CopyState v;
    R::fields(v, to, from);
}
template <typename R>
void copyUnitDesign(R& to, const R& from) {
    unit_fields::CopyDesign v;
    R::fields(v, to, from);
}
