// Every allocation and release of the test program passes through here: the
// global operator new and delete, and on glibc the C allocator as well (under a
// sanitizer, which owns the C allocator, through its allocation hooks); so does
// every pthread mutex acquisition, and a thread whose count is open has its
// system calls trapped.
#include "allocation_counter.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// The calling thread's open count, if any. Plain thread-local data in the
// executable: reaching it makes no call at all.
thread_local bool threadCountOpen = false;
thread_local ThreadCounts threadCounts;

void countHeapCall() {
    if (threadCountOpen) ++threadCounts.heapCalls;
}

void counted(std::atomic<long>& counter) {
    counter.fetch_add(1, std::memory_order_relaxed);
    countHeapCall();
}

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
    std::free(p);
}

// Syscall user dispatch: while a thread's selector says "block", each system
// call it makes raises SIGSYS instead. The handler counts it, turns the trap off
// (the return from the handler is itself a system call) and makes the call.
#ifndef PR_SET_SYSCALL_USER_DISPATCH
#define PR_SET_SYSCALL_USER_DISPATCH 59
#define PR_SYS_DISPATCH_ON 1
#endif
constexpr char kAllowSystemCalls = 0;
constexpr char kTrapSystemCalls = 1;
thread_local volatile char systemCallSelector = kAllowSystemCalls;
thread_local int trapState = 0;  // 0 not asked yet, 1 armed, -1 refused
thread_local const char* trapRefusal = nullptr;

void onTrappedSystemCall(int, siginfo_t*, void* context) {
    systemCallSelector = kAllowSystemCalls;
    ++threadCounts.systemCalls;
#if defined(__x86_64__)
    const int savedErrno = errno;
    greg_t* r = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const long result = syscall(r[REG_RAX], r[REG_RDI], r[REG_RSI], r[REG_RDX], r[REG_R10], r[REG_R8], r[REG_R9]);
    // The kernel's own answer: a failure as minus the error number.
    r[REG_RAX] = result == -1 ? -errno : result;
    errno = savedErrno;
#else
    (void)context;
#endif
}

bool armTrap() {
    if (trapState != 0) return trapState > 0;
#if !defined(__x86_64__)
    trapRefusal = "the system-call trap is built for x86-64 only";
    trapState = -1;
    return false;
#else
    static const bool handlerInstalled = [] {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = onTrappedSystemCall;
        action.sa_flags = SA_SIGINFO;
        return sigaction(SIGSYS, &action, nullptr) == 0;
    }();
    if (!handlerInstalled) {
        trapRefusal = "sigaction(SIGSYS) failed";
    } else if (prctl(PR_SET_SYSCALL_USER_DISPATCH, PR_SYS_DISPATCH_ON, 0, 0, &systemCallSelector) != 0) {
        trapRefusal = errno == EINVAL ? "the kernel has no syscall user dispatch (Linux 5.11 or later has it)"
                                      : "prctl(PR_SET_SYSCALL_USER_DISPATCH) failed";
    }
    trapState = trapRefusal ? -1 : 1;
    return trapState > 0;
#endif
}

using MutexCall = int (*)(pthread_mutex_t*);
using TimedMutexCall = int (*)(pthread_mutex_t*, const struct timespec*);

// The C library's own definitions, looked up on first use. No function-local
// static: its guard could take a mutex and land back here.
std::atomic<MutexCall> nextLock{nullptr}, nextTryLock{nullptr};
std::atomic<TimedMutexCall> nextTimedLock{nullptr};

template <typename Call>
Call nextDefinition(std::atomic<Call>& cached, const char* name) {
    Call call = cached.load(std::memory_order_acquire);
    if (!call) {
        call = reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
        cached.store(call, std::memory_order_release);
    }
    return call;
}

}  // namespace

bool threadCountingAvailable(const char** why) {
    const bool armed = armTrap();
    if (why) *why = trapRefusal;
    return armed;
}

void openThreadCount() {
    armTrap();
    threadCounts = ThreadCounts{};
    threadCountOpen = true;
    if (trapState > 0) systemCallSelector = kTrapSystemCalls;
}

ThreadCounts closeThreadCount() {
    systemCallSelector = kAllowSystemCalls;
    threadCountOpen = false;
    return threadCounts;
}

extern "C" {
int pthread_mutex_lock(pthread_mutex_t* mutex) {
    if (threadCountOpen) ++threadCounts.locks;
    return nextDefinition(nextLock, "pthread_mutex_lock")(mutex);
}
int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    if (threadCountOpen) ++threadCounts.locks;
    return nextDefinition(nextTryLock, "pthread_mutex_trylock")(mutex);
}
int pthread_mutex_timedlock(pthread_mutex_t* mutex, const struct timespec* until) {
    if (threadCountOpen) ++threadCounts.locks;
    return nextDefinition(nextTimedLock, "pthread_mutex_timedlock")(mutex, until);
}
}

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
