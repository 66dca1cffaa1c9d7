#pragma once
// The effect's one lock. A thread may take it again while it holds it (a program
// change applies every parameter under it). The only platform-specific piece
// is the member below; callers see lock() and unlock(), so std::lock_guard works.
#ifdef _WIN32
#include "recursive_lock_win32.h"
#else
#include <mutex>

namespace os {
using PlatformRecursiveMutex = std::recursive_mutex;
}  // namespace os
#endif

namespace os {

#ifdef PELTA_LOCK_PROBE
// Only the real-time test's build of the effect defines this: it counts each
// acquisition. The shipped build has no call at all.
void lockAcquired();
#endif

class RecursiveLock {
public:
    RecursiveLock() = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void lock() {
        mutex_.lock();
#ifdef PELTA_LOCK_PROBE
        lockAcquired();
#endif
    }
    void unlock() { mutex_.unlock(); }

private:
    PlatformRecursiveMutex mutex_;
};

}  // namespace os
