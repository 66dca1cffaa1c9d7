#pragma once
// A value that the audio thread writes and the editor thread reads (or clears)
// without a lock. Relaxed atomics compile to plain loads and stores on our targets,
// so the per-sample path pays nothing; copying keeps the records plain values.
#include <atomic>

template <typename T>
class Relaxed {
public:
    Relaxed(T v = T()) : value_(v) {}
    Relaxed(const Relaxed& other) : value_(other.load()) {}
    Relaxed& operator=(const Relaxed& other) { store(other.load()); return *this; }
    Relaxed& operator=(T v) { store(v); return *this; }

    T load() const { return value_.load(std::memory_order_relaxed); }
    void store(T v) { value_.store(v, std::memory_order_relaxed); }
    T exchange(T v) { return value_.exchange(v, std::memory_order_relaxed); }
    operator T() const { return load(); }

private:
    std::atomic<T> value_;
};
