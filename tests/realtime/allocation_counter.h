#pragma once
// Counts of the allocations and releases made by the whole program so far. A
// C++ allocation may be counted twice (operator new and the C allocator under
// it), so only differences of zero mean anything exact.
struct AllocationCounts {
    long allocations;
    long releases;
};

AllocationCounts allocationCounts();
