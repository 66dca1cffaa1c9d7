#pragma once
// Counts of the allocations and releases made by the whole program so far. A
// C++ allocation may be counted twice (operator new and the C allocator under
// it), so only differences of zero mean anything exact.
struct AllocationCounts {
    long allocations;
    long releases;
};

AllocationCounts allocationCounts();

// What one thread does while its count is open: heap calls (C and C++
// allocations and releases, a C++ one possibly twice), mutex acquisitions
// (pthread_mutex_lock, trylock and timedlock, a recursive mutex's re-entry
// included) and system calls. System calls are trapped by the kernel's syscall
// user dispatch: the trap, once sprung, stays off until the count is opened
// again, so a count shows at least one for each opening in which any was made.
// Calls into the vDSO (clock_gettime) are no system calls and are not seen.
struct ThreadCounts {
    long heapCalls = 0;
    long locks = 0;
    long systemCalls = 0;
};

// False, with the reason in `why`, when the kernel refuses the system-call trap.
bool threadCountingAvailable(const char** why);
// Opens the calling thread's count; closing it returns what the thread did since.
void openThreadCount();
ThreadCounts closeThreadCount();
