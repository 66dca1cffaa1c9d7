// Every allocation and release of the test program passes through here: the
// global operator new and delete, and on glibc the C allocator as well (under a
// sanitizer, which owns the C allocator, through its allocation hooks).
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature and GCC through __SANITIZE_ADDRESS__. The inner test is
// nested because a compiler without __has_feature could not parse the call.
#define PELTA_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PELTA_SANITIZED_ALLOCATOR 1
#endif

#if defined(PELTA_SANITIZED_ALLOCATOR)
#include <sanitizer/allocator_interface.h>
#endif

namespace {

// Constant-initialized, so both counters are ready for allocations made by other files' static
// constructors.
std::atomic<long> allocations{0};
std::atomic<long> releases{0};

// Runs inside malloc and free, so it must not allocate itself. Relaxed order is enough, because
// the counters guard no other data.
void counted(std::atomic<long>& counter) { counter.fetch_add(1, std::memory_order_relaxed); }

void* allocate(std::size_t size) {
    counted(allocations);
    // malloc(0) may return null, which would look like exhausted memory here, so an empty request
    // takes one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    counted(allocations);
    const std::size_t a = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 100 bytes at
    // alignment 64 become 163 / 64 * 64 = 128.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

void release(void* p) {
    if (!p) return;
    counted(releases);
    // free accepts blocks from malloc and aligned_alloc alike, so every form of delete can end
    // here.
    std::free(p);
}

}  // namespace

AllocationCounts allocationCounts() {
    // Two separate loads: while other threads allocate, the pair is not one snapshot.
    return {allocations.load(std::memory_order_relaxed), releases.load(std::memory_order_relaxed)};
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        // The nothrow form must report failure as null, so the exception from allocate stops here.
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

#if defined(PELTA_SANITIZED_ALLOCATOR)

namespace {

void mallocHook(const volatile void*, std::size_t) { counted(allocations); }
void freeHook(const volatile void*) { counted(releases); }

// The initializer installs the hooks during static initialization, before the tests run.
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook);

}  // namespace

#elif defined(__GLIBC__)

// glibc's own entry points stay reachable under these names, so the C allocator
// can be replaced by counting forwarders.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
    counted(allocations);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    counted(allocations);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    // Counts one allocation and no release, even if glibc moves the block and drops the old one.
    counted(allocations);
    return __libc_realloc(p, size);
}
void free(void* p) {
    // operator delete arrives here too, so one delete adds 2 to releases; a null pointer adds
    // nothing.
    if (p) counted(releases);
    __libc_free(p);
}
}

#endif
