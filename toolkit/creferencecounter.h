#pragma once
// Shared ownership of views and bitmaps: the creator holds the first reference,
// every further holder calls remember(), and each holder calls forget() once when
// it lets go; the last forget() deletes the object.
#include <atomic>
#include <cstdint>

class CReferenceCounter {
public:
    CReferenceCounter() = default;
    virtual ~CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;

    void remember() { references.fetch_add(1, std::memory_order_relaxed); }
    void forget() {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int32_t getNbReference() const { return references.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> references{1};
};
