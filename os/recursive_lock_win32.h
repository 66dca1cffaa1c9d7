#pragma once
// The effect's lock on Windows: a critical section, which a thread may enter
// again while it holds it.
#include "windows_api.h"

namespace os {

class PlatformRecursiveMutex {
public:
    PlatformRecursiveMutex() { InitializeCriticalSection(&section); }
    ~PlatformRecursiveMutex() { DeleteCriticalSection(&section); }
    PlatformRecursiveMutex(const PlatformRecursiveMutex&) = delete;
    PlatformRecursiveMutex& operator=(const PlatformRecursiveMutex&) = delete;

    void lock() { EnterCriticalSection(&section); }
    void unlock() { LeaveCriticalSection(&section); }

private:
    CRITICAL_SECTION section;
};

}  // namespace os
